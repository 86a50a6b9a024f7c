// SPDX-License-Identifier: MIT
#include "support/DeferredClose.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bf::test {
namespace {

bool IsOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

/// `count` descriptors of one pipe's reading end, each its own.
std::vector<int> Descriptors(int count, int pipeEnd)
{
    std::vector<int> fds;
    for (int i = 0; i < count; ++i)
        fds.push_back(::fcntl(pipeEnd, F_DUPFD_CLOEXEC, 0));
    return fds;
}

class DeferredCloseTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(::pipe2(m_pipe, O_CLOEXEC), 0); }
    void TearDown() override
    {
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }

    int m_pipe[2] = {-1, -1};
};

TEST_F(DeferredCloseTest, ClosesEveryDescriptorByTheTimeItIsGone)
{
    struct Case
    {
        unsigned threads;
        std::size_t maxHeld;
        int descriptors;
        int callers;
    } cases[] = {
        {1, 1, 3, 1},      // fewer than a wake-up's worth: closed at the end
        {4, 16, 500, 1},   // more than may wait: the caller waits for room
        {32, 256, 2000, 8} // many callers at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.descriptors << " descriptors");
        std::vector<std::vector<int>> handed(static_cast<std::size_t>(c.callers));
        {
            CDeferredCloser closer(c.threads, c.maxHeld);
            std::vector<std::thread> callers;
            for (std::vector<int>& fds : handed) {
                fds = Descriptors(c.descriptors / c.callers, m_pipe[0]);
                callers.emplace_back([&closer, &fds] {
                    for (int fd : fds)
                        closer.Close(detail::UniqueFd(fd));
                });
            }
            for (std::thread& caller : callers)
                caller.join();
        }
        // Each number may have been given out again since, but only to this test's own descriptors.
        for (const std::vector<int>& fds : handed) {
            for (int fd : fds) {
                if (fd != m_pipe[0] && fd != m_pipe[1]) {
                    EXPECT_FALSE(IsOpen(fd)) << fd;
                }
            }
        }
    }
}

TEST_F(DeferredCloseTest, WithNoThreadClosesAtOnce)
{
    CDeferredCloser closer(0, 16);
    const int fd = ::fcntl(m_pipe[0], F_DUPFD_CLOEXEC, 0);
    ASSERT_TRUE(IsOpen(fd));
    closer.Close(detail::UniqueFd(fd));
    EXPECT_FALSE(IsOpen(fd));
    closer.Close(detail::UniqueFd()); // nothing open: nothing to do
}

TEST_F(DeferredCloseTest, TheLastCloseEndsAPipeForItsWriter)
{
    // The point of it: what the last close does (here, telling the writer no one reads any more)
    // happens once the closer has closed, and no later than when it is gone.
    const int writer = m_pipe[1];
    m_pipe[1] = -1;
    {
        CDeferredCloser closer(2, 8);
        closer.Close(detail::UniqueFd(m_pipe[0]));
        m_pipe[0] = -1;
    }
    ::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(::write(writer, "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(writer);
}

} // namespace
} // namespace bf::test
