// SPDX-License-Identifier: MIT
// A disk that takes nothing and says nothing: every write to a file returns 0. Each writer gives
// up at the first such write and says "no space" rather than trying again for ever, and every
// page stays as it was.
#include "engine/CHtmlFormatter.h"
#include "job/ResultFiles.h"
#include "job/ResultWrite.h"
#include "job/SettingsFile.h"
#include "support/PosixIo.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"
#include "tests/reliability/FaultRuns.h"
#include "tests/reliability/FaultShim.h"
#include "tests/reliability/ReliabilityTally.h"
#include "tests/reliability/SiteCheck.h"
#include "tests/reliability/SiteTest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

namespace bf::test {
namespace {

struct Writer
{
    const char* what;
    std::function<bool()> write;
};

TEST(WriteNothingTest, EveryWriterGivesUpAtTheFirstWriteThatTakesNothing)
{
    ScopedTempDir dir;
    const std::string small = dir / "small.html", large = dir / "large.html", plain = dir / "plain.txt";
    const std::string smallPage = MakeTestPage(1, 4 * 1024);
    const std::string largePage = MakeTestPage(2, 3 * 1024 * 1024); // its result is written on a thread of its own
    WriteBytes(small, smallPage);
    WriteBytes(large, largePage);
    const TagListTexts texts = ReadableTagLists();
    CHtmlFormatter formatter;
    formatter.SetTagLists(texts);
    const auto clean = [&](const std::string& page) {
        std::int64_t sourceSize = 0, resultSize = 0;
        return WriteResultFile(formatter, page, ResultPathOf(page), {.m_bUpper = true}, &sourceSize, &resultSize);
    };
    const Writer writers[] = {
        {"bytes written whole",
         [&] {
             const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
             const bool written = fd >= 0 && WriteAll(fd, "some bytes");
             const int error = errno;
             ::close(fd);
             errno = error;
             return written;
         }},
        {"a small page's result", [&] { return clean(small); }},
        {"a large page's result", [&] { return clean(large); }},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.what);
        bf_faults_set(-1, nullptr, nullptr, 0);
        bf_faults_write_nothing();
        errno = 0;
        const bool written = writer.write();
        const int error = errno;
        bf_faults_clear();
        Tally().faults += bf_faults_injected();
        ++Tally().runs;
        EXPECT_FALSE(written);
        EXPECT_EQ(error, ENOSPC) << std::strerror(error);
        EXPECT_EQ(bf_faults_injected(), 1) << "writes that took nothing, the first included";
    }
    EXPECT_EQ(ReadBytes(small), smallPage);
    EXPECT_EQ(ReadBytes(large), largePage);
    EXPECT_EQ(ResultFilesIn(dir.Path()), std::vector<std::string>{});
}

using WriteNothingSiteTest = SiteTestOf<20>;

TEST_F(WriteNothingSiteTest, TheBatchNamesTheReasonAndKeepsEveryPage)
{
    m_site.Populate();
    const ProgramRun run = RunWithFaults(ProgramPath(), m_site.Paths(), {{"BF_FAULT_WRITE_NOTHING", "1"}});
    Tally().faults += run.faults;
    ++Tally().runs;
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(std::strerror(ENOSPC)), std::string::npos) << run.output;
    // One write of nothing for each page at the most: no writer tried again.
    EXPECT_GT(run.faults, 0);
    EXPECT_LE(run.faults, m_site.Cleanable());
    EXPECT_EQ(m_site.Check().results, 0);
}

} // namespace
} // namespace bf::test
