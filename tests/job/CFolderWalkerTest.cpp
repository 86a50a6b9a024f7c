// SPDX-License-Identifier: MIT
#include "job/CFolderWalker.h"

#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bf {
namespace {

using test::ScopedTempDir;
using test::WriteBytes;

// Checks CFolderWalker on small folder trees built for each test. CRecorder overrides every
// variant of the enter, leave and file handlers and notes the calls; the tests then compare its
// events with the expected ones as a set, because a folder listing has no fixed order.
// ExpectDepthFirst checks the nesting that such a set cannot show. Other tests cover names,
// patterns, root forms, links, folders that cannot be listed, and handlers that stop the walk or
// let it go on.
void MakeFolder(const std::string& path)
{
    // A failed ASSERT leaves only this helper. The calling test is marked as failed but runs on.
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
}

// The target is stored as given and need not exist; a relative one is resolved from the folder
// that holds the link.
void MakeLink(const std::string& target, const std::string& link)
{
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
}

/// One raised event: its kind and relative path, as every variant saw it.
struct Seen
{
    std::string kind; // "enter", "leave", "file"
    std::string rel;
    bool operator==(const Seen&) const = default;
    // Gives the order std::multiset needs: first by kind, then by path. It says nothing about the
    // order of the walk.
    bool operator<(const Seen& other) const { return std::tie(kind, rel) < std::tie(other.kind, other.rel); }
};

/// Records every handler call; `stopAt` makes the handlers of one event answer false.
class CRecorder : public CFolderWalker
{
public:
    // Filled by the third variant alone, so an event has one entry here and three in `calls`.
    std::vector<Seen> events;
    std::vector<std::string> calls; // "<kind>:<variant>" in call order
    // Runs parallel to `events`: the entry at the same index is the full path of that event.
    std::vector<std::string> fulls;
    std::vector<int> users;
    // While this is empty no handler stops the walk, since no event in these tests has an empty
    // relative path.
    std::string stopAtRel;
    int stopVariant = 0; // the variant that answers false at stopAtRel

    // The overloads differ in the paths they carry: the full path, the name with the relative
    // path, or all three. Each passes its event kind to the matching helper below.
    bool OnFolderEnter(const std::string& full, const FileStatus& status, int user) override
    {
        return One("enter", full, status, user);
    }
    bool OnFolderEnter(const std::string& name, const std::string& rel, const FileStatus& status, int user) override
    {
        return Two("enter", name, rel, status, user);
    }
    bool OnFolderEnter(const std::string& full, const std::string& name, const std::string& rel,
                       const FileStatus& status, int user) override
    {
        return Three("enter", full, name, rel, status, user);
    }
    bool OnFolderLeave(const std::string& full, const FileStatus& status, int user) override
    {
        return One("leave", full, status, user);
    }
    bool OnFolderLeave(const std::string& name, const std::string& rel, const FileStatus& status, int user) override
    {
        return Two("leave", name, rel, status, user);
    }
    bool OnFolderLeave(const std::string& full, const std::string& name, const std::string& rel,
                       const FileStatus& status, int user) override
    {
        return Three("leave", full, name, rel, status, user);
    }
    bool OnFile(const std::string& full, const FileStatus& status, int user) override
    {
        return One("file", full, status, user);
    }
    bool OnFile(const std::string& name, const std::string& rel, const FileStatus& status, int user) override
    {
        return Two("file", name, rel, status, user);
    }
    bool OnFile(const std::string& full, const std::string& name, const std::string& rel, const FileStatus& status,
                int user) override
    {
        return Three("file", full, name, rel, status, user);
    }

