// SPDX-License-Identifier: MIT
// Engine throughput beside a plain buffered copy of the same bytes, in the default mode and in the
// render-safe mode, and the engine's peak memory in each.
//
//   engine_bench                  generates a 100 MB page and a folder of 500 mixed pages, measures both
//   engine_bench FILE|FOLDER...   measures each file alone, and all pages below each folder together
#include "bench/BenchUtil.h"

#include "engine/CHtmlFormatter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A list set like the shipped readable level, so that the engine does its full work per tag.
constexpr char kBlock[] = "HTML\nHEAD\nBODY\nDIV\nSECTION\nARTICLE\nNAV\nHEADER\nFOOTER\nMAIN\nASIDE\nTABLE\n"
                          "THEAD\nTBODY\nTR\nUL\nOL\nDL\nFORM\nBLOCKQUOTE\nSTYLE\nNOSCRIPT\n";
constexpr char kFCr[] = "TITLE\nMETA\nLINK\nH1\nH2\nH3\nH4\nH5\nH6\nP\nLI\nDT\nDD\nTD\nTH\nBR\nHR\nIMG\n!\n";
constexpr char kBCr[] = "/TITLE\nMETA\nLINK\n/H1\n/H2\n/H3\n/H4\n/H5\n/H6\n/P\n/LI\n/DT\n/DD\n/TD\n/TH\nBR\nHR\n";

bf::CHtmlFormatter MakeFormatter()
{
    bf::CHtmlFormatter f;
    f.SetTagLists({kBlock, kFCr, kBCr});
    return f;
}

struct Figures
{
    double bytes = 0;
    double copySeconds = 0;
    double engineSeconds = 0;
    double renderSafeSeconds = 0;
};

bf::CleanOptions Options(bool renderSafe)
{
    bf::CleanOptions options;
    options.m_bRenderSafe = renderSafe;
    return options;
}

Figures Measure(const std::vector<std::string>& files, const std::string& scratch)
{
    const bf::CHtmlFormatter f = MakeFormatter();
    Figures fig;
    for (const auto& p : files)
        fig.bytes += static_cast<double>(bf::bench::FileSize(p));
    const std::string out = scratch + "/out.html";
    fig.copySeconds = bf::bench::BestSeconds(3, [&] {
        for (const auto& p : files)
            bf::bench::CopyFile(p, out);
    });
    const auto clean = [&](bool renderSafe) {
        return bf::bench::BestSeconds(3, [&] {
            for (const auto& p : files) {
                std::int64_t before = 0, after = 0;
                if (!f.Reformat(p.c_str(), out.c_str(), &before, &after, Options(renderSafe)))
                    std::fprintf(stderr, "cannot clean %s\n", p.c_str());
            }
        });
    };
    fig.engineSeconds = clean(false);
    fig.renderSafeSeconds = clean(true);
    ::unlink(out.c_str());
    return fig;
}

void Report(const char* what, const Figures& fig)
{
    const double mb = fig.bytes / 1e6;
    const double copy = mb / fig.copySeconds, engine = mb / fig.engineSeconds, safe = mb / fig.renderSafeSeconds;
    std::printf("%-34s %9.1f MB  copy %8.0f MB/s  engine %8.0f MB/s  engine/copy %.2f\n", what, mb, copy, engine,
                engine / copy);
    std::printf("%-34s %12s  %18s  render-safe %8.0f MB/s  render-safe/engine %.2f\n", "", "", "", safe, safe / engine);
}

// Runs in a fresh process so that nothing but one cleaning call shapes the peak.
int PeakMode(const char* file, const char* out, bool renderSafe)
{
    const long before = bf::bench::PeakResidentKb();
    const bf::CHtmlFormatter f = MakeFormatter();
    std::int64_t a = 0, b = 0;
    const bool ok = f.Reformat(file, out, &a, &b, Options(renderSafe));
    const long after = bf::bench::PeakResidentKb();
    std::printf("peak resident memory while cleaning %.1f MB%s: %.1f MB (%.1f MB before the call)%s\n", a / 1e6,
                renderSafe ? " in the render-safe mode" : "", after / 1024.0, before / 1024.0, ok ? "" : " [failed]");
    ::unlink(out);
    return ok ? 0 : 1;
}

