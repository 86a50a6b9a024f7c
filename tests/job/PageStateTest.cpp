// SPDX-License-Identifier: MIT
#include "job/PageState.h"

#include "tests/common/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace bf::test {
namespace {

/// Long enough for the file system's clock to move on between two writes.
void Tick()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Each case takes the state of a fresh page, makes one change and compares the state taken
// afterwards. The first two cases guard the other side: reading a page must not count as a change.
TEST(PageStateTest, TellsEveryChangeOfThePageSinceItWasTaken)
{
    const ScopedTempDir dir;
    const std::string page = dir / "page.html", other = dir / "other.html";
    struct Case
    {
        const char* what;
        std::function<void()> change;
        bool same;
    } cases[] = {
        {"left alone", [] {}, true},
        {"read through", [&] { (void)ReadBytes(page); }, true},
        {"rewritten in place, same size", [&] { WriteBytes(page, "<p>new</p>"); }, false},
        {"touched", [&] { ASSERT_EQ(::utimensat(AT_FDCWD, page.c_str(), nullptr, 0), 0); }, false},
        {"mode changed", [&] { ASSERT_EQ(::chmod(page.c_str(), 0600), 0); }, false},
        {"replaced by a file moved onto its name",
         [&] {
             // The new file has the old content and size but is a different file under the same
             // name.
             WriteBytes(other, "<p>old</p>");
             ASSERT_EQ(std::rename(other.c_str(), page.c_str()), 0);
         },
         false},
        {"rewritten, then dated back to its old times",
         [&] {
             struct stat old;
             ASSERT_EQ(::stat(page.c_str(), &old), 0);
             WriteBytes(page, "<p>new</p>");
             // Only the access and modification times can be put back. The change time moves on
             // with this very call, so a state that went by size and modification time alone would
             // miss this case.
             const timespec times[2] = {old.st_atim, old.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, page.c_str(), times, 0), 0);
         },
         false},
        {"removed", [&] { ASSERT_EQ(std::remove(page.c_str()), 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(page, "<p>old</p>");
        // An earlier case leaves the mode at 0600, and a new file's mode depends on the umask, so
        // each case sets it anew.
        ASSERT_EQ(::chmod(page.c_str(), 0644), 0);
        const std::optional<PageState> taken = PageStateOf(page);
        ASSERT_TRUE(taken.has_value());
        // Without the pause a rewrite of the same size could get the same time stamps, and the
        // case would fail now and then.
        Tick();
        c.change();
        const std::optional<PageState> now = PageStateOf(page);
        // A page that no longer has a state counts as changed, which is what the removal case
        // expects.
        EXPECT_EQ(now.has_value() && *now == *taken, c.same);
    }
}

TEST(PageStateTest, FollowsALinkAndHasNoneForAMissingFile)
{
    const ScopedTempDir dir;
    WriteBytes(dir / "target.html", "<p>x</p>");
    ASSERT_EQ(::symlink((dir / "target.html").c_str(), (dir / "link.html").c_str()), 0);
    const std::optional<PageState> target = PageStateOf(dir / "target.html");
    const std::optional<PageState> link = PageStateOf(dir / "link.html");
    ASSERT_TRUE(target && link);
    EXPECT_EQ(*link, *target);
    // Cleared first, so the value checked below can only come from the lookup of the missing file.
    errno = 0;
    EXPECT_FALSE(PageStateOf(dir / "missing.html").has_value());
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
} // namespace bf::test
