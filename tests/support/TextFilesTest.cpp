// SPDX-License-Identifier: MIT
#include "support/TextFiles.h"

#include "tests/common/ScopedTempDir.h"
#include "tests/support/SupportTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bf {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// Checks how settings files turn into text and back: read whole by ReadTextFile, line by line by
// ReadTextLine on a CTextFileReader, and written with CR LF by WriteTextFile and AppendTextFile.
// The tests put exact bytes into the fixture's temporary folder, call one of these functions and
// compare the result. ReadAllLines is the usual reading loop: it collects lines until ReadTextLine
// gives false, then closes the reader. That close matters because a false return can leave the
// reader open, as it does for a folder, and an open reader ignores the path of the next call.
std::vector<std::string> ReadAllLines(CTextFileReader& reader, const std::string& path)
{
    std::vector<std::string> lines;
    std::string line;
    while (ReadTextLine(reader, path, line))
        lines.push_back(line);
    CloseTextFile(reader);
    return lines;
}

// GoogleTest builds a new fixture for each test, so no test sees another's files, though the cases
// within one test share t.txt.
class TextFilesTest : public ::testing::Test
{
protected:
    test::ScopedTempDir m_dir;
};

TEST_F(TextFilesTest, ReadTextFileEndsLinesWithLfAndEndsAtTheFirstNul)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string want;
    };
    // Literals with NULs need their length spelled out, or std::string would stop at the first NUL
    // and the case would lose its point. The tag list counts 6 + 6 + 5 + 3 + 4 = 24 bytes, so "TR"
    // really stands behind the padding and must not come back.
    const Case cases[] = {
        {"CR LF and a lone CR", "a\r\nb\rc", "a\nb\nc"},
        {"LF stays", "a\nb\n", "a\nb\n"},
        {"CR-only line ends", "DIV\rP\rTD\r", "DIV\nP\nTD\n"},
        {"only CRs", "\r\r", "\n\n"},
        {"CR before CR LF", "a\r\r\nb", "a\n\nb"},
        {"empty", "", ""},
        {"tag list with NUL padding", std::string("HTML\r\nBODY\r\nTABLE\0\0\0TR\r\n", 24), "HTML\nBODY\nTABLE"},
        {"NUL first", std::string("\0abc", 4), ""},
        {"japanese", "日本語\r\nフォルダ", "日本語\nフォルダ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(m_dir / "t.txt", c.bytes);
        EXPECT_EQ(ReadTextFile(m_dir / "t.txt"), c.want);
    }
    // A missing file and a folder both give the same empty text as an empty file, so a caller
    // cannot tell them apart by the result.
    EXPECT_EQ(ReadTextFile(m_dir / "missing.txt"), "");
    EXPECT_EQ(ReadTextFile(m_dir.Path()), "");
}

TEST_F(TextFilesTest, ReadTextLineGivesEachLineWithoutItsLineEnd)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A line end closes a line and does not open another: "a\nb\n" gives two lines, just as
    // "a\r\nb" does. In "a\r\r\n" the first CR ends "a" and the CR LF after it ends an empty line.
    // Unlike ReadTextFile, this way of reading does not stop at a NUL.
    const Case cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"last line without line end", "a\r\nb", {"a", "b"}},
        {"empty lines", "\r\n\n\r\nx", {"", "", "", "x"}},
        {"empty file", "", {}},
        {"lone CR ends a line", "a\rb\r\n", {"a", "b"}},
        {"CR-only line ends", "a\rb\r\rc", {"a", "b", "", "c"}},
        {"CR before CR LF ends an empty line", "a\r\r\n", {"a", ""}},
        {"NUL inside a line is kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        {"japanese", "日本語フォルダ\r\n設定=値\r\n", {"日本語フォルダ", "設定=値"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(m_dir / "t.txt", c.bytes);
        CTextFileReader reader;
        EXPECT_EQ(ReadAllLines(reader, m_dir / "t.txt"), c.lines);
    }
}

