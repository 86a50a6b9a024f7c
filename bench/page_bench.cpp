// SPDX-License-Identifier: MIT
// Each page of a folder timed alone, through the file path a caller of Reformat takes, so that two
// builds of the engine can be compared page by page:
//
//   page_bench [OPTION]... FOLDER|FILE...   times every page (best of --runs calls in a row) and
//                                           prints the figures of each FOLDER or FILE
//   page_bench --compare BASE TIMES         compares two files of times page by page
//
// With --times FILE the times are merged into FILE: each page keeps the best of what FILE held
// and what this run took. Run two builds in turn, each into a file of its own, a few rounds each
// (bench/page-vs-build.sh does), and the best of the rounds is what each build can do when the
// machine lets it. The program needs nothing of the engine but Reformat with two flags, so that
// the same source builds against an older engine.
#include "bench/BenchUtil.h"

#include "engine/CHtmlFormatter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kUsage[] =
    "usage: page_bench [OPTION]... FOLDER|FILE...\n"
    "       page_bench --compare BASE TIMES [--slowest K]\n"
    "Times each page alone, through the file path Reformat takes: the best of a few calls in a row.\n"
    "The .html and .htm pages below a FOLDER make one set, a FILE one of its own.\n"
    "  --runs N         calls per page, the best counts (default 5)\n"
    "  --times FILE     merge the times into FILE: each page keeps the best of FILE's and this run's\n"
    "  --data DIR       the folder of the tag-list files (default: the program's own folder)\n"
    "  --level N        the tag lists of level N (0 to 2, default 0)\n"
    "  --upper          tag names in capitals (default small letters)\n"
    "  --render-safe    the render-safe mode (an engine that has it)\n"
    "  --in-memory      time the pass alone, over the page held in memory (FormatBytes), to tell\n"
    "                   what the pass costs from what reading and writing the files add\n"
    "  --scratch DIR    where the result is written (default /dev/shm, else TMPDIR or /tmp)\n"
    "  --compare BASE TIMES\n"
    "                   prints, per set and for all, the whole time of TIMES against BASE, the\n"
    "                   spread of the per-page ratios, and the pages that lost the most\n"
    "  --slowest K      how many of those pages (default 12; 0: none)\n"
    "  -h, --help       show this help and exit\n"
    "  --               the arguments after it are files or folders, even when they begin with a dash\n";

/// One page's best time, and the set (the FOLDER or FILE argument) it was measured in.
struct PageTime
{
    std::string set;
    std::int64_t bytes = 0;
    double seconds = 0;
};

/// Page path to its time, and the sets in the order they first came.
struct Times
{
    std::map<std::string, PageTime> pages;
    std::vector<std::string> sets;

    void Add(const std::string& path, const PageTime& time)
    {
        if (std::find(sets.begin(), sets.end(), time.set) == sets.end())
            sets.push_back(time.set);
        auto [it, added] = pages.emplace(path, time);
        if (!added && time.seconds < it->second.seconds)
            it->second = time;
    }
};

// One line a page: seconds, bytes, set and path, separated by tabs (a path holds no tab here).
bool ReadTimes(const std::string& file, Times& times)
{
    std::ifstream in(file);
    if (!in)
        return false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        PageTime time;
        std::string path;
        if (fields >> time.seconds >> time.bytes && fields.get() == '\t' && std::getline(fields, time.set, '\t') &&
            std::getline(fields, path))
            times.Add(path, time);
    }
    return true;
}

bool WriteTimes(const std::string& file, const Times& times)
{
    const std::string temporary = file + ".new";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (!out)
        return false;
    for (const auto& [path, time] : times.pages)
        std::fprintf(out, "%.9f\t%lld\t%s\t%s\n", time.seconds, static_cast<long long>(time.bytes), time.set.c_str(),
                     path.c_str());
    return std::fclose(out) == 0 && std::rename(temporary.c_str(), file.c_str()) == 0;
}

/// The bytes of the file at `path`; none where it cannot be opened.
std::optional<std::string> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadWholeFile(const std::string& path)
{
    return ReadFile(path).value_or(std::string());
}

