// SPDX-License-Identifier: MIT
// The main window kept at work, offscreen, for rounds of START, clear all, START and apply all
// over a few hundred pages: every round leaves each page exactly cleaned once more and no result
// file behind, and the process holds the same descriptors and threads as after the first round
// and hardly more memory.
#include "support/Files.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"
#include "tests/ui/common/CWindowDriver.h"
#include "tests/ui/common/ProcessUsage.h"
#include "tests/ui/common/SiteSettings.h"
#include "ui/platform/Text.h"

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>

#include <string>
#include <sys/stat.h>
#include <vector>

using bf::test::ProcessUsage;

namespace {

constexpr int kPages = 300;
constexpr int kRounds = 5;
constexpr std::size_t kPageBytes = 16000;
constexpr int kStepTimeoutMs = 180000;

// A round reads every page of some 17 kB twice and writes its result twice, 20 MB in all. Were
// a run to keep what it read of each page, resident memory would grow by 10 MB a round, 30 MB
// from the second round to the fifth; smaller leaks go unseen here, only a leak of page-sized
// buffers is caught (the descriptors and threads are compared exactly). The first round is left
// out: it warms the heap, the fonts and Qt's caches. Without a leak the growth stays below 1 MB,
// and it does not depend on the machine's speed, so a slow or busy machine cannot reach the bound.
constexpr long kGrowthBoundKb = 16 * 1024;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer holds freed memory back for a while; it finds leaks on its own at exit.
constexpr bool kMemoryMeasurable = false;
#else
constexpr bool kMemoryMeasurable = true;
#endif

QByteArray At(int round, const std::string& what = {})
{
    return "round " + QByteArray::number(round) +
           (what.empty() ? QByteArray() : ": " + QByteArray::fromStdString(what));
}

} // namespace

class tst_CMainSoak : public QObject
{
    Q_OBJECT

private slots:
    void roundsLeaveNothingBehind();
};

void tst_CMainSoak::roundsLeaveNothingBehind()
{
    // Qt's painting hands parts of large areas to its global thread pool, whose threads come and
    // go with the timing of the paints and end after 30 s without work. One thread that never
    // ends leaves only the program's own threads to vary.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setExpiryTimeout(-1);

    bf::test::ScopedTempDir home(true);
    const std::string site = home / "site";
    QVERIFY(::mkdir(site.c_str(), 0755) == 0);
    const bf::TagListTexts lists = bf::test::ReadableTagLists();
    bf::test::WriteTagListFiles(home.Path(), 0, lists);
    std::vector<std::string> paths, expected;
    for (int i = 0; i < kPages; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/p%04d.html", i);
        paths.push_back(site + name);
        expected.push_back(bf::test::MakeTestPage(static_cast<std::uint32_t>(i), kPageBytes + (i % 13) * 211));
        QVERIFY(bf::WriteFileBytes(paths.back(), expected.back()));
    }
    const std::string error =
        bf::test::PrepareSettingsFolder(home.Path(), site, bf::ui::ToLocal8Bit(QCoreApplication::applicationDirPath()));
    QVERIFY2(error.empty(), error.c_str());

    bf::test::CWindowDriver driver(site, kStepTimeoutMs);
    QVERIFY2(driver.Open(), driver.Error().c_str());
    QCOMPARE(driver.Listed(), kPages);

    std::vector<ProcessUsage> usage;
    for (int round = 1; round <= kRounds; ++round) {
        QVERIFY2(driver.Run(), At(round, driver.Error()));
        QCOMPARE(driver.Cleaned(), kPages);
        QVERIFY2(driver.ClearAll(), At(round, driver.Error()));
        QCOMPARE(bf::test::ResultFilesIn(site), std::vector<std::string>());
        QVERIFY2(driver.Run(), At(round, driver.Error()));
        QCOMPARE(driver.Cleaned(), kPages);
        QVERIFY2(driver.ApplyAll(), At(round, driver.Error()));
        QCOMPARE(driver.Applied(), kPages);
        QCOMPARE(bf::test::ResultFilesIn(site), std::vector<std::string>());

        usage.push_back(bf::test::ReadProcessUsage());
        const ProcessUsage& u = usage.back();
        qInfo("round %d: VmRSS %ld kB, VmHWM %ld kB, %d descriptors, %d threads", round, u.m_residentKb,
              u.m_peakResidentKb, u.m_openFiles, u.m_threads);

        // Each round cleans what the one before left.
        for (int i = 0; i < kPages; ++i) {
            expected[i] = bf::test::CleanedForm(lists, expected[i], bf::CleanOptions{});
            QVERIFY(!expected[i].empty());
            QVERIFY2(bf::test::ReadBytes(paths[i]) == expected[i], At(round, paths[i]));
        }
    }

    // Each round's figures are in the log above.
    QVERIFY(usage[0].m_openFiles > 0 && usage[0].m_threads > 0);
    for (const ProcessUsage& u : usage) {
        QCOMPARE(u.m_openFiles, usage[0].m_openFiles);
        QCOMPARE(u.m_threads, usage[0].m_threads);
    }
    const long growthKb = usage.back().m_residentKb - usage[1].m_residentKb;
    if (kMemoryMeasurable)
        QVERIFY2(growthKb <= kGrowthBoundKb, QByteArray::number(static_cast<qlonglong>(growthKb)) + " kB");

    QVERIFY2(driver.Close(), driver.Error().c_str());
    QCOMPARE(bf::test::ResultFilesIn(site), std::vector<std::string>());
}

QTEST_MAIN(tst_CMainSoak)
#include "tst_CMainSoak.moc"
