// SPDX-License-Identifier: MIT
#include "job/FolderHistory.h"

#include "support/CodePage.h"
#include "tests/common/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace bf::test {
namespace {

using Lines = std::vector<std::string>;

/// The lines of `n` folders "/site/0", "/site/1", ...
Lines NumberedFolders(std::size_t n)
{
    // Numbering starts at 0, so 150 folders end at "/site/149" and the hundredth is "/site/99".
    Lines folders;
    for (std::size_t i = 0; i < n; ++i)
        folders.push_back("/site/" + std::to_string(i));
    return folders;
}

/// `lines`, each ended by CR LF: the form in which the program writes the history.
std::string CrLfFile(const Lines& lines)
{
    // The last line gets its ending too, and no lines give an empty string, which is what an empty
    // history file must contain.
    std::string file;
    for (const std::string& line : lines)
        file += line + "\r\n";
    return file;
}

class FolderHistoryTest : public testing::Test
{
protected:
    ScopedTempDir m_dir;
    // Must stay declared after `m_dir`, since members are initialised in declaration order and
    // this one is built from it. The fixture does not create the file; each test writes it when
    // needed.
    const std::string m_path = m_dir / std::string(kFolderHistoryFileName);
};

TEST_F(FolderHistoryTest, NamesItsFileAndTheBrowseItem)
{
    EXPECT_EQ(kFolderHistoryFileName, "Folder.txt");
    // Byte escapes pin the exact bytes, whatever encoding the compiler assumes for the source.
    EXPECT_EQ(kBrowseItemText, "\xE5\x8F\x82\xE7\x85\xA7...");
}

TEST_F(FolderHistoryTest, ReadsEveryFolderLineAsItStandsInFileOrder)
{
    // Only the line ending is cut from a folder. White space is ignored just to decide whether a
    // line is blank or is the browse item, so " \t/my site \v\f" comes back whole while the browse
    // item between blanks is skipped.
    struct Case
    {
        const char* what;
        std::string_view file;
        Lines want;
    } cases[] = {
        {"CR LF lines", "/a\r\n/b\r\n", {"/a", "/b"}},
        {"LF lines, last without end", "/a\n/b", {"/a", "/b"}},
        {"white space at both ends belongs to the folder", " \t/my site \v\f\r\n", {" \t/my site \v\f"}},
        {"quotes belong to the folder", "\"/q\"s\"\n", {"\"/q\"s\""}},
        {"empty and blank lines skipped", "\n\r\n  \t \n/a\n\n", {"/a"}},
        {"browse item skipped, also with blanks", "参照...\n/a\n  参照... \n", {"/a"}},
        {"text that only begins like the browse item kept", "参照...x\n参照\n", {"参照...x", "参照"}},
        {"duplicates kept", "/a\n/b\n/a\n", {"/a", "/b", "/a"}},
        {"letter case kept", "/Site\n/site\n", {"/Site", "/site"}},
        {"Japanese folders kept whole", "/ホーム/日本語\n", {"/ホーム/日本語"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(m_path, c.file);
        EXPECT_EQ(ReadFolderHistory(m_path), c.want);
    }
}

TEST_F(FolderHistoryTest, MissingOrUnreadableFileGivesNoEntries)
{
    // Both failures give the same empty list as an empty file, so a caller cannot tell them apart
    // from the result.
    EXPECT_TRUE(ReadFolderHistory(m_dir / "missing.txt").empty());
    EXPECT_TRUE(ReadFolderHistory(m_dir.Path()).empty()); // a folder where the file should be
}

TEST_F(FolderHistoryTest, WritesTheChosenFolderFirstAndTheOtherItemsInTheirOrder)
{
    const std::string browse(kBrowseItemText);
    // `items` stands for the box's entries, usually with the browse item last. With "/b" chosen
    // from /a, /b, /c, /d, the file holds /b, /a, /c, /d. A folder containing a line break is left
    // out because it would read back as two entries, but the write still has to report success.
    struct Case
    {
        const char* what;
        std::string folder;
        Lines items, want;
    } cases[] = {
        {"new folder on top", "/c", {"/a", "/b", browse}, {"/c", "/a", "/b"}},
        {"chosen folder moves to the top, the others keep their order",
         "/b",
         {"/a", "/b", "/c", "/d", browse},
         {"/b", "/a", "/c", "/d"}},
        {"every old line of the chosen folder dropped", "/a", {"/a", "/b", "/a"}, {"/a", "/b"}},
        {"a line differing only in letter case stays",
         "/Site",
         {"/site", "/SITE", "/Site"},
         {"/Site", "/site", "/SITE"}},
        {"folder and items compared as they are", "  /a\t", {" /a ", "  /a\t", "/a"}, {"  /a\t", " /a ", "/a"}},
        {"a folder with a line break is not remembered", "/new\nline", {"/a", "/b"}, {"/a", "/b"}},
        {"nor an item with one", "/a", {"/b\r", "/c\n", "/d\r\n", "/e"}, {"/a", "/e"}},
        {"empty and blank items skipped", "/a", {"", "  ", "/b", "\t"}, {"/a", "/b"}},
        {"browse item skipped wherever it is", "/a", {browse, "/b", " " + browse}, {"/a", "/b"}},
        {"empty folder writes only the items", " ", {"/a", "/b", browse}, {"/a", "/b"}},
        {"duplicates among the other items kept", "/c", {"/a", "/b", "/a"}, {"/c", "/a", "/b", "/a"}},
        {"nothing at all gives an empty file", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFolderHistory(m_path, c.folder, c.items));
        // The raw bytes are compared, because reading through ReadFolderHistory would hide blank
        // lines, a written browse item or wrong line endings.
        EXPECT_EQ(ReadBytes(m_path), CrLfFile(c.want));
    }
}

TEST_F(FolderHistoryTest, WindowsFoldersAreTrimmed)
{
    // Set before the read. With this code page and a drive-letter path, the outer blanks are
    // dropped, unlike in the earlier reading test; the blank inside the name stays.
    const ScopedCodePage page(CodePage::ShiftJis);
    WriteBytes(m_path, " \tC:\\my site \r\n");
    EXPECT_EQ(ReadFolderHistory(m_path), Lines{"C:\\my site"});
}

TEST_F(FolderHistoryTest, ReadsAllOf150LinesAndWritesAtMost101)
{
    const Lines folders = NumberedFolders(150);
    WriteBytes(m_path, CrLfFile(folders));
    Lines box = ReadFolderHistory(m_path);
    ASSERT_EQ(box, folders);
    // Reading never returns the browse item, so it is added by hand to make the list look like a
    // filled box.
    box.push_back(std::string(kBrowseItemText));

    // The limit applies to the first 100 items before the chosen folder is removed from them.
    // "/new" gives 1 + 100 = 101 lines. "/site/50" is among those 100, so 1 + 99 = 100 lines, and
    // "/site/100" does not move up to fill the gap. "/site/120" lies beyond them, giving 101
    // again.
    struct Case
    {
        const char* what;
        std::string folder;
        std::size_t lines;
        std::string last;
    } cases[] = {
        {"a new folder and the first 100 items", "/new", 101, "/site/99"},
        {"the chosen folder's old line uses up one of the 100 places", "/site/50", 100, "/site/99"},
        {"a folder beyond the first 100 items is not counted twice", "/site/120", 101, "/site/99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row writes from the same unchanged `box`, not from the previous row's file, so the
        // rows do not depend on their order.
        ASSERT_TRUE(WriteFolderHistory(m_path, c.folder, box));
        const Lines written = ReadFolderHistory(m_path);
        ASSERT_EQ(written.size(), c.lines);
        EXPECT_EQ(written.front(), c.folder);
        EXPECT_EQ(written.back(), c.last);
    }
}

TEST_F(FolderHistoryTest, ReadingBackTheWrittenFileGivesTheNewBox)
{
    // The blank line and the browse item vanish on reading, leaving "/a", " /b " and "/c".
    // Choosing "/c" then moves it to the front, and " /b " keeps its blanks through the whole
    // round trip.
    WriteBytes(m_path, "/a\n\n参照...\n /b \n/c\n");
    Lines box = ReadFolderHistory(m_path);
    box.push_back(std::string(kBrowseItemText));
    ASSERT_TRUE(WriteFolderHistory(m_path, "/c", box));
    EXPECT_EQ(ReadFolderHistory(m_path), (Lines{"/c", "/a", " /b "}));
    // A successful write must not leave a file of this name beside the history.
    EXPECT_FALSE(Exists(m_dir / "~Folder.txt"));
}

} // namespace
} // namespace bf::test