std::string ProgramFolder()
{
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

std::string DefaultScratch()
{
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

struct Command
{
    bool help = false;
    std::string error;
    int runs = 5;
    int level = 0;
    bool upper = false;
    bool renderSafe = false;
    bool inMemory = false;
    std::string times, data = ProgramFolder(), scratch = DefaultScratch();
    std::string compareBase, compareTimes;
    std::size_t slowest = 12;
    /// A set's name and its pages.
    std::vector<std::pair<std::string, std::vector<std::string>>> sets;
};

/// The whole number in `text` within [low, high], or false.
bool ParseCount(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}

Command ParseCommand(const std::vector<std::string>& args)
{
    Command command;
    bool options = true;
    for (std::size_t i = 0; i < args.size() && command.error.empty(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        long n = 0;
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "-h")) {
            command.help = true;
            return command;
        } else if (options && arg == "--upper") {
            command.upper = true;
        } else if (options && arg == "--render-safe") {
            command.renderSafe = true;
        } else if (options && arg == "--in-memory") {
            command.inMemory = true;
        } else if (options && arg == "--compare") {
            if (i + 2 >= args.size())
                command.error = "--compare takes two files of times";
            else {
                command.compareBase = args[++i];
                command.compareTimes = args[++i];
            }
        } else if (options && (arg == "--runs" || arg == "--level" || arg == "--slowest")) {
            // No run can be timed zero times; a comparison may list no page.
            const long low = arg == "--runs" ? 1 : 0, high = arg == "--level" ? 2 : 1000000;
            if (!hasValue || !ParseCount(args[++i], low, high, n))
                command.error =
                    arg + " takes a whole number from " + std::to_string(low) + (arg == "--level" ? " to 2" : " up");
            else if (arg == "--runs")
                command.runs = static_cast<int>(n);
            else if (arg == "--level")
                command.level = static_cast<int>(n);
            else
                command.slowest = static_cast<std::size_t>(n);
        } else if (options && (arg == "--times" || arg == "--data" || arg == "--scratch")) {
            if (!hasValue)
                command.error = arg + " takes a name";
            else
                (arg == "--times" ? command.times : arg == "--data" ? command.data : command.scratch) = args[++i];
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            command.error = "unknown option " + arg;
        } else if (std::error_code ec; std::filesystem::is_directory(arg, ec)) {
            std::vector<std::string> pages = bf::bench::PagesBelow(arg);
            if (pages.empty())
                command.error = "no .html or .htm page below " + arg;
            command.sets.emplace_back(arg, std::move(pages));
        } else if (std::filesystem::is_regular_file(arg, ec)) {
            command.sets.push_back({arg, {arg}});
        } else {
            command.error = "no such file or folder: " + arg;
        }
    }
    if (command.error.empty() && command.compareBase.empty() && command.sets.empty())
        command.error = "no FOLDER or FILE to time";
    if (command.error.empty() && !command.compareBase.empty() && !command.sets.empty())
        command.error = "--compare takes no FOLDER or FILE";
    return command;
}

/// Sets the three tag-list texts, as one value or, in an older engine, as three.
template <typename Formatter>
void SetTagLists(Formatter& formatter, const std::string& block, const std::string& fcr, const std::string& bcr)
{
    if constexpr (requires { formatter.SetTagLists(block, fcr, bcr); })
        formatter.SetTagLists(block, fcr, bcr);
    else
        formatter.SetTagLists({block, fcr, bcr});
}

/// The options of the command, as the engine takes them; false where it has no render-safe mode.
template <typename Options>
bool OptionsOf(const Command& command, Options& options)
{
    options = Options{};
    options.m_bUpper = command.upper;
    if constexpr (requires { options.m_bRenderSafe; })
        options.m_bRenderSafe = command.renderSafe;
    else
        return !command.renderSafe;
    return true;
}

/// Cleans `page` in memory into `result`, as an older engine takes the options too.
template <typename Formatter>
bool FormatBytes(const Formatter& formatter, const std::string& page, std::string& result, const Command& command)
{
    if constexpr (requires { formatter.FormatBytes(page, result, command.upper, true); }) {
        return !command.renderSafe && formatter.FormatBytes(page, result, command.upper, true);
    } else {
        bf::CleanOptions options;
        return OptionsOf(command, options) && formatter.FormatBytes(page, result, options);
    }
}

/// Cleans the file `page` into `out`, as an older engine takes the options too.
template <typename Formatter>
bool Reformat(const Formatter& formatter, const std::string& page, const std::string& out, std::int64_t& before,
              std::int64_t& after, const Command& command)
{
    if constexpr (requires(bf::CleanOptions options) {
                      formatter.Reformat(page.c_str(), out.c_str(), &before, &after, options);
                  }) {
        bf::CleanOptions options;
        return OptionsOf(command, options) && formatter.Reformat(page.c_str(), out.c_str(), &before, &after, options);
    } else {
        return !command.renderSafe &&
               formatter.Reformat(page.c_str(), out.c_str(), &before, &after, command.upper, true);
    }
}

int TimePages(const Command& command)
{
    bf::CHtmlFormatter formatter;
    const std::string suffix = "_" + std::to_string(command.level) + ".txt";
    // Without its lists the engine does less for every tag: figures taken so would look better
    // than any real run.
    std::string lists[3];
    const char* const names[3] = {"/BlockTags", "/FCrTags", "/BCrTags"};
    for (int i = 0; i < 3; ++i) {
        const std::string path = command.data + names[i] + suffix;
        std::optional<std::string> list = ReadFile(path);
        if (!list) {
            std::fprintf(stderr, "page_bench: cannot read the tag list %s (--data DIR names their folder)\n",
                         path.c_str());
            return 1;
        }
        lists[i] = std::move(*list);
    }
    SetTagLists(formatter, lists[0], lists[1], lists[2]);
    const std::string out = command.scratch + "/page-bench-" + std::to_string(::getpid()) + ".html";
    Times measured;
    std::string result; // in memory: its room is kept from page to page, as a caller would keep it
    int failed = 0;
    for (const auto& [set, pages] : command.sets) {
        double seconds = 0, bytes = 0;
        for (const std::string& page : pages) {
            std::int64_t before = 0, after = 0;
            bool ok = true;
            const std::string held = command.inMemory ? ReadWholeFile(page) : std::string();
            const double best = bf::bench::BestSeconds(command.runs, [&] {
                if (command.inMemory) {
                    ok = FormatBytes(formatter, held, result, command) && ok;
                    before = static_cast<std::int64_t>(held.size());
                } else {
                    ok = Reformat(formatter, page, out, before, after, command) && ok;
                }
            });
            if (!ok) {
                std::fprintf(stderr, "page_bench: cannot clean %s\n", page.c_str());
                ++failed;
                continue;
            }
            measured.Add(page, {set, before, best});
            seconds += best;
            bytes += static_cast<double>(before);
        }
        std::printf("%-50s %5zu pages %8.2f MB %8.4f s %7.1f MB/s\n", set.c_str(), pages.size(), bytes / 1e6, seconds,
                    bytes / 1e6 / seconds);
    }
    ::unlink(out.c_str());
    if (!command.times.empty()) {
        Times merged;
        ReadTimes(command.times, merged); // none yet: this run's alone
        for (const auto& [path, time] : measured.pages)
            merged.Add(path, time);
        if (!WriteTimes(command.times, merged)) {
            std::fprintf(stderr, "page_bench: cannot write %s\n", command.times.c_str());
            return 1;
        }
    }
    return failed ? 1 : 0;
}

/// A page timed in both files.
struct Pair
{
    const std::string* path;
    std::int64_t bytes;
    double base, seconds;
    double Ratio() const { return seconds / base; }
};

/// The value at fraction `q` of the sorted `values`.
double Quantile(const std::vector<double>& sorted, double q)
{
    return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5)];
}

