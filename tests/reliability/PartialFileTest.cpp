// SPDX-License-Identifier: MIT
// Where a file system holds no nameless files, a result is written into a partial file beside its
// page first and renamed when whole. Whatever else holds or takes such a name (a second name of
// another file, a link, one planted a moment before the name is taken) is never written through,
// and no partial file is left behind.
#include "job/CBatchRun.h"
#include "job/ResultFiles.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"
#include "tests/reliability/FaultRuns.h"
#include "tests/reliability/FaultShim.h"
#include "tests/reliability/ReliabilityTally.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bf::test {
namespace {

const std::string kOtherText = "another file's text\n";

std::string g_other;                   // the file the hook below gives a second name
std::string g_planted;                 // the name it gave
std::atomic<bool> g_plantArmed{false}; // until it has

void PlantASecondNameFirst(const char* path)
{
    const std::size_t length = path ? std::strlen(path) : 0;
    if (length > 5 && std::string_view(path).find(kResultPrefix) != std::string_view::npos &&
        std::strcmp(path + length - 5, ".part") == 0 && g_plantArmed.exchange(false)) {
        g_planted = path;
        ::link(g_other.c_str(), path);
    }
}

TEST(PartialFileTest, IsNeverAnotherFilesNameAndNeverStays)
{
    const ScopedTempDir dir;
    const std::string page = dir / "c.html", other = dir / "other.txt", fixed = ResultPathOf(page) + ".part";
    const std::string original = MakeTestPage(3, 4000);
    const std::string cleaned = CleanedForm(ReadableTagLists(), original, CleanOptions{});
    g_other = other;
    enum class Plant
    {
        Nothing,
        SecondName, // another file's second name where the partial file of this page once went
        Link,       // a link to another file there
        AtCreation  // another file's second name, planted under the very name about to be created
    };
    const struct
    {
        const char* what;
        Plant plant;
    } cases[] = {
        {"nothing planted", Plant::Nothing},
        {"a second name of another file", Plant::SecondName},
        {"a link to another file", Plant::Link},
        {"a second name planted as the name is taken", Plant::AtCreation},
    };
    const CBatchRun batch(ReadableTagLists(), CleanOptions{});
    for (const auto& c : cases) {
        for (const bool window : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (window ? ", the window's job" : ", the batch"));
            for (const std::string& name : ResultFilesIn(dir.Path()))
                ASSERT_EQ(::unlink((dir / name).c_str()), 0);
            WriteBytes(page, original);
            WriteBytes(other, kOtherText);
            g_planted.clear();
            if (c.plant == Plant::SecondName) {
                ASSERT_EQ(::link(other.c_str(), fixed.c_str()), 0);
            }
            if (c.plant == Plant::Link) {
                ASSERT_EQ(::symlink(other.c_str(), fixed.c_str()), 0);
            }
            g_plantArmed = c.plant == Plant::AtCreation;
            bf_faults_before_create(&PlantASecondNameFirst);
            bf_faults_set(-1, nullptr, nullptr, 1);
            bool done = false;
            if (window) {
                const JobRows rows = RunCleaningJob({page}, ReadableTagLists(), CleanOptions{});
                done = rows[0].has_value() && ApplyResults({page}, rows) == 1;
            } else {
                const BatchFileOutcome outcome = batch.CleanInPlace(page);
                done = outcome.m_bCleaned;
                EXPECT_EQ(outcome.m_strReason, "");
            }
            bf_faults_clear();
            bf_faults_before_create(nullptr);
            ++Tally().runs;
            Tally().faults += bf_faults_injected() + (c.plant != Plant::Nothing);
            Tally().checked += 2;

            EXPECT_TRUE(done);
            EXPECT_EQ(ReadBytes(page), cleaned);
            EXPECT_EQ(ReadBytes(other), kOtherText);
            struct stat pageStatus, otherStatus;
            ASSERT_EQ(::stat(page.c_str(), &pageStatus), 0);
            ASSERT_EQ(::stat(other.c_str(), &otherStatus), 0);
            EXPECT_NE(pageStatus.st_ino, otherStatus.st_ino);
            if (ReadBytes(other) != kOtherText || pageStatus.st_ino == otherStatus.st_ino)
                ++Tally().lost;
            // Only what was planted is left, as it was planted.
            std::vector<std::string> planted;
            if (c.plant == Plant::SecondName || c.plant == Plant::Link)
                planted.push_back(ResultNameOf("c.html") + ".part");
            if (c.plant == Plant::AtCreation && !g_planted.empty())
                planted.push_back(g_planted.substr(g_planted.rfind('/') + 1));
            EXPECT_EQ(ResultFilesIn(dir.Path()), planted);
            if (c.plant == Plant::AtCreation) {
                EXPECT_FALSE(g_plantArmed) << "nothing was created to plant under";
            }
        }
    }
}

TEST(PartialFileTest, APageThatCleaningLeavesAsItIsKeepsItsInodeAndNoPartialFile)
{
    const ScopedTempDir dir;
    const std::string page = dir / "settled.html";
    const std::string settled =
        CleanedForm(ReadableTagLists(), "<html><body><div><p>a<p>b</div></body></html>\n", CleanOptions{});
    WriteBytes(page, settled);
    struct stat before, after;
    ASSERT_EQ(::stat(page.c_str(), &before), 0);
    const CBatchRun batch(ReadableTagLists(), CleanOptions{});
    bf_faults_set(-1, nullptr, nullptr, 1);
    const BatchFileOutcome outcome = batch.CleanInPlace(page);
    bf_faults_clear();
    ++Tally().runs;
    ++Tally().checked;
    EXPECT_TRUE(outcome.m_bCleaned && outcome.m_bUnchanged) << outcome.m_strReason;
    ASSERT_EQ(::stat(page.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadBytes(page), settled);
    EXPECT_EQ(ResultFilesIn(dir.Path()), std::vector<std::string>{});
}

} // namespace
} // namespace bf::test
