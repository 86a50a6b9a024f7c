// SPDX-License-Identifier: MIT
// A run from the main window over 5000 pages of 2 to 80 kB: the time from START to the return to
// Idle, beside the same cleaning done in this process without the window (one engine, each
// page into its result file), and the largest gap between the ticks of a 10 ms timer of the
// window's thread while the run goes, which is how long the window could not answer.
//
//   run_bench
#include "bench/BenchUtil.h"
#include "bench/WindowScratch.h"

#include "engine/CHtmlFormatter.h"
#include "job/ResultFiles.h"
#include "job/TagListFiles.h"
#include "support/Files.h"
#include "tests/ui/common/CWindowDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kPages = 5000;

struct Page
{
    std::string source;
    std::string result;
};

std::vector<Page> MakePages(const std::string& folder, double& bytes)
{
    std::vector<Page> pages;
    for (const std::string& source : bf::bench::WritePages(folder, kPages, bytes))
        pages.push_back({source, bf::ResultPathOf(source)});
    return pages;
}

} // namespace

int main(int argc, char** argv)
{
    const bf::bench::CWindowScratch scratch;
    if (!scratch.IsReady())
        return 1;
    QApplication app(argc, argv);

    double bytes = 0;
    const std::vector<Page> pages = MakePages(scratch.Site(), bytes);
    const std::string error = scratch.PrepareSettings();
    if (pages.empty() || !error.empty()) {
        std::fprintf(stderr, "%s\n", error.empty() ? "cannot write the pages" : error.c_str());
        return 1;
    }

    // In this process: one engine over every page, into the same result files.
    const bf::TagListTexts lists = bf::LoadTagLists(0);
    bf::CHtmlFormatter formatter;
    formatter.SetTagLists(lists);
    int failed = 0;
    const auto cleanAll = [&] {
        failed = 0;
        for (const Page& p : pages) {
            std::int64_t sourceSize = 0, resultSize = 0;
            failed +=
                !formatter.Reformat(p.source.c_str(), p.result.c_str(), &sourceSize, &resultSize, bf::CleanOptions{});
        }
    };
    const double inProcess = bf::bench::BestSeconds(3, cleanAll);
    for (const Page& p : pages)
        bf::RemoveFile(p.result);

    bf::test::CWindowDriver driver(scratch.Site());
    if (!driver.Open() || driver.Listed() != kPages) {
        std::fprintf(stderr, "the window did not list the %d pages: %s\n", kPages, driver.Error().c_str());
        return 1;
    }

    // The ticks of a 10 ms timer: each gap beyond its interval is time the window's thread was
    // busy, START's own handler included.
    QElapsedTimer sinceTick;
    qint64 largestGap = 0, ticks = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        largestGap = std::max(largestGap, sinceTick.restart());
        ++ticks;
    });

    const auto t0 = std::chrono::steady_clock::now();
    sinceTick.start();
    ticker.start();
    const bool ran = driver.Run();
    const std::chrono::duration<double> window = std::chrono::steady_clock::now() - t0;
    ticker.stop();
    largestGap = std::max(largestGap, sinceTick.elapsed());
    if (!ran) {
        std::fprintf(stderr, "the window's run failed: %s\n", driver.Error().c_str());
        return 1;
    }

    int results = 0;
    for (const Page& p : pages)
        results += bf::FileExists(p.result);

    const double mb = bytes / 1e6;
    std::printf("%d generated pages of 2-80 kB, %.1f MB\n", kPages, mb);
    std::printf("in process, one engine:   %7.3f s %8.0f files/s %7.1f MB/s (best of 3; %d not cleaned)\n", inProcess,
                kPages / inProcess, mb / inProcess, failed);
    std::printf("window, START to Idle:    %7.3f s %8.0f files/s %7.1f MB/s (%d results written)\n", window.count(),
                kPages / window.count(), mb / window.count(), results);
    std::printf("window / in process:      %7.2f x (the run pauses 1 ms before each file: %.1f s of %d pauses)\n",
                window.count() / inProcess, kPages * 1e-3, kPages);
    std::printf("window thread during the run: largest gap between 10 ms ticks %lld ms over %lld ticks\n",
                static_cast<long long>(largestGap), static_cast<long long>(ticks));
    return 0;
}