TEST_F(TextFilesTest, ReadTextLineClosesAtTheEnd)
{
    WriteBytes(m_dir / "t.txt", "one\r\ntwo");
    CTextFileReader reader;
    std::string line;
    // The / binds before the +, so the name is the full path with a quote at both ends, and no
    // such file exists.
    EXPECT_FALSE(ReadTextLine(reader, "\"" + m_dir / "t.txt\"", line)) << "quotes belong to the name";
    ASSERT_TRUE(ReadTextLine(reader, m_dir.Path() + "//t.txt", line));
    EXPECT_EQ(line, "one");
    EXPECT_TRUE(reader.IsOpen());
    ASSERT_TRUE(ReadTextLine(reader, "", line)); // the open file is read on, whatever the path
    EXPECT_EQ(line, "two");
    // The file has two lines, so the third call finds the end and closes the reader. From then on
    // the path counts again.
    EXPECT_FALSE(ReadTextLine(reader, m_dir / "t.txt", line));
    EXPECT_FALSE(reader.IsOpen());

    // A new loop on the same reader starts at the top again.
    ASSERT_TRUE(ReadTextLine(reader, m_dir / "t.txt", line));
    EXPECT_EQ(line, "one");
    CloseTextFile(reader);
    EXPECT_FALSE(reader.IsOpen());
    // Closing a reader that is already closed must do no harm, since ReadAllLines closes after
    // loops that ended either way.
    CloseTextFile(reader);
}

TEST_F(TextFilesTest, ReadTextLineFailsOnWhatCannotBeRead)
{
    CTextFileReader reader;
    std::string line = "junk";
    EXPECT_FALSE(ReadTextLine(reader, m_dir / "missing.txt", line));
    EXPECT_FALSE(reader.IsOpen());
    // With no file open an empty path fails; it is accepted only while a file is being read.
    EXPECT_FALSE(ReadTextLine(reader, "", line));

    // A folder opens but cannot be read: the reader stays open for CloseTextFile.
    EXPECT_FALSE(ReadTextLine(reader, m_dir.Path(), line));
    EXPECT_TRUE(reader.IsOpen());
    CloseTextFile(reader);
    EXPECT_FALSE(reader.IsOpen());
}

// What stands where a settings file should be may be anything: none of it may keep a reader
// waiting or fill the memory; it reads as a file that cannot be read.
TEST_F(TextFilesTest, ReadsOnlyRegularFilesUpToTheBound)
{
    // The oversized kind writes this many bytes plus a line feed, so it is just one byte above the
    // bound.
    for (const test::FileKind& kind : test::UnreadableFileKinds(kMaxSettingsFileBytes)) {
        SCOPED_TRACE(kind.name);
        const std::string path = m_dir / kind.name;
        kind.make(path);
        // A wrong read could block on the FIFO or never end on the zero device, so it runs in a
        // child that an alarm can stop. The body returns its finding as text because a failed
        // EXPECT in the child would not reach this process; empty means all was well.
        EXPECT_EQ(test::InChildProcess([&]() -> std::string {
                      if (!ReadTextFile(path).empty())
                          return "ReadTextFile gave text";
                      CTextFileReader reader;
                      std::string line;
                      if (ReadTextLine(reader, path, line) || !line.empty())
                          return "ReadTextLine gave a line";
                      // An open reader is what tells an unreadable path from a missing one, as
                      // ReadTextLine gives false for both.
                      if (!reader.IsOpen())
                          return "ReadTextLine took it for a missing file";
                      return "";
                  }),
                  "");
    }

    // A link to a regular file is read through, and so is a file of just the bound.
    WriteBytes(m_dir / "target.ini", "A=1\r\nB=2\r\n");
    test::MakeSymlink(m_dir / "target.ini", m_dir / "link.ini");
    CTextFileReader reader;
    EXPECT_EQ(ReadAllLines(reader, m_dir / "link.ini"), (std::vector<std::string>{"A=1", "B=2"}));
    EXPECT_EQ(ReadTextFile(m_dir / "link.ini"), "A=1\nB=2\n");
    // One byte less than the bound, so that the line feed added below makes the file exactly as
    // long as is allowed.
    const std::string full(kMaxSettingsFileBytes - 1, 'x');
    WriteBytes(m_dir / "full.ini", full + "\n");
    EXPECT_EQ(ReadTextFile(m_dir / "full.ini"), full + "\n");
    EXPECT_EQ(ReadAllLines(reader, m_dir / "full.ini"), std::vector<std::string>{full});
    EXPECT_EQ(ReadTextFile(m_dir / "full.ini", 1000), "") << "a smaller bound refuses it";
}