    // Drops the order but keeps duplicates, so an event raised twice does not equal one raised
    // once.
    std::multiset<Seen> EventSet() const { return {events.begin(), events.end()}; }

private:
    bool One(const std::string& kind, const std::string& full, const FileStatus& status, int user)
    {
        calls.push_back(kind + ":1");
        // Kept for the third variant, which must receive the same full path for the same event.
        m_full = full;
        EXPECT_EQ(status.m_strFullName, full);
        users.push_back(user);
        // This variant gets no relative path, so the stop is matched on the end of the full path.
        // The slash in front makes it match whole names: "sub" does not match a folder called
        // "mysub".
        return !(stopVariant == 1 && !stopAtRel.empty() && full.ends_with("/" + stopAtRel));
    }
    bool Two(const std::string& kind, const std::string& name, const std::string& rel, const FileStatus&, int user)
    {
        calls.push_back(kind + ":2");
        // The name must be the last part of the relative path: "sub/b.htm" gives "b.htm", while
        // "a.htm" has no slash and is taken whole from position 0.
        EXPECT_EQ(name, rel.substr(rel.rfind('/') == std::string::npos ? 0 : rel.rfind('/') + 1));
        users.push_back(user);
        m_rel = rel;
        return !(stopVariant == 2 && rel == stopAtRel);
    }
    bool Three(const std::string& kind, const std::string& full, const std::string& name, const std::string& rel,
               const FileStatus&, int user)
    {
        calls.push_back(kind + ":3");
        // Relies on the first two variants having run just before for this event; called in
        // another order, the saved paths would belong to an earlier event.
        EXPECT_EQ(full, m_full);
        EXPECT_EQ(rel, m_rel);
        EXPECT_TRUE(full.ends_with("/" + name)) << full;
        users.push_back(user);
        // Recorded before the answer is given, so an event that stops the walk is still the last
        // one in the list.
        events.push_back({kind, rel});
        fulls.push_back(full);
        return !(stopVariant == 3 && rel == stopAtRel);
    }
    std::string m_full;
    std::string m_rel;
};

/// root: a.htm, sub/{b.htm, deeper/c.htm}, empty/, z.txt
void MakeTree(const ScopedTempDir& dir)
{
    // The files hold 1, 2, 3 and 0 bytes, which lets a test recognise a file by its size.
    WriteBytes(dir / "a.htm", "a");
    MakeFolder(dir / "sub");
    WriteBytes(dir / "sub/b.htm", "bb");
    MakeFolder(dir / "sub/deeper");
    WriteBytes(dir / "sub/deeper/c.htm", "ccc");
    MakeFolder(dir / "empty");
    WriteBytes(dir / "z.txt", "");
}

/// Every folder's events lie between its enter and leave, and only its own subtree's do.
void ExpectDepthFirst(const std::vector<Seen>& events)
{
    // A stack of the folders entered and not yet left, innermost last.
    std::vector<std::string> open;
    for (const Seen& e : events) {
        // A leave event is exempt because it carries the path of the open folder itself, which
        // does not start with that path and a slash.
        if (!open.empty() && e.kind != "leave") {
            // With "sub" open, "sub/b.htm" fits, while "z.txt" would mean that the walk left the
            // folder without saying so.
            EXPECT_TRUE(e.rel.starts_with(open.back() + "/")) << e.rel << " inside " << open.back();
        }
        if (e.kind == "enter") {
            open.push_back(e.rel);
        } else if (e.kind == "leave") {
            // Must be a fatal check: calling back() on an empty vector is undefined.
            ASSERT_FALSE(open.empty());
            EXPECT_EQ(open.back(), e.rel);
            open.pop_back();
        }
    }
    // Every enter needs its leave, so this helper suits walks that ran to their end and not walks
    // that were stopped.
    EXPECT_TRUE(open.empty());
}

TEST(CFolderWalkerTest, RecursiveWalkIsDepthFirstWithRelativePaths)
{
    ScopedTempDir dir;
    MakeTree(dir);
    CRecorder walker;
    // The 7 is an arbitrary user value that has to reach every handler unchanged.
    ASSERT_TRUE(walker.Walk(dir.Path(), "*.*", true, 7));

    // The root raises no event of its own, and the relative paths start below it.
    const std::multiset<Seen> expected{
        {"file", "a.htm"},
        {"enter", "sub"},
        {"file", "sub/b.htm"},
        {"enter", "sub/deeper"},
        {"file", "sub/deeper/c.htm"},
        {"leave", "sub/deeper"},
        {"leave", "sub"},
        {"enter", "empty"},
        {"leave", "empty"},
        {"file", "z.txt"},
    };
    EXPECT_EQ(walker.EventSet(), expected);
    ExpectDepthFirst(walker.events);
    for (std::size_t i = 0; i < walker.events.size(); ++i)
        EXPECT_EQ(walker.fulls[i], dir / walker.events[i].rel);
    // all_of is also true for an empty list, but the event comparison above already proved that
    // handlers ran.
    EXPECT_TRUE(std::all_of(walker.users.begin(), walker.users.end(), [](int u) { return u == 7; }));
}

TEST(CFolderWalkerTest, NamesKeepTheirQuotesAndBlanks)
{
    ScopedTempDir dir;
    MakeFolder(dir / "d\"1");
    WriteBytes(dir / "d\"1/q\"y.htm", "");
    MakeFolder(dir / " d ");
    WriteBytes(dir / " d / lead.htm", "");
    // Blanks, a tab, a line end and a lone quote are all legal in a name here. Trimming or
    // unquoting would change these names or leave nothing of them.
    for (const char* name : {"trail.htm ", "nl.htm\n", "\ttab.htm", "\"", " "})
        WriteBytes(dir / name, "");
    CRecorder walker;
    ASSERT_TRUE(walker.Walk(dir.Path(), "*.*", true, 0));
    const std::multiset<Seen> expected{
        {"enter", "d\"1"},
        {"file", "d\"1/q\"y.htm"},
        {"leave", "d\"1"},
        {"enter", " d "},
        {"file", " d / lead.htm"},
        {"leave", " d "},
        {"file", "trail.htm "},
        {"file", "nl.htm\n"},
        {"file", "\ttab.htm"},
        {"file", "\""},
        {"file", " "},
    };
    EXPECT_EQ(walker.EventSet(), expected);
    for (std::size_t i = 0; i < walker.events.size(); ++i)
        EXPECT_EQ(walker.fulls[i], dir / walker.events[i].rel);

    // A new recorder, since the lists of the first one are never cleared. A trimmed root would
    // name a folder that does not exist.
    CRecorder inside;
    ASSERT_TRUE(inside.Walk(dir / " d ", "*.*", true, 0)) << "a root with blanks at either end";
    EXPECT_EQ(inside.EventSet(), (std::multiset<Seen>{{"file", " lead.htm"}}));
}

TEST(CFolderWalkerTest, VariantsRunOneTwoThreeForEveryEvent)
{
    ScopedTempDir dir;
    MakeTree(dir);
    CRecorder walker;
    ASSERT_TRUE(walker.Walk(dir.Path(), "*.*", true, 0));
    // Fatal, because the loop below indexes by it: event i owns calls[3 * i] to calls[3 * i + 2],
    // so event 1 owns entries 3 to 5.
    ASSERT_EQ(walker.calls.size(), 3 * walker.events.size());
    for (std::size_t i = 0; i < walker.events.size(); ++i)
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ(walker.calls[3 * i + v], walker.events[i].kind + ":" + std::to_string(v + 1));
}

TEST(CFolderWalkerTest, FileStatusCarriesSizeAndFolderBit)
{
    ScopedTempDir dir;
    MakeTree(dir);
    // Overrides only the variant with name and relative path. The walk can succeed only if the
    // handlers left alone answer true.
    struct CSizes : CFolderWalker
    {
        std::vector<std::pair<std::string, FileStatus>> seen;
        bool OnFile(const std::string&, const std::string& rel, const FileStatus& s, int) override
        {
            seen.emplace_back(rel, s);
            return true;
        }
        bool OnFolderEnter(const std::string&, const std::string& rel, const FileStatus& s, int) override
        {
            seen.emplace_back(rel, s);
            return true;
        }
    } walker;
    ASSERT_TRUE(walker.Walk(dir.Path(), "*.*", true, 0));
    for (const auto& [rel, status] : walker.seen) {
        const bool folder = rel == "sub" || rel == "sub/deeper" || rel == "empty";
        // Tests the single folder bit, as other attribute bits may be set beside it.
        EXPECT_EQ((status.m_attribute & kAttributeFolder) != 0, folder) << rel;
        if (rel == "sub/deeper/c.htm") {
            EXPECT_EQ(status.m_size, 3u);
        }
    }
}

TEST(CFolderWalkerTest, RecurseOffStillRaisesFolderEvents)
{
    ScopedTempDir dir;
    MakeTree(dir);
    CRecorder walker;
    ASSERT_TRUE(walker.Walk(dir.Path(), "*.*", false, 0));
    // Without recursion a folder still gets its enter and leave, but nothing is reported between
    // them.
    const std::multiset<Seen> expected{{"file", "a.htm"},  {"enter", "sub"},   {"leave", "sub"},
                                       {"enter", "empty"}, {"leave", "empty"}, {"file", "z.txt"}};
    EXPECT_EQ(walker.EventSet(), expected);
    ExpectDepthFirst(walker.events);
}

TEST(CFolderWalkerTest, PatternSelectsNames)
{
    ScopedTempDir dir;
    MakeTree(dir);
    // A name without a dot, which "*.*" must select all the same.
    WriteBytes(dir / "noext", "");
    struct Case
    {
        const char* pattern;
        std::multiset<Seen> expected;
    };
    // The pattern applies to folders too: "*.htm" leaves out "sub" and "empty" along with the
    // other files.
    const Case cases[] = {
        {"*.*",
         {{"file", "a.htm"},
          {"enter", "sub"},
          {"leave", "sub"},
          {"enter", "empty"},
          {"leave", "empty"},
          {"file", "z.txt"},
          {"file", "noext"}}},
        {"*.htm", {{"file", "a.htm"}}},
    };
    for (const Case& c : cases) {
        CRecorder walker;
        EXPECT_TRUE(walker.Walk(dir.Path(), c.pattern, false, 0));
        EXPECT_EQ(walker.EventSet(), c.expected) << c.pattern;
    }
}

TEST(CFolderWalkerTest, RootForms)
{
    ScopedTempDir dir;
    MakeTree(dir);
    struct Case
    {
        std::string root;
        // A root that cannot be walked must answer false and raise no event. A file as root is
        // reported alone, under its own name.
        bool ok;
        std::multiset<Seen> expected;
    };
    const Case cases[] = {
        {dir / "missing", false, {}},
        {"", false, {}},
        {dir / "a.htm", true, {{"file", "a.htm"}}},
        {dir.Path() + "//sub//deeper/", true, {{"file", "c.htm"}}}, // a run, a trailing separator
        {"\"" + (dir / "sub/deeper") + "\"", false, {}},            // the quotes belong to the name
    };
    for (const Case& c : cases) {
        CRecorder walker;
        EXPECT_EQ(walker.Walk(c.root, "*.*", true, 0), c.ok) << c.root;
        EXPECT_EQ(walker.EventSet(), c.expected) << c.root;
    }
}

TEST(CFolderWalkerTest, RootFileEventHasItsPathAndName)
{
    ScopedTempDir dir;
    WriteBytes(dir / "page.html", "12345");
    CRecorder walker;
    ASSERT_TRUE(walker.Walk(dir / "page.html", "*.*", false, 0));
    // Fatal, so that the access to the first entry below is within range.
    ASSERT_EQ(walker.fulls.size(), 1u);
    EXPECT_EQ(walker.fulls[0], dir / "page.html");
}

TEST(CFolderWalkerTest, UnreadableFolderFailsTheWalkAfterEarlierEvents)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    ScopedTempDir dir;
    WriteBytes(dir / "top.htm", "");
    MakeFolder(dir / "locked");
    WriteBytes(dir / "locked/x.htm", "");
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0), 0);
    CRecorder walker;
    // The answer is stored and the folder unlocked before any check, so that an early return
    // cannot leave behind a folder the cleanup is unable to empty.
    const bool ok = walker.Walk(dir.Path(), "*.*", true, 0);
    ::chmod((dir / "locked").c_str(), 0755);
    EXPECT_FALSE(ok);
    // Whatever came before the folder in the listing stays reported; the walk ends at its enter.
    ASSERT_FALSE(walker.events.empty());
    // The enter event comes before the attempt to list the folder, so it is reported although no
    // leave follows.
    EXPECT_EQ(walker.events.back(), (Seen{"enter", "locked"}));
    // Whether top.htm was seen depends on the order of the listing, so it is allowed but not
    // required.
    for (const Seen& e : walker.events)
        EXPECT_TRUE(e == (Seen{"enter", "locked"}) || e == (Seen{"file", "top.htm"})) << e.rel;
}

