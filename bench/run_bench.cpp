// SPDX-License-Identifier: MIT
// A run from the main window over 5000 pages of 2 to 80 kB: the time from START to the return to
// Idle, beside the same cleaning done in this process without the window (one engine, each
// page into its result file), and the largest gap between the ticks of a 10 ms timer of the
// window's thread while the run goes, which is how long the window could not answer.
//
//   run_bench
#include "bench/BenchUtil.h"

#include "engine/CHtmlFormatter.h"
#include "job/ResultFiles.h"
#include "job/TagListFiles.h"
#include "support/Files.h"
#include "tests/ui/common/CWindowDriver.h"
#include "tests/ui/common/SiteSettings.h"
#include "ui/platform/Text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 5000;

struct Page
{
    std::string source;
    std::string result;
};

std::vector<Page> MakePages(const std::string& folder, double& bytes)
{
    std::mt19937 rng(2080);
    std::vector<Page> pages;
    bytes = 0;
    for (int i = 0; i < kPages; ++i) {
        const std::size_t size = 2000 + rng() % 78000;
        char name[32];
        std::snprintf(name, sizeof name, "/page%04d.html", i);
        const std::string page = bf::bench::MakePage(static_cast<std::uint32_t>(i), size);
        if (!bf::WriteFileBytes(folder + name, page))
            return {};
        bytes += static_cast<double>(page.size());
        pages.push_back({folder + name, bf::ResultPathOf(folder + name)});
    }
    return pages;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string scratch = bf::bench::MakeTempDir();
    if (scratch.empty())
        return 1;
    const std::string home = scratch + "/home", site = scratch + "/site";
    fs::create_directories(site);
    setenv("BRACKENFOLD_HOME", home.c_str(), 1);
    QApplication app(argc, argv);

    double bytes = 0;
    const std::vector<Page> pages = MakePages(site, bytes);
    const std::string error =
        bf::test::PrepareSettingsFolder(home, site, bf::ui::ToLocal8Bit(QCoreApplication::applicationDirPath()));
    if (pages.empty() || !error.empty()) {
        std::fprintf(stderr, "%s\n", error.empty() ? "cannot write the pages" : error.c_str());
        fs::remove_all(scratch);
        return 1;
    }

    // In this process: one engine over every page, into the same result files.
    const bf::TagListTexts lists = bf::LoadTagLists(0);
    bf::CHtmlFormatter formatter;
    formatter.SetTagLists(lists.m_strBlockTags, lists.m_strFCrTags, lists.m_strBCrTags);
    int failed = 0;
    const auto cleanAll = [&] {
        failed = 0;
        for (const Page& p : pages) {
            std::int64_t sourceSize = 0, resultSize = 0;
            failed += !formatter.Reformat(p.source.c_str(), p.result.c_str(), &sourceSize, &resultSize, false, true);
        }
    };
    const double inProcess = bf::bench::BestSeconds(3, cleanAll);
    for (const Page& p : pages)
        bf::RemoveFile(p.result);

    bf::test::CWindowDriver driver(site);
    if (!driver.Open() || driver.Listed() != kPages) {
        std::fprintf(stderr, "the window did not list the %d pages: %s\n", kPages, driver.Error().c_str());
        fs::remove_all(scratch);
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
        fs::remove_all(scratch);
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
    fs::remove_all(scratch);
    return 0;
}
