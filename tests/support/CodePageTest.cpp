// SPDX-License-Identifier: MIT
#include "support/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace bf {
namespace {

// Checks how text is cut into characters under UTF-8 and Shift_JIS, where the second byte of a
// character may equal a separator such as 0x5C. The functions take no code page argument but read
// the current one, so each table row sets its own through a ScopedCodePage that lasts for one pass
// of the loop. The guard puts the earlier page back at the end of the pass, which keeps the rows
// independent of their order.
constexpr std::size_t npos = std::string_view::npos;

// A guard restores the page that was current when it was made, not the default: the end of the
// inner block gives Shift_JIS again, and only the end of the outer one gives UTF-8. The separator
// follows the page.
TEST(CodePageTest, DefaultsToUtf8AndScopedOverrideRestores)
{
    EXPECT_EQ(CurrentCodePage(), CodePage::Utf8);
    EXPECT_EQ(PathSeparator(), '/');
    {
        ScopedCodePage sjis(CodePage::ShiftJis);
        EXPECT_EQ(CurrentCodePage(), CodePage::ShiftJis);
        EXPECT_EQ(PathSeparator(), '\\');
        {
            ScopedCodePage utf8(CodePage::Utf8);
            EXPECT_EQ(CurrentCodePage(), CodePage::Utf8);
        }
        EXPECT_EQ(CurrentCodePage(), CodePage::ShiftJis);
    }
    EXPECT_EQ(CurrentCodePage(), CodePage::Utf8);
}

struct LengthCase
{
    const char* name;
    CodePage page;
    std::string_view text;
    std::size_t pos;
    std::size_t want;
};

// A lead byte claims only the bytes that can belong to it. E3 83 before a quote gives 2, not 3, so
// the quote is still seen as a character of its own. In Shift_JIS, B1, 80 and FD lead nothing, so
// the 5C after them stays separate. A position at the end gives 0, so a loop that steps by the
// result must test for the end itself.
TEST(CodePageTest, CharLengthTakesWholeCharactersAndNeverPassesTheEnd)
{
    const LengthCase cases[] = {
        {"ascii", CodePage::Utf8, "a/", 0, 1},
        {"two-byte", CodePage::Utf8, "\xC3\xA9", 0, 2},
        {"three-byte kana", CodePage::Utf8, "\xE3\x83\x8E/", 0, 3},
        {"four-byte", CodePage::Utf8, "\xF0\x9F\x98\x80", 0, 4},
        {"cut off at the end", CodePage::Utf8, "\xE6\x97", 0, 2},
        {"lead byte before a separator", CodePage::Utf8, "\xE6/x", 0, 1},
        {"lead byte before a quote", CodePage::Utf8, "\xE3\x83\"", 0, 2},
        {"stray continuation byte", CodePage::Utf8, "\x83/", 0, 1},
        {"past the end", CodePage::Utf8, "a", 1, 0},
        {"sjis with 0x5C trail", CodePage::ShiftJis, "\x95\x5C", 0, 2},
        {"sjis with 0x7C trail", CodePage::ShiftJis, "\x83\x7C", 0, 2},
        {"sjis upper lead range", CodePage::ShiftJis, "\xE0\x40", 0, 2},
        {"sjis half-width katakana", CodePage::ShiftJis, "\xB1\x5C", 0, 1},
        {"sjis 0x80 is single", CodePage::ShiftJis, "\x80\x5C", 0, 1},
        {"sjis 0xFD is single", CodePage::ShiftJis, "\xFD\x5C", 0, 1},
        {"sjis lead byte last", CodePage::ShiftJis, "a\x81", 1, 1},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedCodePage page(c.page);
        EXPECT_EQ(CharLength(c.text, c.pos), c.want);
    }
}

struct FindCase
{
    const char* name;
    CodePage page;
    std::string_view text;
    char c;
    // A byte offset, not a count of characters: the four kana before ".html" take three bytes
    // each, so the dot is at 12.
    std::size_t want;
};

// A plain search from the back would be wrong in Shift_JIS: in 'a', '\', 95, 5C it would stop at
// offset 3, inside the last character, where the answer is 1.
TEST(CodePageTest, FindLastCharNeverMatchesInsideACharacter)
{
    const FindCase cases[] = {
        {"last of several", CodePage::Utf8, "/tmp/a/b", '/', 6},
        {"none", CodePage::Utf8, "abc", '/', npos},
        {"empty", CodePage::Utf8, "", '/', npos},
        // Read with Shift_JIS rules, the bytes of "ト" (E3 83 88) would pair 88 with the '/'.
        {"utf-8 kana before the separator", CodePage::Utf8, "\xE3\x83\x88/x", '/', 3},
        {"japanese folder names", CodePage::Utf8, "/tmp/日本語フォルダ/ノート/ファイル.html", '/', 36},
        {"dot in a japanese name", CodePage::Utf8, "ファイル.html", '.', 12},
        {"sjis trail 0x5C is not a separator", CodePage::ShiftJis, "a\\\x95\x5C", '\\', 1},
        {"sjis separator after a 0x5C trail", CodePage::ShiftJis, "a\\\x95\x5C\\x", '\\', 4},
        {"sjis only a trail byte", CodePage::ShiftJis, "\x83\x5C", '\\', npos},
        {"sjis half-width katakana before a separator", CodePage::ShiftJis, "\xB1\\", '\\', 1},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedCodePage page(c.page);
        EXPECT_EQ(FindLastChar(c.text, c.c), c.want);
    }
}

struct TrimCase
{
    const char* name;
    CodePage page;
    std::string text;
    std::string want;
};

TEST(CodePageTest, TrimWhiteSpaceRemovesAsciiWhiteSpaceAtBothEnds)
{
    const TrimCase cases[] = {
        {"both ends", CodePage::Utf8, " \t a b \r\n\v\f", "a b"},
        {"nothing to trim", CodePage::Utf8, "a", "a"},
        {"only white space", CodePage::Utf8, " \t\r\n", ""},
        {"empty", CodePage::Utf8, "", ""},
        {"ideographic space is not white space", CodePage::Utf8, "\u3000a\u3000", "\u3000a\u3000"},
        {"broken sequence before a space", CodePage::Utf8, "a\xE3 ", "a\xE3"},
        {"japanese text", CodePage::Utf8, "  フォルダ  ", "フォルダ"},
        // In Shift_JIS the byte after a lead byte belongs to it, whatever it looks like.
        {"sjis space as trail byte", CodePage::ShiftJis, "a\x81 ", "a\x81 "},
        {"sjis character then spaces", CodePage::ShiftJis, " \x95\x5C  ", "\x95\x5C"},
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedCodePage page(c.page);
        // The function trims in place and the table is const, so it works on a copy.
        std::string text = c.text;
        TrimWhiteSpace(text);
        EXPECT_EQ(text, c.want);
    }
}

} // namespace
} // namespace bf