void PrintSpread(const char* label, std::vector<Pair> pairs, std::size_t slowest, bool bySize)
{
    if (pairs.empty())
        return;
    double base = 0, seconds = 0, bytes = 0;
    std::vector<double> ratios;
    for (const Pair& p : pairs) {
        base += p.base;
        seconds += p.seconds;
        bytes += static_cast<double>(p.bytes);
        ratios.push_back(p.Ratio());
    }
    std::sort(ratios.begin(), ratios.end());
    const auto beyond = [&](double r) {
        return static_cast<long>(ratios.end() - std::upper_bound(ratios.begin(), ratios.end(), r));
    };
    std::printf("%s: %zu pages, %.2f MB\n", label, pairs.size(), bytes / 1e6);
    std::printf("  whole: base %.4f s (%.1f MB/s), this %.4f s (%.1f MB/s), time this/base %.3f\n", base,
                bytes / 1e6 / base, seconds, bytes / 1e6 / seconds, seconds / base);
    std::printf("  per page, time this/base: min %.3f  p5 %.3f  p25 %.3f  median %.3f  p75 %.3f  p95 %.3f  max %.3f\n",
                ratios.front(), Quantile(ratios, 0.05), Quantile(ratios, 0.25), Quantile(ratios, 0.5),
                Quantile(ratios, 0.75), Quantile(ratios, 0.95), ratios.back());
    std::printf("  pages slower by more than 5 %%: %ld, 10 %%: %ld, 25 %%: %ld; faster by more than 10 %%: %ld\n",
                beyond(1.05), beyond(1.10), beyond(1.25),
                static_cast<long>(std::lower_bound(ratios.begin(), ratios.end(), 1 / 1.1) - ratios.begin()));
    if (bySize) {
        // Fixed costs a page show on small pages first.
        constexpr std::int64_t kLimits[] = {4096, 16384, 65536, 262144, INT64_MAX};
        std::int64_t low = 0;
        for (const std::int64_t high : kLimits) {
            std::vector<double> r;
            double b = 0, s = 0;
            for (const Pair& p : pairs)
                if (p.bytes >= low && p.bytes < high) {
                    r.push_back(p.Ratio());
                    b += p.base;
                    s += p.seconds;
                }
            if (!r.empty()) {
                std::sort(r.begin(), r.end());
                std::printf("  %7lld B and up: %5zu pages, whole %.3f, median %.3f, base %.1f us a page, this "
                            "%.1f us\n",
                            static_cast<long long>(low), r.size(), s / b, Quantile(r, 0.5),
                            b * 1e6 / static_cast<double>(r.size()), s * 1e6 / static_cast<double>(r.size()));
            }
            low = high;
        }
    }
    if (slowest == 0)
        return;
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.Ratio() > b.Ratio(); });
    std::printf("  the %zu pages that lost the most (ratio, bytes, base us, this us, page):\n",
                std::min(slowest, pairs.size()));
    for (std::size_t i = 0; i < slowest && i < pairs.size(); ++i)
        std::printf("    %.3f %9lld %9.1f %9.1f %s\n", pairs[i].Ratio(), static_cast<long long>(pairs[i].bytes),
                    pairs[i].base * 1e6, pairs[i].seconds * 1e6, pairs[i].path->c_str());
}