/// A walk that goes on past the folders it cannot list, noting them.
class CGoingOn : public CFolderWalker
{
public:
    using CFolderWalker::OnFile;
    bool OnFile(const std::string&, const std::string&, const std::string& rel, const FileStatus&, int) override
    {
        files.push_back(rel);
        return true;
    }
    // Answering true lets the walk go on with the next entry. The error is noted as it comes, and
    // the check below expects the errno value EACCES.
    bool OnListingFailed(const std::string& full, int error) override
    {
        failed.emplace_back(full, error);
        return true;
    }

    std::vector<std::string> files;
    std::vector<std::pair<std::string, int>> failed;
};

/// Walks the folder `context` names; 0 when the walk went past its "locked" folder as it should,
/// else the sum of 1 (the walk failed), 2 (the files are wrong) and 4 (the failure is wrong).
int WalkPastTheLockedFolder(void* context)
{
    // The untyped parameter lets the same function be called directly or handed to RunAsUser, so
    // its findings travel in the returned number.
    const std::string& root = *static_cast<const std::string*>(context);
    CGoingOn walker;
    const bool ok = walker.Walk(root, "*", true, 0);
    // Sorted because "z" may be listed before "a"; only the set of files matters.
    std::sort(walker.files.begin(), walker.files.end());
    const bool filesRight = walker.files == std::vector<std::string>{"a/x.htm", "z/y.htm"};
    const bool failureRight = walker.failed == std::vector<std::pair<std::string, int>>{{root + "/locked", EACCES}};
    // Each failed check has its own bit: wrong files together with a wrong failure give 2 + 4 = 6,
    // so the number alone tells what went wrong.
    return (ok ? 0 : 1) | (filesRight ? 0 : 2) | (failureRight ? 0 : 4);
}

