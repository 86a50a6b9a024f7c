// SPDX-License-Identifier: MIT
#include "engine/CBackgroundFileSource.h"
#include "engine/CPageSource.h"
#include "tests/common/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace bf::test {
namespace {

/// What a pass takes through `source` from a page said to hold `size` bytes when it leaves the
/// last `kept` bytes of every buffer to the next one, as it does a cut-off character; `error` is
/// the errno of the refill that failed, or 0.
std::string ReadThrough(CPageSource& source, std::int64_t size, std::size_t kept, int& error)
{
    std::string taken;
    std::uint8_t* buffer = source.First();
    std::size_t filled = 0;
    std::size_t pos = 0;
    std::int64_t remaining = size;
    error = 0;
    while (remaining > 0) {
        buffer = source.Refill(buffer, pos, filled, remaining, CPageSource::kBufferBytes);
        if (!buffer) {
            error = errno;
            break;
        }
        // The bytes left over from the buffer before come first.
        pos = remaining == 0 ? filled : filled - std::min(kept, filled);
        taken.append(reinterpret_cast<const char*>(buffer), pos);
    }
    return taken;
}

class PageSourceTest : public testing::Test
{
protected:
    /// A page of a few background buffers whose bytes all differ from their neighbours'.
    std::string Page() const
    {
        std::string page;
        for (std::size_t i = 0; page.size() < 3 * CBackgroundFileSource::kPieceBytes + 1234; ++i)
            page += std::to_string(i * 7919) + ",";
        return page;
    }

    int Open() const { return ::open(m_path.c_str(), O_RDONLY); }

    ScopedTempDir m_dir;
    const std::string m_path = m_dir / "page.html";
};

TEST_F(PageSourceTest, BackgroundReadsGiveTheBytesAsReadsDo)
{
    const std::string page = Page();
    WriteBytes(m_path, page);
    for (const std::size_t kept : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE(kept);
        const int a = Open(), b = Open();
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        CFileSource plain(a);
        const auto background = CBackgroundFileSource::Start(b, static_cast<std::int64_t>(page.size()));
        ASSERT_TRUE(background);
        int plainError = 0, backgroundError = 0;
        const std::string viaReads = ReadThrough(plain, static_cast<std::int64_t>(page.size()), kept, plainError);
        const std::string viaThread =
            ReadThrough(*background, static_cast<std::int64_t>(page.size()), kept, backgroundError);
        EXPECT_EQ(plainError, 0);
        EXPECT_EQ(backgroundError, 0);
        EXPECT_EQ(viaReads, page);
        EXPECT_EQ(viaThread, page);
        ::close(a);
        ::close(b);
    }
}

TEST_F(PageSourceTest, PageShorterThanItsSizeFailsWithNoData)
{
    const std::string page = Page();
    WriteBytes(m_path, page);
    const std::int64_t said = static_cast<std::int64_t>(page.size()) + 100;
    const int a = Open(), b = Open();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    CFileSource plain(a);
    const auto background = CBackgroundFileSource::Start(b, said);
    ASSERT_TRUE(background);
    int plainError = 0, backgroundError = 0;
    // The last two bytes wait for more, which never comes.
    EXPECT_EQ(ReadThrough(plain, said, 2, plainError), page.substr(0, page.size() - 2));
    EXPECT_EQ(ReadThrough(*background, said, 2, backgroundError), page.substr(0, page.size() - 2));
    EXPECT_EQ(plainError, ENODATA);
    EXPECT_EQ(backgroundError, ENODATA);
    ::close(a);
    ::close(b);
}

TEST_F(PageSourceTest, UnreadableSourceFailsWithTheReadsError)
{
    WriteBytes(m_path, Page());
    const int fd = ::open(m_path.c_str(), O_WRONLY); // open for writing only: every read fails
    ASSERT_GE(fd, 0);
    const auto background = CBackgroundFileSource::Start(fd, 1000);
    ASSERT_TRUE(background);
    int error = 0;
    EXPECT_EQ(ReadThrough(*background, 1000, 0, error), "");
    EXPECT_EQ(error, EBADF);
    ::close(fd);
}

} // namespace
} // namespace bf::test
