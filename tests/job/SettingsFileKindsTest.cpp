// SPDX-License-Identifier: MIT
// What stands in the settings folder in place of a settings file may be anything; every reader of
// the folder's files must read it as a file that cannot be read, at once.
#include "job/FolderHistory.h"
#include "job/SettingsFile.h"
#include "job/TagListFiles.h"
#include "support/TextFiles.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"
#include "tests/support/SupportTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace bf::test {
namespace {

// Pairs a settings file with a function that reads it and judges the outcome. The first test puts
// each kind of unreadable thing under the file's name and expects an empty string back; any other
// text says what was read by mistake. The size bound belongs to the reader, so the kinds are made
// to fit its own limit.
struct Reader
{
    const char* file;
    std::uint64_t bound;
    /// Empty when what it read is what a file that cannot be read gives.
    std::function<std::string(const std::string& path)> readsAsUnreadable;
};

const Reader kReaders[] = {
    {"Brackenfold.ini", kMaxSettingsFileBytes,
     [](const std::string& path) -> std::string {
         // Starts from values that differ from a new object's, so that fields left alone can be
         // told from fields set.
         AppSettings s;
         s.m_nLevel = 1;
         std::vector<std::string> extra{"stale=1"};
         ReadSettingsFile(path, s, &extra);
         // Unread means three things at once: the level stays 1, the width goes from its starting
         // value to the smallest size, and the stale extra line is cleared.
         const bool unread = s.m_nLevel == 1 && s.m_nWidth == kMinSettingsWidth && extra.empty();
         return unread ? "" : "settings were read";
     }},
    {"HtmlViewer.ini", kMaxSettingsFileBytes,
     [](const std::string& path) -> std::string {
         int lines = 0;
         // False is expected here, whereas a file that is missing altogether gives true with no
         // lines.
         const bool whole = ReadSettingsLines(path, [&lines](const SettingsLine&) { ++lines; });
         return !whole && lines == 0 ? "" : "settings lines were read";
     }},
    {"Folder.txt", kMaxSettingsFileBytes,
     [](const std::string& path) -> std::string {
         return ReadFolderHistory(path).empty() ? "" : "history entries were read";
     }},
    {"FCrTags_0.txt", kMaxTagListFileBytes,
     [](const std::string&) -> std::string {
         // The path is not used: the list is found through the settings folder, which the test has
         // set to the folder holding that path.
         const TagListTexts t = LoadTagLists(0);
         return t.m_strFCrTags.empty() ? "" : "a tag list was read";
     }},
};

TEST(SettingsFileKindsTest, ReadersTakeOnlyRegularFilesOfBoundedSize)
{
    for (const Reader& reader : kReaders) {
        for (const FileKind& kind : UnreadableFileKinds(reader.bound)) {
            SCOPED_TRACE(std::string(reader.file) + " as " + kind.name);
            ScopedTempDir home(true);
            const std::string path = home / reader.file;
            kind.make(path);
            // The verdict comes back from the child process as text, so a failure names the
            // reader, the kind and what was read.
            EXPECT_EQ(InChildProcess([&] { return reader.readsAsUnreadable(path); }), "");
        }
    }
}

TEST(SettingsFileKindsTest, ReadersFollowLinksToRegularFiles)
{
    // Only this folder is the settings folder; the files the links lead to lie outside it.
    ScopedTempDir home(true);
    ScopedTempDir elsewhere;
    WriteBytes(elsewhere / "settings", "LEVEL=2\rWIDTH=900\r");
    WriteBytes(elsewhere / "history", "/a\r/b\r");
    WriteBytes(elsewhere / "list", "P\rTD\r");
    MakeSymlink(elsewhere / "settings", home / "Brackenfold.ini");
    MakeSymlink(elsewhere / "history", home / "Folder.txt");
    MakeSymlink(elsewhere / "list", home / "FCrTags_0.txt");
    AppSettings s;
    ReadSettingsFile(home / "Brackenfold.ini", s);
    EXPECT_EQ(s.m_nLevel, 2);
    EXPECT_EQ(s.m_nWidth, 900);
    EXPECT_EQ(ReadFolderHistory(home / "Folder.txt"), (std::vector<std::string>{"/a", "/b"}));
    // The file has bare CR line ends, and loading turns them into CR LF. Saving treats a lone CR
    // differently and drops it.
    EXPECT_EQ(LoadTagLists(0).m_strFCrTags, "P\r\nTD\r\n");
}

} // namespace
} // namespace bf::test