int Compare(const Command& command)
{
    Times base, times;
    if (!ReadTimes(command.compareBase, base) || !ReadTimes(command.compareTimes, times)) {
        std::fprintf(stderr, "page_bench: cannot read %s or %s\n", command.compareBase.c_str(),
                     command.compareTimes.c_str());
        return 1;
    }
    std::printf("base %s, this %s\n", command.compareBase.c_str(), command.compareTimes.c_str());
    std::vector<Pair> all;
    for (const std::string& set : base.sets) {
        std::vector<Pair> pairs;
        for (const auto& [path, time] : base.pages) {
            const auto it = times.pages.find(path);
            if (time.set == set && it != times.pages.end() && time.seconds > 0)
                pairs.push_back({&path, time.bytes, time.seconds, it->second.seconds});
        }
        PrintSpread(set.c_str(), pairs, command.slowest / 2, false);
        all.insert(all.end(), pairs.begin(), pairs.end());
    }
    PrintSpread("all sets", all, command.slowest, true);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const Command command = ParseCommand(std::vector<std::string>(argv + 1, argv + argc));
    if (command.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!command.error.empty()) {
        std::fprintf(stderr, "page_bench: %s\n%s", command.error.c_str(), kUsage);
        return 2;
    }
    return command.compareBase.empty() ? TimePages(command) : Compare(command);
}
