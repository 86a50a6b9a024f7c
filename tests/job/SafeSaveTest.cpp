// SPDX-License-Identifier: MIT
// Every file the window saves is replaced in one step: when the replacement cannot be made, the
// file on disk keeps every byte it had.
#include "job/FolderHistory.h"
#include "job/SettingsFile.h"
#include "job/TagListFiles.h"
#include "tests/common/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>

namespace bf::test {
namespace {

struct Writer
{
    const char* name;                              // the file it replaces, in the settings folder
    std::function<bool(const std::string&)> write; // given that file's path
};

const Writer kWriters[] = {
    {"Folder.txt",
     [](const std::string& path) {
         return WriteFolderHistory(path, "/new", {"/old", "/b"});
     }},
    {"Brackenfold.ini", [](const std::string& path) { return WriteSettingsFile(path, AppSettings{}); }},
    {"Brackenfold.ini", [](const std::string& path) { return RewriteWindowSize(path, 900, 700); }},
    {"FCrTags_0.txt",
     [](const std::string&) {
         return SaveTagLists(0, {"DIV\n", "P\n", "BR\n"});
     }},
};

// Old content that no writer would produce: a lone CR, LF line ends, no end on the last line.
constexpr const char* kOldContent = "WIDTH=1\nOLD\rLINE\n/old";

TEST(SafeSaveTest, FailedReplacementLeavesTheOldFileByteForByte)
{
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        const ScopedTempDir home(true);
        const std::string path = home / w.name;
        WriteBytes(path, kOldContent);
        // A folder under the temporary name can be neither removed nor written into.
        const std::string temp = home / (std::string("~") + w.name);
        ASSERT_EQ(::mkdir(temp.c_str(), 0755), 0);
        WriteBytes(temp + "/keep", "x");

        EXPECT_FALSE(w.write(path));
        EXPECT_EQ(ReadBytes(path), kOldContent);
        EXPECT_EQ(ReadBytes(temp + "/keep"), "x"); // what this call did not make stays as it was
    }
}

TEST(SafeSaveTest, AFolderInTheFilesPlaceIsLeftAlone)
{
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        const ScopedTempDir home(true);
        const std::string path = home / w.name;
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        WriteBytes(path + "/keep", "x");

        EXPECT_FALSE(w.write(path));
        EXPECT_EQ(ReadBytes(path + "/keep"), "x");
        EXPECT_FALSE(Exists(home / (std::string("~") + w.name)));
    }
}

} // namespace
} // namespace bf::test
