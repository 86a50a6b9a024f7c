// SPDX-License-Identifier: MIT
#include "engine/CTagList.h"

#include "engine/CHtmlFormatter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace bf {
namespace {

using namespace std::string_view_literals;
using Entries = std::vector<std::string>;

// A letter right after a high byte is written after an octal escape ("\202a"): a hex escape would take it in.

const Entries kVerbatim = {"SCRIPT", "PRE", "PLAINTEXT", "XMP", "LISTING"};

// Starts from a new list at each call, so cases cannot affect one another. What a second parse
// does to the same list needs a list that is kept, as in ParsingEmptiesTheListFirst.
CTagList Parsed(std::string_view text)
{
    CTagList list;
    ParseTagList(list, text);
    return list;
}

// Only a line feed cuts the text; the CR of a CR LF goes away with the other white space at the
// ends of a line, which is why a CR in the middle of "A\rB" stays. Lines that are empty after
// trimming give no entry, so a final line end adds none. Trimming knows single-byte white space
// only and leaves the two bytes \x81\x40 alone.
TEST(CTagListTest, ParsesOneTrimmedEntryPerLine)
{
    struct Case
    {
        const char* name;
        std::string_view text;
        Entries want;
    } cases[] = {
        {"empty text", "", {}},
        {"blank lines only", "\r\n \t\r\n\v\f\n\n", {}},
        {"trimmed, blank lines skipped", "  td  \r\n\r\nTR", {"td", "TR"}},
        {"LF, CR LF and no final line end", "A\nB\r\nC", {"A", "B", "C"}},
        {"final line end", "A\r\n", {"A"}},
        {"vertical tab and form feed are white space", "\v\fDIV\f\v\n", {"DIV"}},
        {"a lone CR cuts no line", "A\rB", {"A\rB"}},
        {"blanks inside a line stay", " A B \n", {"A B"}},
        {"full-width space is no white space", "\x81\x40TD\x81\x40", {"\x81\x40TD\x81\x40"}},
        {"case kept, duplicates and order kept", "b\nA\nb\n", {"b", "A", "b"}},
        {"leading slash kept", "/TD\n", {"/TD"}},
        {"NUL is part of an entry", "A\0B\n"sv, {std::string("A\0B"sv)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parsed(c.text).Entries(), c.want);
    }
}

// If entries were added to the old ones, the second text would give A, B, C. The empty text must
// clear the list too, though it brings no entry.
TEST(CTagListTest, ParsingEmptiesTheListFirst)
{
    CTagList list;
    ParseTagList(list, "A\nB");
    ParseTagList(list, "C");
    EXPECT_EQ(list.Entries(), Entries{"C"});
    ParseTagList(list, "");
    EXPECT_TRUE(list.Entries().empty());
}

// A name must equal a whole entry, and letters match in either case only where they are characters
// of their own. In a two-byte page \202a is one character and differs from \202A; in UTF-8 the
// \202 stands alone, so the a folds and the two match. The bytes \343\201\202a fall into the pairs
// \343\201 and \202a when read as two-byte characters, so there the a does not fold either.
TEST(CTagListTest, ContainsIgnoresCaseOfSingleByteLettersOnly)
{
    struct Case
    {
        const char* name;
        // The entries are the text of a list, one per line and parsed anew for each case, while
        // the tag is looked up as it stands.
        std::string_view entries, tag;
        PageEncoding enc;
        bool want;
    } cases[] = {
        {"same case", "TD", "TD", PageEncoding::TwoByte, true},
        {"other case", "TD", "td", PageEncoding::TwoByte, true},
        {"mixed case", "tBoDy", "TbOdY", PageEncoding::TwoByte, true},
        {"prefix of an entry", "TD", "T", PageEncoding::TwoByte, false},
        {"entry is a prefix", "TD", "TDX", PageEncoding::TwoByte, false},
        {"empty name", "TD", "", PageEncoding::TwoByte, false},
        {"empty list", "", "TD", PageEncoding::TwoByte, false},
        {"empty list, empty name", "", "", PageEncoding::TwoByte, false},
        {"any entry of several", "A\nB\nTD\nC", "td", PageEncoding::TwoByte, true},
        {"slash is part of the name", "/TD", "td", PageEncoding::TwoByte, false},
        {"closing entry", "/TD", "/td", PageEncoding::TwoByte, true},
        {"opening entry, closing name", "TD", "/td", PageEncoding::TwoByte, false},
        {"entry with a blank never meets a tag", "A B", "A", PageEncoding::TwoByte, false},
        // Letters and the bytes 32 away from them are not the same character.
        {"[ is not {", "[", "{", PageEncoding::TwoByte, false},
        {"@ is not `", "@", "`", PageEncoding::TwoByte, false},
        {"^ is not ~", "A^", "a~", PageEncoding::TwoByte, false},
        {"NUL inside a name", "B\0R"sv, "b\0r"sv, PageEncoding::TwoByte, true},
        {"NUL does not end a name", "BR", "br\0"sv, PageEncoding::TwoByte, false},
        {"two-byte character, same", "\x82\xa0", "\x82\xa0", PageEncoding::TwoByte, true},
        {"two-byte character, other", "\x82\xa0", "\x82\xa1", PageEncoding::TwoByte, false},
        {"lead byte only", "\x82\xa0", "\x82", PageEncoding::TwoByte, false},
        {"trail letter is no letter", "\202a", "\202A", PageEncoding::TwoByte, false},
        {"trail letter, Shift_JIS", "\202a", "\202A", PageEncoding::ShiftJis, false},
        {"letter after a lone byte in UTF-8", "\202a", "\202A", PageEncoding::Utf8, true},
        {"letter after katakana", "\261a", "\261A", PageEncoding::ShiftJis, true},
        {"katakana is a lead byte in two-byte pages", "\261a", "\261A", PageEncoding::TwoByte, false},
        {"letter after a UTF-8 character", "\343\201\202a", "\343\201\202A", PageEncoding::Utf8, true},
        {"split UTF-8 character in two-byte pages", "\343\201\202a", "\343\201\202A", PageEncoding::TwoByte, false},
        {"accented letters do not fold", "\xc3\xa9", "\xc3\x89", PageEncoding::Utf8, false},
        {"letters after two-byte characters fold", "\x82\xa0TD", "\x82\xa0td", PageEncoding::TwoByte, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parsed(c.entries).Contains(c.tag, c.enc), c.want);
    }
}

// Without an encoding the a after \202 is a trail byte, so \202A is not found; read as UTF-8 it
// would be.
TEST(CTagListTest, ContainsReadsTwoByteCharactersByDefault)
{
    const CTagList list = Parsed("\202a\nTD");
    EXPECT_TRUE(list.Contains("td"));
    EXPECT_FALSE(list.Contains("\202A"));
}

// The three texts are the block, FCr and BCr lists, in that order. The verbatim names are not
// given by the caller: they follow the caller's entries in the block list and also form the fourth
// list.
TEST(CTagListTest, SetTagListsFillsTheFourLists)
{
    CHtmlFormatter f;
    f.SetTagLists({"DIV\r\nP", " TD \r\nBR\r\n", "/TD\n\nTITLE"});
    Entries block = {"DIV", "P"};
    block.insert(block.end(), kVerbatim.begin(), kVerbatim.end());
    EXPECT_EQ(f.BlockTags().Entries(), block);
    EXPECT_EQ(f.FCrTags().Entries(), (Entries{"TD", "BR"}));
    EXPECT_EQ(f.BCrTags().Entries(), (Entries{"/TD", "TITLE"}));
    EXPECT_EQ(f.VerbatimTags().Entries(), kVerbatim);

    // A final line end of the block text changes nothing, and a further call replaces everything.
    f.SetTagLists({"A\n", "", ""});
    block = {"A"};
    block.insert(block.end(), kVerbatim.begin(), kVerbatim.end());
    EXPECT_EQ(f.BlockTags().Entries(), block);
    EXPECT_TRUE(f.FCrTags().Entries().empty());
    EXPECT_TRUE(f.BCrTags().Entries().empty());
    EXPECT_EQ(f.VerbatimTags().Entries(), kVerbatim);

    // Even with no entries from the user, the verbatim tags remain block tags.
    f.SetTagLists({"", "", ""});
    EXPECT_EQ(f.BlockTags().Entries(), kVerbatim);
}

TEST(CTagListTest, TextsAreCopied)
{
    CHtmlFormatter f;
    std::string text = "DIV";
    f.SetTagLists({text, text, text});
    // The new text is as long as the old one and would normally take its place in memory, so a
    // list that only pointed into the string would now hold XXX and fail the lookups of div.
    text = "XXX";
    EXPECT_TRUE(f.IsBlockTag("div"));
    EXPECT_TRUE(f.FCrTags().Contains("div"));
    EXPECT_FALSE(f.BCrTags().Contains("xxx"));
}

// Block lookups take one leading slash off the name and search for the rest, so /Table finds TABLE
// as a closing tag. Only one slash goes: //table leaves /table, which is no entry. The entry /X
// can't be reached, since /x is searched as x and x has no entry of that form.
TEST(CTagListTest, BlockLookups)
{
    CHtmlFormatter f;
    f.SetTagLists({"TABLE\n/X\n\202a", "/TR\nBR", "BR"});
    struct Case
    {
        std::string_view name;
        bool block, open, close;
        // Most cases use the two-byte reading; the last two repeat \202A in UTF-8, where it meets
        // the entry \202a because the letter stands alone.
        PageEncoding enc = PageEncoding::TwoByte;
    } cases[] = {
        {"table", true, true, false},
        {"/Table", true, false, true},
        {"TABLE", true, true, false},
        {"//table", false, false, false},
        {"table/", false, false, false},
        {"tab", false, false, false},
        {"", false, false, false},
        {"/", false, false, false},
        // An entry beginning with "/" matches no ordinary tag.
        {"/x", false, false, false},
        {"x", false, false, false},
        // The verbatim tags are block tags whatever the user's list holds.
        {"script", true, true, false},
        {"/SCRIPT", true, false, true},
        {"/listing", true, false, true},
        {"\202A", false, false, false},
        {"/\202A", false, false, false},
        {"\202A", true, true, false, PageEncoding::Utf8},
        {"/\202A", true, false, true, PageEncoding::Utf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.name)));
        // A block tag is either an opening or a closing one, so the first answer is true exactly
        // when one of the next two is.
        EXPECT_EQ(f.IsBlockTag(c.name, c.enc), c.block);
        EXPECT_EQ(f.IsBlockOpenTag(c.name, c.enc), c.open);
        EXPECT_EQ(f.IsBlockCloseTag(c.name, c.enc), c.close);
    }
}

// Unlike the block lookups, these lists treat the slash as part of the name: an entry BR covers
// neither /br nor br/, and /TR does not cover tr. That is why a br written with a slash at its end
// gets no line breaks in the worked examples of the formatter.
TEST(CTagListTest, LineBreakListsCompareTheNameAsWritten)
{
    CHtmlFormatter f;
    f.SetTagLists({"", "/TR\n!", "BR"});
    EXPECT_TRUE(f.BCrTags().Contains("br"));
    EXPECT_FALSE(f.BCrTags().Contains("/br"));
    EXPECT_FALSE(f.BCrTags().Contains("br/"));
    EXPECT_TRUE(f.FCrTags().Contains("/tr"));
    EXPECT_FALSE(f.FCrTags().Contains("tr"));
    EXPECT_TRUE(f.FCrTags().Contains("!"));
    EXPECT_FALSE(f.FCrTags().Contains("!doctype"));
}

} // namespace
} // namespace bf