void RunPeak(const char* self, const std::string& file, const std::string& scratch)
{
    for (const char* mode : {"--peak", "--peak-render-safe"}) {
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const std::string out = scratch + "/peak.html";
            ::execl(self, self, mode, file.c_str(), out.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
}

constexpr char kUsage[] =
    "usage: engine_bench [FILE|FOLDER]...\n"
    "Times the engine beside a plain copy of the same bytes, in the default and the render-safe\n"
    "mode, and takes its peak memory in each.\n"
    "With no argument it generates a 100 MB page and 500 pages of 2 to 82 kB and measures those.\n"
    "A FILE is measured alone; the .html and .htm pages below a FOLDER are measured together.\n"
    "  -h, --help  show this help and exit\n"
    "  --          the arguments after it are files or folders, even when they begin with a dash\n";

/// One line of figures: a file alone, or the pages of a folder together.
struct Set
{
    std::string label;
    std::vector<std::string> files;
};

/// What the command line asks for: the usage text, or the sets to measure (none: generated
/// pages); `error` set for a usage error.
struct Command
{
    bool help = false;
    std::string error;
    std::vector<Set> sets;
};

Command ParseCommand(const std::vector<std::string>& args)
{
    Command command;
    bool options = true;
    // --help anywhere before "--" wins; otherwise the first error counts.
    for (const std::string& arg : args) {
        std::string error;
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "-h")) {
            command.help = true;
            break;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
        } else if (!command.error.empty()) {
            // Past a usage error only a --help still matters.
        } else if (std::error_code ec; std::filesystem::is_directory(arg, ec)) {
            std::vector<std::string> pages = bf::bench::PagesBelow(arg);
            if (pages.empty())
                error = "no .html or .htm page below " + arg;
            command.sets.push_back({arg + " (" + std::to_string(pages.size()) + " pages)", std::move(pages)});
        } else if (std::filesystem::is_regular_file(arg, ec)) {
            command.sets.push_back({std::filesystem::path(arg).filename().string(), {arg}});
        } else {
            error = "no such file or folder: " + arg;
        }
        if (command.error.empty())
            command.error = error;
    }
    return command;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0)
        return PeakMode(argv[2], argv[3], false);
    if (argc == 4 && std::strcmp(argv[1], "--peak-render-safe") == 0)
        return PeakMode(argv[2], argv[3], true);
    const Command command = ParseCommand(std::vector<std::string>(argv + 1, argv + argc));
    if (command.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!command.error.empty()) {
        std::fprintf(stderr, "engine_bench: %s\n%s", command.error.c_str(), kUsage);
        return 2;
    }
    const std::string scratch = bf::bench::MakeTempDir();
    if (!command.sets.empty()) {
        for (const Set& set : command.sets)
            Report(set.label.c_str(), Measure(set.files, scratch));
        RunPeak("/proc/self/exe", command.sets.front().files.front(), scratch);
    } else {
        const std::string big = scratch + "/big.html";
        bf::bench::WriteBigPage(big, 100'000'000);
        std::vector<std::string> mix;
        for (std::uint32_t i = 0; i < 500; ++i) {
            const std::string p = scratch + "/page" + std::to_string(i) + ".html";
            const std::string page = bf::bench::MakePage(i, 2000 + (i * 7919) % 80000);
            std::FILE* fp = std::fopen(p.c_str(), "wb");
            std::fwrite(page.data(), 1, page.size(), fp);
            std::fclose(fp);
            mix.push_back(p);
        }
        Report("generated 100 MB page", Measure({big}, scratch));
        Report("500 generated pages, 2-82 kB", Measure(mix, scratch));
        RunPeak("/proc/self/exe", big, scratch);
    }
    std::filesystem::remove_all(scratch);
    return 0;
}
