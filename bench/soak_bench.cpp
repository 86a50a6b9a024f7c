// SPDX-License-Identifier: MIT
// The main window kept at work over 5000 pages of 2 to 80 kB for a number of rounds, to see
// whether it keeps memory, descriptors or threads it no longer needs. Each round: START to Idle
// (every result written), clear all, START to Idle again, apply all (every page replaced by its
// result). After each round: resident memory now and at its peak, open descriptors, threads and
// the round's time; at the end what grew from the first round to the last. The threads count
// those of Qt's global pool too, which helps to paint large areas and lets a thread go after 30 s
// without work.
//
//   soak_bench [ROUNDS]     (6 rounds by default)
#include "bench/BenchUtil.h"
#include "bench/WindowScratch.h"

#include "tests/ui/common/CWindowDriver.h"
#include "tests/ui/common/ProcessUsage.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kPages = 5000;

double Mb(long kb)
{
    return static_cast<double>(kb) / 1024.0;
}

void PrintUsage(const char* label, const bf::test::ProcessUsage& u, double seconds, int cleaned, int applied)
{
    std::printf("%-9s %8.2f %9.1f %9.1f %6d %8d %8d %8d\n", label, seconds, Mb(u.m_residentKb), Mb(u.m_peakResidentKb),
                u.m_openFiles, u.m_threads, cleaned, applied);
    std::fflush(stdout);
}

/// One round; false with the driver's error when a step fails.
bool Round(bf::test::CWindowDriver& driver, int& cleaned, int& applied)
{
    if (!driver.Run() || !driver.ClearAll() || !driver.Run())
        return false;
    cleaned = driver.Cleaned();
    if (!driver.ApplyAll())
        return false;
    applied = driver.Applied();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 6;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: soak_bench [ROUNDS]\n");
        return 2;
    }
    const bf::bench::CWindowScratch scratch;
    if (!scratch.IsReady())
        return 1;
    QApplication app(argc, argv);

    double bytes = 0;
    if (bf::bench::WritePages(scratch.Site(), kPages, bytes).size() != kPages) {
        std::fprintf(stderr, "cannot write the pages\n");
        return 1;
    }
    if (const std::string error = scratch.PrepareSettings(); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    bf::test::CWindowDriver driver(scratch.Site());
    if (!driver.Open()) {
        std::fprintf(stderr, "the window did not list the pages: %s\n", driver.Error().c_str());
        return 1;
    }

    std::printf("%d generated pages of 2-80 kB, %.1f MB; each round START, clear all, START, apply all\n", kPages,
                bytes / 1e6);
    std::printf("%-9s %8s %9s %9s %6s %8s %8s %8s\n", "", "time s", "VmRSS MB", "VmHWM MB", "fds", "threads", "cleaned",
                "applied");
    PrintUsage("listed", bf::test::ReadProcessUsage(), 0, 0, 0);
    bf::test::ProcessUsage first, last;
    for (int round = 1; round <= rounds; ++round) {
        int cleaned = 0, applied = 0;
        const auto t0 = std::chrono::steady_clock::now();
        if (!Round(driver, cleaned, applied)) {
            std::fprintf(stderr, "round %d: %s\n", round, driver.Error().c_str());
            return 1;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
        last = bf::test::ReadProcessUsage();
        if (round == 1)
            first = last;
        PrintUsage(("round " + std::to_string(round)).c_str(), last, took.count(), cleaned, applied);
    }
    std::printf("growth from round 1 to %d: VmRSS %+.1f MB, VmHWM %+.1f MB, fds %+d, threads %+d\n", rounds,
                Mb(last.m_residentKb - first.m_residentKb), Mb(last.m_peakResidentKb - first.m_peakResidentKb),
                last.m_openFiles - first.m_openFiles, last.m_threads - first.m_threads);
    if (!driver.Close()) {
        std::fprintf(stderr, "closing: %s\n", driver.Error().c_str());
        return 1;
    }
    return 0;
}
