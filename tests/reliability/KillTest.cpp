// SPDX-License-Identifier: MIT
// The real program and the real window killed at random moments of their work: every page is
// still whole, as it was or completely cleaned, every result beside it is complete, and every
// settings file is its old or its new self.
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"
#include "tests/reliability/ReliabilityTally.h"
#include "tests/reliability/SiteCheck.h"
#include "tests/reliability/SiteTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace bf::test {
namespace {

constexpr int kPages = 160;
constexpr int kKills = 40;

class KillTest : public SiteTest
{
protected:
    KillTest() : SiteTest(kPages) {}

    /// Starts the program over the populated site; its process id.
    using Starter = std::function<pid_t()>;

    /// One run to its end, then `kKills` runs each killed after a random part of that time; every
    /// other one in its last sixth or so, where results are applied and settings written.
    /// After each: the site and the settings folder checked. `homeAfter` gets the settings
    /// folder as the whole run left it.
    void KillAtRandomMoments(const char* what, const Starter& start, int wholeStatus)
    {
        m_site.Populate();
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid = start();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(WaitForProgram(pid), wholeStatus) << ReadBytes(m_log);
        const std::chrono::duration<double> whole = std::chrono::steady_clock::now() - t0;
        ++Tally().runs;
        const Site::Count wholeCount = m_site.Check();
        EXPECT_EQ(wholeCount.cleaned, m_site.Cleanable()) << ReadBytes(m_log);
        const auto homeAfter = SnapshotFolder(m_home.Path());

        std::mt19937 rng(20261222);
        std::uniform_real_distribution<double> moment(0.0, whole.count());
        int killed = 0;
        for (int run = 0; run < kKills; ++run) {
            SCOPED_TRACE(testing::Message() << what << " run " << run);
            RestoreHome();
            m_site.Populate();
            const double at = moment(rng);
            const auto delay = std::chrono::duration<double>(run % 2 ? whole.count() * 0.85 + at * 0.15 : at);
            pid = start();
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(delay);
            ::kill(pid, SIGKILL);
            const int status = WaitForProgram(pid);
            killed += status == 128 + SIGKILL;
            ++Tally().runs;
            Tally().faults += status == 128 + SIGKILL;
            const Site::Count count = m_site.Check();
            CheckHome(homeAfter);
            std::printf("%s run %2d: killed after %6.1f ms: %s, %3d of %d pages cleaned, %3d results\n", what, run,
                        delay.count() * 1000, status == 128 + SIGKILL ? "killed" : "ended ", count.cleaned, kPages,
                        count.results);
        }
        std::printf("%s: whole run %.1f ms; %d of %d runs killed before their end\n", what, whole.count() * 1000,
                    killed, kKills);
    }
};

TEST_F(KillTest, TheBatchKilledAtRandomMomentsLosesNothing)
{
    KillAtRandomMoments(
        "batch", [&] { return StartProgram(ProgramPath(), m_site.Paths(), m_log); }, 1);
}

TEST_F(KillTest, TheBatchCleaningSeveralPagesAtOnceKilledAtRandomMomentsLosesNothing)
{
    std::vector<std::string> args{"-j", "4"};
    for (const std::string& path : m_site.Paths())
        args.push_back(path);
    KillAtRandomMoments(
        "batch -j 4", [&] { return StartProgram(ProgramPath(), args, m_log); }, 1);
}

#ifdef WINDOW_RUN_DRIVER
TEST_F(KillTest, TheWindowKilledWhileItRunsAppliesAndClosesLosesNothing)
{
    KillAtRandomMoments(
        "window", [&] { return StartProgram(WINDOW_RUN_DRIVER, DriverArguments(), m_log); }, 0);
}
#endif

} // namespace
} // namespace bf::test