TEST_F(TextFilesTest, ReadTextLineReadsLongLinesWhole)
{
    // The line is 3,145,733 bytes long, and its last byte differs from the rest so that a lost or
    // misplaced end shows. The reader needs its own bound of 4,194,304 bytes to take the file at
    // all.
    std::string longLine(3 * 1024 * 1024 + 5, 'x');
    longLine.back() = 'y';
    WriteBytes(m_dir / "t.txt", longLine + "\r\nshort\r\n");
    CTextFileReader reader(4 << 20); // above the bound of settings files
    const std::vector<std::string> lines = ReadAllLines(reader, m_dir / "t.txt");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], longLine);
    EXPECT_EQ(lines[1], "short");
}

TEST_F(TextFilesTest, ReadTextLineReadsAMillionLines)
{
    constexpr int count = 1000000;
    std::string bytes;
    // Even numbers end in LF and odd ones in CR LF, so the line end changes with every line.
    for (int i = 0; i < count; ++i)
        bytes += "line " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
    WriteBytes(m_dir / "t.txt", bytes);

    CTextFileReader reader(bytes.size());
    std::string line;
    int n = 0;
    // One flag for the whole loop, so that a slip early on gives one failure and not up to a
    // million.
    bool inOrder = true;
    while (ReadTextLine(reader, m_dir / "t.txt", line)) {
        inOrder = inOrder && line == "line " + std::to_string(n);
        ++n;
    }
    EXPECT_EQ(n, count);
    EXPECT_TRUE(inOrder);
    EXPECT_FALSE(reader.IsOpen());
}

TEST_F(TextFilesTest, WriteTextFileWritesCrLf)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string want;
    };
    const Case cases[] = {
        {"LF becomes CR LF", "x\ny", "x\r\ny"},
        {"empty text leaves an empty file", "", ""},
        {"CR LF stays", "a\r\nb\r\n", "a\r\nb\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old content is longer than each wanted result, so a write that did not cut the file
        // off would leave a visible tail.
        WriteBytes(m_dir / "t.txt", "old content that is longer");
        EXPECT_TRUE(WriteTextFile(m_dir / "t.txt", c.text));
        EXPECT_EQ(ReadBytes(m_dir / "t.txt"), c.want);
    }
    EXPECT_FALSE(WriteTextFile(m_dir / "missing/t.txt", "x"));
}

TEST_F(TextFilesTest, AppendTextFileCreatesAndAddsCrLfLines)
{
    const std::string path = m_dir / "設定.ini";
    EXPECT_TRUE(AppendTextFile(path, "WIDTH=640\n"));
    EXPECT_TRUE(AppendTextFile(path, "HEIGHT=480\r\n"));
    // Appending nothing still succeeds and adds no line end.
    EXPECT_TRUE(AppendTextFile(path, ""));
    EXPECT_EQ(ReadBytes(path), "WIDTH=640\r\nHEIGHT=480\r\n");
    EXPECT_FALSE(AppendTextFile(m_dir / "missing/t.txt", "x"));
}

} // namespace
} // namespace bf
