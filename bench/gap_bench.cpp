// SPDX-License-Identifier: MIT
// The state machine under rules that hold the gaps between two things, beside the default rules:
// each page read into memory and cleaned whole, best of a few runs, with the speed and its ratio
// to the default's for each set of rules.
#include "bench/BenchUtil.h"
#include "bench/HeldGapMachines.h"

#include "engine/ByteLanes.h"
#include "engine/CResultSink.h"
#include "engine/CTagIndex.h"
#include "engine/CTagList.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Times four builds of the formatting state machine on the same pages with one shared tag index.
// main parses the arguments, builds the index from the lists below and picks machines the
// processor can run; for each file TimePage loads the page, lets Speeds time the machines and
// prints a row for each. Clean makes one run with a fresh FormatState and a sink that drops the
// output, so no file is read or written inside the timed part. A null defaultRules marks an empty
// set of machines, and main must rule that out before TimePage calls through the pointers.
constexpr char kUsage[] = "usage: gap_bench [--runs N] [--] FILE...\n"
                          "Cleans each page in memory under the default rules and under rules that hold\n"
                          "the gaps between two things, and prints each one's speed beside the default's.\n"
                          "  --runs N     time each the best of N rounds, each machine once a round (default 7)\n"
                          "  -h, --help   show this help and exit\n";

// The lists engine_bench uses, like the shipped readable level.
constexpr char kBlock[] = "HTML\nHEAD\nBODY\nDIV\nSECTION\nARTICLE\nNAV\nHEADER\nFOOTER\nMAIN\nASIDE\nTABLE\n"
                          "THEAD\nTBODY\nTR\nUL\nOL\nDL\nFORM\nBLOCKQUOTE\nSTYLE\nNOSCRIPT\n"
                          "SCRIPT\nPRE\nPLAINTEXT\nXMP\nLISTING\n";
constexpr char kFCr[] = "TITLE\nMETA\nLINK\nH1\nH2\nH3\nH4\nH5\nH6\nP\nLI\nDT\nDD\nTD\nTH\nBR\nHR\nIMG\n!\n";
constexpr char kBCr[] = "/TITLE\nMETA\nLINK\n/H1\n/H2\n/H3\n/H4\n/H5\n/H6\n/P\n/LI\n/DT\n/DD\n/TD\n/TH\nBR\nHR\n";
constexpr char kVerbatim[] = "SCRIPT\nPRE\nPLAINTEXT\nXMP\nLISTING\n";

/// Takes every block and keeps none: only the machine is timed.
class DiscardingSink final : public bf::CResultSink
{
public:
    char* First() override { return m_block.data(); }
    // Hands the same block back, so the machine overwrites one buffer and memory use stays level
    // however long the result is; only the count grows.
    char* Next(char* block, std::size_t size) override
    {
        m_bytes += size;
        return block;
    }
    bool Last(char*, std::size_t size) override
    {
        m_bytes += size;
        return true;
    }
    bool Failed() const override { return false; }
    int Error() const override { return 0; }
    std::size_t Bytes() const { return m_bytes; }

private:
    // Allocated and zero-filled anew for each sink. As Clean makes its sink inside the timed call,
    // every machine bears this same cost.
    std::vector<char> m_block = std::vector<char>(kBlockBytes + kSlackBytes);
    std::size_t m_bytes = 0;
};

/// The page cleaned once by `machine`; the result's size.
std::size_t Clean(bf::FormatMachineRun machine, const bf::CTagIndex& index, const std::string& page)
{
    DiscardingSink sink;
    bf::FormatState s(index, bf::PageEncoding::Utf8, sink);
    // The machine is given its first block here, before the call, and gets later ones through
    // Next.
    s.block = sink.First();
    const auto* const p = reinterpret_cast<const std::uint8_t*>(page.data());
    machine(s, p, p + page.size(), true);
    // Next counts only the blocks handed on during the run. The s.used bytes left in the final
    // block are added here, and without this call Bytes() would miss them.
    sink.Last(s.block, s.used);
    return sink.Bytes();
}

