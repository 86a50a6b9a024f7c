// SPDX-License-Identifier: MIT
#include "support/Files.h"
#include "support/Paths.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/support/SupportTestHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace bf {
namespace {

using test::ScopedEnv;
using test::ScopedTempDir;

// Checks path lookups whose answers depend on the real file system, the loaded modules and the
// environment. The fixture builds a small tree, and the tables give paths below it. Output strings
// start as `junk`, so a failing call has to empty them and not just leave them alone. The module
// tests use the running program and the C library as modules known to be loaded, then let
// BRACKENFOLD_HOME take the place of the program's folder.
class GetLongPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Folders are made before what goes into them.
        test::MakeFolder(m_dir / "sub");
        test::MakeFolder(m_dir / "sub/ノート");
        test::WriteBytes(m_dir / "sub/ノート/file.html", "x");
        // Link targets are relative to the link's own folder: `sub/nowhere` does not exist, while
        // `ノート` leads to the folder beside the link.
        test::MakeSymlink("nowhere", m_dir / "sub/dangling");
        test::MakeSymlink("ノート", m_dir / "sub/link");
    }

    ScopedTempDir m_dir;
};

struct LongPathCase
{
    const char* name;
    std::string path; // below the temporary folder
    bool ok;
    std::string want; // below the temporary folder
};

TEST_F(GetLongPathTest, GivesTheNormalisedPathWhenEveryComponentExists)
{
    // The last component only has to exist itself, so a dangling link passes; components before it
    // must lead to a folder, so `sub/dangling/x` and `file.html/x` fail.
    const LongPathCase cases[] = {
        {"file", "sub/ノート/file.html", true, "sub/ノート/file.html"},
        {"folder with a trailing separator", "sub/ノート/", true, "sub/ノート"},
        {"separator runs", "sub//ノート///file.html", true, "sub/ノート/file.html"},
        {"link to a folder is not resolved", "sub/link/file.html", true, "sub/link/file.html"},
        {"dangling link itself exists", "sub/dangling", true, "sub/dangling"},
        {"missing file", "sub/ノート/missing.html", false, ""},
        {"missing folder in the middle", "sub/nope/file.html", false, ""},
        {"file used as a folder", "sub/ノート/file.html/x", false, ""},
        {"below a dangling link", "sub/dangling/x", false, ""},
    };
    for (const LongPathCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string longPath = "junk";
        EXPECT_EQ(GetLongPath(m_dir / c.path, longPath), c.ok);
        // The wanted path is normalised too, so a run of separators in the temporary folder's own
        // path cannot fail the test.
        EXPECT_EQ(longPath, c.ok ? NormalizedPath(m_dir / c.want) : "");
    }
}

TEST_F(GetLongPathTest, RefusesEmptyAndOverlongPaths)
{
    std::string deep = m_dir.Path();
    // The path grows past PATH_MAX, while each single name in it stays short.
    while (deep.size() < PATH_MAX + 10)
        deep += "/sub";
    // NAME_MAX + 1 is one byte more than a name may have; it is tried as the last component and as
    // a folder in the middle.
    const std::string paths[] = {
        "", " \"\" ", deep, m_dir / std::string(NAME_MAX + 1, 'a'), m_dir / (std::string(NAME_MAX + 1, 'a') + "/sub"),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path.substr(0, 80));
        std::string longPath = "junk";
        EXPECT_FALSE(GetLongPath(path, longPath));
        EXPECT_EQ(longPath, "");
    }
}

TEST(ModulePathTest, EmptyNameGivesTheRunningProgram)
{
    std::string path = "junk", folder = "junk";
    ASSERT_TRUE(GetModulePath("", path));
    EXPECT_EQ(path.front(), '/');
    // This is the file name of the test program itself, so renaming the program means changing it
    // here.
    EXPECT_EQ(FileNameOf(path), "bf_support_tests");
    EXPECT_TRUE(FileExists(path));
    ASSERT_TRUE(GetModuleFolder("", folder));
    EXPECT_EQ(folder, FolderOf(path));
}

TEST(ModulePathTest, FindsALoadedSharedObjectByFileNameOrFullPath)
{
    std::string path;
    // glibc's file name on Linux, found by bare name first; the full path this gives is then
    // passed back in and must lead to the same module.
    ASSERT_TRUE(GetModulePath("libc.so.6", path));
    EXPECT_EQ(FileNameOf(path), "libc.so.6");
    EXPECT_TRUE(FileExists(path));

    std::string again;
    ASSERT_TRUE(GetModulePath(path, again));
    EXPECT_EQ(again, path);
    EXPECT_EQ(ModuleFolderOf("libc.so.6"), FolderOf(path));
}

TEST(ModulePathTest, UnknownModuleFails)
{
    std::string path = "junk", folder = "junk";
    EXPECT_FALSE(GetModulePath("libno-such-module.so.9", path));
    EXPECT_EQ(path, "");
    EXPECT_FALSE(GetModuleFolder("libno-such-module.so.9", folder));
    EXPECT_EQ(folder, "");
    // This form has no bool to return, so the empty string is its only sign of failure.
    EXPECT_EQ(ModuleFolderOf("libno-such-module.so.9"), "");
}

TEST(ModulePathTest, ModuleFolderOfPrefersBrackenfoldHome)
{
    std::string programFolder;
    ASSERT_TRUE(GetModuleFolder("", programFolder));
    struct Case
    {
        const char* name;
        // No value means that the variable is unset, which differs from set but empty; both fall
        // back to the program's folder.
        std::optional<std::string> home;
        std::string want;
    };
    const Case cases[] = {
        {"unset", std::nullopt, programFolder},
        {"empty", "", programFolder},
        {"quotes and blanks belong to the folder", " \"/srv\" ", " \"/srv\" "},
        {"a folder", "/srv/bf home", "/srv/bf home"},
        {"trailing separator dropped", "/srv/bf//", "/srv/bf"},
        {"normalised", "/srv//ノート", "/srv/ノート"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run in one process with different homes, so ModuleFolderOf must not hold on to
        // its first answer.
        ScopedEnv home("BRACKENFOLD_HOME", c.home);
        EXPECT_EQ(ModuleFolderOf(""), c.want);
        // The environment never stands in for a named module.
        EXPECT_EQ(ModuleFolderOf("libno-such-module.so.9"), "");
    }
}

TEST(ModulePathTest, ModuleFolderOfFollowsTheTemporaryHomeOfATest)
{
    // With `true` the temporary folder also becomes the home that ModuleFolderOf("") answers with.
    ScopedTempDir home(true);
    EXPECT_EQ(ModuleFolderOf(""), NormalizedPath(home.Path()));
    EXPECT_EQ(JoinPath(ModuleFolderOf(""), "Folder.txt"), NormalizedPath(home / "Folder.txt"));
}

} // namespace
} // namespace bf