TEST(CFolderWalkerTest, AHandlerMayLetTheWalkGoOnPastAFolderItCannotList)
{
    ScopedTempDir dir;
    // Lets a user other than the owner list the root, which the walk as another user needs.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    for (const char* folder : {"a", "locked", "z"})
        MakeFolder(dir / folder);
    for (const char* file : {"a/x.htm", "locked/hidden.htm", "z/y.htm"})
        WriteBytes(dir / file, "");
    std::string root = dir.Path();
    // Outside the range 0 to 7 that the walk function returns, so it cannot be taken for a result.
    int status = -1;
    if (::geteuid() == 0) {
        // The superuser lists every folder: an ordinary user walks instead.
        ASSERT_EQ(::chmod((dir / "locked").c_str(), 0700), 0);
        // Mode 0700 admits only the owner, here the superuser, so the other user is refused at
        // "locked" but still reads "a" and "z".
        status = test::RunAsUser(test::Nobody(), WalkPastTheLockedFolder, &root);
    } else {
        // Mode 0 shuts out even the owner, so the walk can run as the current user.
        ASSERT_EQ(::chmod((dir / "locked").c_str(), 0), 0);
        status = WalkPastTheLockedFolder(&root);
        ::chmod((dir / "locked").c_str(), 0755);
    }
    EXPECT_EQ(status, 0);
}

