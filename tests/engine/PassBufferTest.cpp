// SPDX-License-Identifier: MIT
#include "engine/CHtmlFormatter.h"
#include "engine/CPageSource.h"
#include "engine/CPassBuffer.h"
#include "engine/CResultSink.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/engine/FormatCheck.h"
#include "tests/engine/LargeAllocations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bf::test {
namespace {

/// A page of about `bytes` bytes, of blocks and text the pass rewrites throughout.
std::string PageOf(std::size_t bytes)
{
    std::string page;
    while (page.size() < bytes)
        page += "<div>\n  <p>some   words of text</p>\n    <table><tr><td>x</td></tr></table>\n</div>\n";
    return page;
}

/// Runs `work` on a thread of its own, which ends before this returns.
void OnAThreadOfItsOwn(const std::function<void()>& work)
{
    std::thread thread(work);
    thread.join();
}

class PassBufferTest : public testing::Test
{
protected:
    struct Page
    {
        const char* name;
        std::string path;
        std::string bytes;
    };

    PassBufferTest()
    {
        // A page within one buffer, one of several buffers and blocks, and one large enough to be
        // read and written on threads of their own.
        for (const auto& [name, bytes] :
             {std::pair{"small page", std::size_t{2000}}, std::pair{"page of several buffers", std::size_t{700 * 1024}},
              std::pair{"page read and written in the background", std::size_t{3 << 20}}}) {
            m_pages.push_back({name, m_dir / (std::string(name) + ".html"), PageOf(bytes)});
            WriteBytes(m_pages.back().path, m_pages.back().bytes);
        }
    }

    ScopedTempDir m_dir;
    const std::string m_result = m_dir / "~clean_page.html";
    const CHtmlFormatter m_formatter = ExampleFormatter();
    std::vector<Page> m_pages;
};

TEST_F(PassBufferTest, PageAfterPageOnAThreadMakesNoLargeAllocation)
{
    std::string result; // the caller's string keeps its room from page to page
    const struct Way
    {
        const char* name;
        std::function<bool(const Page&)> clean;
    } ways[] = {
        {"file to file",
         [&](const Page& page) {
             std::int64_t before = 0, after = 0;
             return m_formatter.Reformat(page.path.c_str(), m_result.c_str(), &before, &after, CleanOptions{});
         }},
        {"bytes to a string", [&](const Page& page) { return m_formatter.FormatBytes(page.bytes, result, {}); }},
        {"file through a sink of blocks",
         [&](const Page& page) {
             const int fd = ::open(page.path.c_str(), O_RDONLY | O_CLOEXEC);
             CFileSource source(fd);
             CCallbackSink sink([](std::string_view) { return true; });
             const bool ok =
                 m_formatter.ReformatStream(source, static_cast<std::int64_t>(page.bytes.size()), sink, CleanOptions{});
             ::close(fd);
             return ok;
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        OnAThreadOfItsOwn([&] {
            for (const Page& page : m_pages)
                ASSERT_TRUE(way.clean(page)) << page.name;
            const std::size_t afterTheFirst = LargeAllocations();
            for (int round = 0; round < 3; ++round)
                for (const Page& page : m_pages) {
                    ASSERT_TRUE(way.clean(page)) << page.name;
                    EXPECT_EQ(LargeAllocations(), afterTheFirst) << page.name << ", round " << round;
                }
        });
    }
}

TEST_F(PassBufferTest, AThreadKeepsAtMostWhatOnePassHolds)
{
    OnAThreadOfItsOwn([&] {
        const std::size_t live = CPassBuffer::Live();
        std::int64_t before = 0, after = 0;
        ASSERT_TRUE(m_formatter.Reformat(m_pages.back().path.c_str(), m_result.c_str(), &before, &after, {}));
        EXPECT_GT(CPassBuffer::KeptByThisThread(), 0u);
        EXPECT_LE(CPassBuffer::KeptByThisThread(), CPassBuffer::kMostKept);

        // More buffers at once than a pass holds: the ones past what a thread keeps are freed.
        std::vector<CPassBuffer> held;
        for (std::size_t i = 0; i < CPassBuffer::kMostKept + 3; ++i)
            held.emplace_back(CResultSink::kBlockBytes);
        held.emplace_back(CPassBuffer::kBytes + 1); // larger than a kept one: never kept
        EXPECT_EQ(CPassBuffer::KeptByThisThread(), 0u);
        held.clear();
        EXPECT_EQ(CPassBuffer::KeptByThisThread(), CPassBuffer::kMostKept);
        EXPECT_EQ(CPassBuffer::Live(), live + CPassBuffer::kMostKept);
    });
}

// The pass reads and writes them with wide loads and stores.
TEST(PassBufferAlignmentTest, EveryBufferStartsOnACacheLine)
{
    for (const std::size_t bytes : {std::size_t{1}, CPageSource::kBufferBytes, CPassBuffer::kBytes,
                                    CPassBuffer::kBytes + 1, 3 * CPassBuffer::kBytes}) {
        std::vector<CPassBuffer> held; // several at once: none is the one let go just before
        for (int i = 0; i < 3; ++i) {
            held.emplace_back(bytes);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(held.back().Bytes()) % kCacheLineBytes, 0u) << bytes;
        }
    }
}

TEST_F(PassBufferTest, AThreadThatEndsLeavesNoBufferBehind)
{
    const struct Case
    {
        const char* name;
        std::function<void()> work;
    } cases[] = {
        {"cleans pages",
         [&] {
             for (const Page& page : m_pages) {
                 std::int64_t before = 0, after = 0;
                 EXPECT_TRUE(m_formatter.Reformat(page.path.c_str(), m_result.c_str(), &before, &after, {}));
             }
         }},
        // Made before the kept buffers, the object ends after them, as the thread ends.
        {"lets a buffer go once its kept ones are gone",
         [] {
             thread_local std::optional<CPassBuffer> late;
             late.emplace(CPageSource::kBufferBytes);
             const CPassBuffer kept(CPageSource::kBufferBytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t live = CPassBuffer::Live();
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back(c.work);
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(CPassBuffer::Live(), live);
    }
}

} // namespace
} // namespace bf::test
