// SPDX-License-Identifier: MIT
#include "support/Paths.h"

#include "support/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace bf {
namespace {

// Runs the path functions over tables of strings, without touching the disk. Each row names a code
// page, which is set before the calls and decides the rules. Under UTF-8 the separator is `/` and
// only runs of it are shortened, since blanks and quotes may be part of a name. Under Shift_JIS
// the separator is `\`, quotes and the blanks around them go, and a byte 5C that ends a two-byte
// character must not be taken for a separator. Splitting and folder clean-up build on the same
// normalising.
struct NormalizeCase
{
    const char* name;
    CodePage page;
    std::string path;
    std::string want;
};

TEST(PathsTest, NormalizePathCleansQuotesWhiteSpaceAndSeparatorRuns)
{
    // In the row with 83 5C before a run, the first 5C belongs to the character and the next three
    // are separators, so one of those stays. A broken lead byte such as E3 must not swallow the
    // `/` after it. In `C:\a\"\b` the quote stands between the two separators, so they are no run,
    // and both remain when the quote goes.
    const NormalizeCase cases[] = {
        // A POSIX name is exactly its bytes: only runs of separators go.
        {"inner space and a run of three", CodePage::Utf8, "/tmp/my folder///sub/file name.html",
         "/tmp/my folder/sub/file name.html"},
        {"quotes and outer spaces are kept", CodePage::Utf8, "  \"/tmp/my folder///sub/file name.html\"  ",
         "  \"/tmp/my folder/sub/file name.html\"  "},
        {"quote inside a folder name", CodePage::Utf8, "d\"1/a.html", "d\"1/a.html"},
        {"quote inside a file name", CodePage::Utf8, "/a/q\"y.html", "/a/q\"y.html"},
        {"quote between separators", CodePage::Utf8, "/a/\"/b", "/a/\"/b"},
        {"leading blank", CodePage::Utf8, " idx.html", " idx.html"},
        {"trailing blank", CodePage::Utf8, "/s/idx.html ", "/s/idx.html "},
        {"trailing newline", CodePage::Utf8, "/s/idx.html\n", "/s/idx.html\n"},
        {"tab", CodePage::Utf8, "/s/\tidx.html", "/s/\tidx.html"},
        {"leading double separator is a run", CodePage::Utf8, "//server/share", "/server/share"},
        {"trailing separator stays", CodePage::Utf8, "/tmp/x/", "/tmp/x/"},
        {"dots are not resolved", CodePage::Utf8, "../a/./b/..", "../a/./b/.."},
        {"case is kept", CodePage::Utf8, "/Tmp/A.HTML", "/Tmp/A.HTML"},
        {"backslash is an ordinary character", CodePage::Utf8, "a\\\\b", "a\\\\b"},
        {"empty", CodePage::Utf8, "", ""},
        {"only white space and quotes", CodePage::Utf8, " \" \" ", " \" \" "},
        {"japanese folders", CodePage::Utf8, "/tmp/日本語フォルダ//ノート///ファイル.html",
         "/tmp/日本語フォルダ/ノート/ファイル.html"},
        {"broken utf-8 before a run", CodePage::Utf8, "/a\xE3//b", "/a\xE3/b"},
        // 表 is 95 5C: its trail byte is the separator byte, and the separator after it is real.
        {"sjis 0x5C trail before a separator", CodePage::ShiftJis, "C:\\\x95\x5C\\x", "C:\\\x95\x5C\\x"},
        {"sjis 0x5C trail before a run", CodePage::ShiftJis, "C:\\\x83\x5C\\\\\\x", "C:\\\x83\x5C\\x"},
        {"sjis run between folders", CodePage::ShiftJis, "\"C:\\a\\\\\\b\"", "C:\\a\\b"},
        // Windows paths drop their quotes and the blanks around them.
        {"sjis quoted with outer spaces, inner space and a run of three", CodePage::ShiftJis,
         "  \"C:\\my folder\\\\\\sub\\file name.html\"  ", "C:\\my folder\\sub\\file name.html"},
        {"sjis white space inside the quotes", CodePage::ShiftJis, "\" C:\\x \"", "C:\\x"},
        {"sjis quotes inside", CodePage::ShiftJis, "C:\\\"b\"\\c", "C:\\b\\c"},
        {"sjis separator after a dropped quote survives", CodePage::ShiftJis, "C:\\a\\\"\\b", "C:\\a\\\\b"},
        {"sjis only white space and quotes", CodePage::ShiftJis, " \" \" ", ""},
        {"sjis 0x7C trail", CodePage::ShiftJis, "C:\\\x83\x7C\\\\x", "C:\\\x83\x7C\\x"},
        {"sjis forward slash is ordinary", CodePage::ShiftJis, "a//b", "a//b"},
    };
    for (const NormalizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the calls and live until the end of the pass, because the path
        // functions take no code page argument.
        ScopedCodePage page(c.page);
        // NormalizePath rewrites its argument, so it gets a copy and the row keeps the input for
        // the call to NormalizedPath.
        std::string path = c.path;
        // True is expected for every row, also for an empty path and for one that needs no change.
        EXPECT_TRUE(NormalizePath(path));
        EXPECT_EQ(path, c.want);
        EXPECT_EQ(NormalizedPath(c.path), c.want);
    }
}

// An empty `folder`, `fileName` or `extension` stands for a part the path does not have, for which
// the matching getter must return false.
struct SplitCase
{
    const char* name;
    CodePage page;
    std::string path;
    // Without the separator that ends it, so a file in the root and a bare file name both have an
    // empty folder.
    std::string folder;
    std::string fileName;
    // With its dot, and with whatever follows in the name, such as a trailing blank.
    std::string extension;
};

TEST(PathsTest, SplittingUsesTheLastSeparatorAndTheLastDotOfTheName)
{
    // The name is cut off first and the dot is looked for only in it: `/tmp/v1.2/readme` has the
    // name `readme` and so no extension. A leading dot counts, which makes `.bashrc` all
    // extension. In `C:\` followed by 95 5C, the last separator is the one after the colon, and
    // the two bytes are the name.
    const SplitCase cases[] = {
        {"plain", CodePage::Utf8, "/tmp/a.htm", "/tmp", "a.htm", ".htm"},
        {"several dots", CodePage::Utf8, "/tmp/a.b.html", "/tmp", "a.b.html", ".html"},
        {"dot only in the folder", CodePage::Utf8, "/tmp/v1.2/readme", "/tmp/v1.2", "readme", ""},
        {"bare file name", CodePage::Utf8, "a.html", "", "a.html", ".html"},
        {"file in the root", CodePage::Utf8, "/a.html", "", "a.html", ".html"},
        {"trailing separator", CodePage::Utf8, "/tmp/dir.d/", "/tmp/dir.d", "", ""},
        {"empty", CodePage::Utf8, "", "", "", ""},
        {"normalised first", CodePage::Utf8, "/tmp//my dir/my file.htm", "/tmp/my dir", "my file.htm", ".htm"},
        {"quote in the folder", CodePage::Utf8, "d\"1/a.html", "d\"1", "a.html", ".html"},
        {"quote in the name", CodePage::Utf8, "/s/q\"y.html", "/s", "q\"y.html", ".html"},
        {"leading blank", CodePage::Utf8, "/s/ idx.html", "/s", " idx.html", ".html"},
        {"trailing blank", CodePage::Utf8, "/s/idx.html ", "/s", "idx.html ", ".html "},
        {"trailing newline", CodePage::Utf8, "/s/idx.html\n", "/s", "idx.html\n", ".html\n"},
        {"blank folder", CodePage::Utf8, " / idx.html", " ", " idx.html", ".html"},
        {"name starting with a dot", CodePage::Utf8, "/home/.bashrc", "/home", ".bashrc", ".bashrc"},
        {"japanese", CodePage::Utf8, "/tmp/日本語フォルダ/ノート/ファイル.html", "/tmp/日本語フォルダ/ノート",
         "ファイル.html", ".html"},
        {"japanese without extension", CodePage::Utf8, "/tmp/ノート.d/ファイル", "/tmp/ノート.d", "ファイル", ""},
        {"sjis drive root", CodePage::ShiftJis, "C:\\file.htm", "C:", "file.htm", ".htm"},
        {"sjis folder ending in a 0x5C trail", CodePage::ShiftJis, "C:\\\x95\x5C\\file.htm", "C:\\\x95\x5C", "file.htm",
         ".htm"},
        {"sjis name ending in a 0x5C trail", CodePage::ShiftJis, "C:\\\x95\x5C", "C:", "\x95\x5C", ""},
        {"sjis separator and a name", CodePage::ShiftJis, "\\name.txt", "", "name.txt", ".txt"},
        {"sjis normalised first", CodePage::ShiftJis, " \"C:\\\\my dir\\my file.htm\" ", "C:\\my dir", "my file.htm",
         ".htm"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedCodePage page(c.page);
        // Filled beforehand so that a getter which fails without clearing its output is noticed.
        std::string folder = "junk", fileName = "junk", extension = "junk";
        // The wanted return value is derived from the wanted part: true exactly when there is one.
        EXPECT_EQ(GetFolderPart(c.path, folder), !c.folder.empty());
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(GetFileNamePart(c.path, fileName), !c.fileName.empty());
        EXPECT_EQ(fileName, c.fileName);
        EXPECT_EQ(GetExtensionPart(c.path, extension), !c.extension.empty());
        EXPECT_EQ(extension, c.extension);
        // The returning forms must give the same parts, with an empty string where the getters
        // return false.
        EXPECT_EQ(FolderOf(c.path), c.folder);
        EXPECT_EQ(FileNameOf(c.path), c.fileName);
        EXPECT_EQ(ExtensionOf(c.path), c.extension);
    }
}

TEST(PathsTest, SplittingLeavesTheCallersStringAlone)
{
    // Has outer blanks, quotes and a run of separators, so a clean-up done on the caller's string
    // would show. The parts themselves are not checked here.
    const std::string path = "  \"/tmp//a.htm\" ";
    std::string part;
    GetFolderPart(path, part);
    GetFileNamePart(path, part);
    GetExtensionPart(path, part);
    JoinPath(path, "x");
    EXPECT_EQ(path, "  \"/tmp//a.htm\" ");
}

// `folder` may end in a separator or not; `want` has one between the two either way.
struct JoinCase
{
    const char* name;
    CodePage page;
    std::string folder;
    std::string fileName;
    std::string want;
};

TEST(PathsTest, JoinPathPutsOneSeparatorBetweenFolderAndName)
{
    // The empty folder means the root, which fits splitting: `/a.html` gives an empty folder and
    // joins back to itself. A bare `a.html` splits the same way, so joining its parts would give
    // `/a.html`. After `C:\` no separator is added, but after a character ending in 5C one is.
    const JoinCase cases[] = {
        {"plain", CodePage::Utf8, "/tmp", "a.txt", "/tmp/a.txt"},
        {"folder with a trailing separator", CodePage::Utf8, "/tmp/", "a.txt", "/tmp/a.txt"},
        {"root written as the empty folder", CodePage::Utf8, "", "a.txt", "/a.txt"},
        {"root", CodePage::Utf8, "/", "a.txt", "/a.txt"},
        {"spaces inside are kept", CodePage::Utf8, "/my dir", "my file.ini", "/my dir/my file.ini"},
        {"quotes and outer blanks are kept", CodePage::Utf8, "/d\"1 ", " q\"y.html\n", "/d\"1 / q\"y.html\n"},
        {"japanese", CodePage::Utf8, "/tmp/日本語フォルダ", "設定.ini", "/tmp/日本語フォルダ/設定.ini"},
        {"sjis drive root", CodePage::ShiftJis, "C:\\", "x", "C:\\x"},
        {"sjis folder ending in a 0x5C trail", CodePage::ShiftJis, "C:\\\x95\x5C", "x", "C:\\\x95\x5C\\x"},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedCodePage page(c.page);
        EXPECT_EQ(JoinPath(c.folder, c.fileName), c.want);
    }
}

TEST(PathsTest, NormalizedFolderPathDropsOneTrailingSeparator)
{
    // Normalising comes before the drop: `/srv//bf//` becomes `/srv/bf/` and then `/srv/bf`. The
    // other way round, one separator would be left at the end. The root consists of its separator
    // alone, so nothing remains of it.
    const NormalizeCase cases[] = {
        {"no separator at the end", CodePage::Utf8, "/srv/bf", "/srv/bf"},
        {"one dropped", CodePage::Utf8, "/srv/bf/", "/srv/bf"},
        {"a run counts as one", CodePage::Utf8, "/srv//bf//", "/srv/bf"},
        {"blanks and quotes are kept", CodePage::Utf8, " \"/srv/bf \"/", " \"/srv/bf \""},
        {"root gives nothing", CodePage::Utf8, "/", ""},
        {"empty", CodePage::Utf8, "", ""},
        {"japanese", CodePage::Utf8, "/srv/ノート/", "/srv/ノート"},
        // 表 is 95 5C: its trail byte is no separator and stays.
        {"sjis 0x5C trail at the end", CodePage::ShiftJis, "C:\\\x95\x5C", "C:\\\x95\x5C"},
        {"sjis separator after a 0x5C trail", CodePage::ShiftJis, "C:\\\x95\x5C\\", "C:\\\x95\x5C"},
        {"sjis quoted, a run counts as one", CodePage::ShiftJis, " \"C:\\bf\\\\\" ", "C:\\bf"},
    };
    for (const NormalizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedCodePage page(c.page);
        // The Shift_JIS rows need the set page here as well, to tell a trail byte 5C at the end
        // from a separator.
        EXPECT_EQ(NormalizedFolderPath(c.path), c.want);
    }
}

} // namespace
} // namespace bf