TEST(CFolderWalkerTest, LinkedFoldersAreNeverOpened)
{
    ScopedTempDir dir;
    MakeFolder(dir / "sub");
    WriteBytes(dir / "sub/b.htm", "");
    MakeLink("..", dir / "sub/up");           // a loop back to the root
    MakeLink("b.htm", dir / "sub/alias.htm"); // a link to a file
    MakeLink("gone", dir / "sub/dangling");   // no status: left out
    CRecorder walker;
    ASSERT_TRUE(walker.Walk(dir.Path(), "*.*", true, 0));
    // Although recursion is on, the linked folder gets its enter and leave with nothing between;
    // following it would lead back to the root again and again. The dangling link is left out
    // without failing the walk.
    const std::multiset<Seen> expected{{"enter", "sub"},    {"file", "sub/b.htm"}, {"enter", "sub/up"},
                                       {"leave", "sub/up"}, {"leave", "sub"},      {"file", "sub/alias.htm"}};
    EXPECT_EQ(walker.EventSet(), expected);
    ExpectDepthFirst(walker.events);
}

TEST(CFolderWalkerTest, RootThatIsALinkToAFolderIsWalked)
{
    ScopedTempDir dir;
    MakeTree(dir);
    MakeLink(dir / "sub", dir / "link");
    CRecorder walker;
    // A link is followed when it is the root itself, unlike one met during the walk.
    ASSERT_TRUE(walker.Walk(dir / "link", "*.*", false, 0));
    // The paths start below the link, so they contain neither "link" nor "sub".
    const std::multiset<Seen> expected{{"file", "b.htm"}, {"enter", "deeper"}, {"leave", "deeper"}};
    EXPECT_EQ(walker.EventSet(), expected);
}

TEST(CFolderWalkerTest, AFalseAnswerStopsTheWalkAfterAllVariants)
{
    ScopedTempDir dir;
    MakeTree(dir);
    struct Case
    {
        std::string stopAt;
        int variant;
    };
    // The first three rows stop at the same file from each variant in turn; the last two stop at a
    // folder's enter event.
    const Case cases[] = {{"sub/b.htm", 1}, {"sub/b.htm", 2}, {"sub/b.htm", 3}, {"sub", 2}, {"sub/deeper", 3}};
    for (const Case& c : cases) {
        CRecorder walker;
        walker.stopAtRel = c.stopAt;
        walker.stopVariant = c.variant;
        EXPECT_FALSE(walker.Walk(dir.Path(), "*.*", true, 0)) << c.stopAt << " " << c.variant;
        ASSERT_FALSE(walker.events.empty());
        // The stopping event is the last one, and all three of its variants ran.
        EXPECT_EQ(walker.events.back().rel, c.stopAt);
        // Three calls for each event, the last one included: an answer of false from variant 1
        // must not keep variants 2 and 3 from running.
        EXPECT_EQ(walker.calls.size(), 3 * walker.events.size());
        // A stop at a folder's enter event ends it there: nothing below it and no leave.
        for (const Seen& e : walker.events)
            EXPECT_FALSE(e.kind == "leave" && e.rel == c.stopAt);
    }
}

} // namespace
} // namespace bf