/// The speed of each of `machines` on `page`, best of `runs` rounds: each round runs every machine
/// once, in turn, so that a burst of load on a shared machine slows all of them alike.
template <std::size_t N>
std::array<double, N> Speeds(const std::array<bf::FormatMachineRun, N>& machines, int runs, const bf::CTagIndex& index,
                             const std::string& page)
{
    std::array<double, N> best;
    // Higher than any real time, so the first round always replaces it.
    best.fill(1e300);
    for (int round = 0; round < runs; ++round) {
        for (std::size_t i = 0; i < N; ++i)
            best[i] = std::min(best[i], bf::bench::BestSeconds(1, [&] { Clean(machines[i], index, page); }));
    }
    std::array<double, N> speeds;
    // Bytes become megabytes of 1e6, then are divided by the best time: 2,000,000 bytes in 0.004 s
    // give 2 / 0.004 = 500 MB/s.
    for (std::size_t i = 0; i < N; ++i)
        speeds[i] = static_cast<double>(page.size()) / 1e6 / best[i];
    return speeds;
}

void TimePage(const bf::bench::HeldGapMachines& machines, int runs, const bf::CTagIndex& index, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string page = bytes.str();
    // The order matters: speed[0] is the base of every ratio, and the rows below pick their
    // figures by position.
    const std::array<bf::FormatMachineRun, 4> timed = {machines.defaultRules, machines.everyGapFree,
                                                       machines.sidesFromLists, machines.sidesFromElements};
    const std::array<double, 4> speed = Speeds(timed, runs, index, page);
    std::printf("%s  %.1f MB\n  %-48s %6.0f MB/s\n", path.c_str(), static_cast<double>(page.size()) / 1e6,
                "default rules", speed[0]);
    // With the default at 500 MB/s, a machine at 450 prints 0.90; below 1 means slower than the
    // default.
    const auto row = [&](const char* what, double s) {
        std::printf("  %-48s %6.0f MB/s  /default %.2f\n", what, s, s / speed[0]);
    };
    row("gaps held, every one free", speed[1]);
    row("gaps held, sides from the tag lists' lookup", speed[2]);
    row("gaps held, sides from a lookup of the element", speed[3]);
}

} // namespace

namespace bf::bench {

// Where the x86 lanes are compiled in there is no scalar fallback: a processor without AVX2 gets a
// value-initialised set, which main reports with exit code 1. Builds without those lanes use the
// scalar machines.
HeldGapMachines BestHeldGapMachines()
{
#if defined(BF_HAVE_X86_LANES)
    return LanesAvailable(ScanLanes::Avx2) ? Avx2HeldGapMachines() : HeldGapMachines{};
#else
    return ScalarHeldGapMachines();
#endif
}

} // namespace bf::bench

int main(int argc, char** argv)
{
    int runs = 7;
    std::vector<std::string> files;
    std::string error;
    // Cleared by "--", after which even an argument such as "--runs" is looked up as a file name.
    bool options = true;
    for (int i = 1; i < argc && error.empty(); ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (options && arg == "--runs") {
            char* end = nullptr;
            // When nothing follows --runs, strtol is not called and end stays null, which the next
            // test takes as a missing value.
            const long n = i + 1 < argc ? std::strtol(argv[++i], &end, 10) : 0;
            // Text left after the digits, as in "12x", leaves end short of the terminator; an
            // empty value parses as 0 and fails the lower limit.
            if (end == nullptr || *end != '\0' || n < 1 || n > 1000)
                error = "--runs takes a whole number from 1 to 1000";
            // Set even after a bad value, which does no harm: the error ends the loop and main
            // returns before runs is used.
            runs = static_cast<int>(n);
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
        } else if (std::error_code ec; std::filesystem::is_regular_file(arg, ec)) {
            files.push_back(arg);
        } else {
            error = "no such file or folder: " + arg;
        }
    }
    if (error.empty() && files.empty())
        error = "no page to clean";
    // Tested before any page is timed, so a mistake in the last argument stops the run before
    // figures are printed.
    if (!error.empty()) {
        std::fprintf(stderr, "gap_bench: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    bf::CTagList block, fcr, bcr, verbatim;
    bf::ParseTagList(block, kBlock);
    bf::ParseTagList(fcr, kFCr);
    bf::ParseTagList(bcr, kBCr);
    bf::ParseTagList(verbatim, kVerbatim);
    bf::CTagIndex index;
    index.Build(block, fcr, bcr, verbatim);
    const bf::bench::HeldGapMachines machines = bf::bench::BestHeldGapMachines();
    if (machines.defaultRules == nullptr) {
        std::fputs("gap_bench: this processor has no AVX2, which the bench times\n", stderr);
        return 1;
    }
    for (const std::string& file : files)
        TimePage(machines, runs, index, file);
    return 0;
}
