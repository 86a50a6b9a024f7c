// SPDX-License-Identifier: MIT
// The tag index's one lookup answers both the tag lists' traits and the render-safe mode's kinds
// of the element a tag opens or closes.
#include "engine/CTagIndex.h"
#include "engine/CTagList.h"
#include "engine/RenderSafeElements.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace bf {
namespace {

// Texts of the four tag lists, one name to a line, that IndexOf parses into an index; `what`
// labels a failure.
struct Lists
{
    const char* what;
    std::string block, fcr, bcr, verbatim;
};

CTagIndex IndexOf(const Lists& lists)
{
    CTagList block, fcr, bcr, verbatim;
    ParseTagList(block, lists.block);
    ParseTagList(fcr, lists.fcr);
    ParseTagList(bcr, lists.bcr);
    ParseTagList(verbatim, lists.verbatim);
    CTagIndex index;
    // The four arguments share one type, so a swapped pair would compile and give tags the wrong
    // traits. The lists end with this function while the index lives on, so callers rely on it
    // needing nothing from them after Build.
    index.Build(block, fcr, bcr, verbatim);
    return index;
}

/// Six hundred names: more than the index places one to a cell, so that it probes cell after cell.
std::string ManyNames()
{
    std::string names;
    // The number keeps the names distinct, X0 to X599, so no entry repeats another.
    for (int i = 0; i < 600; ++i)
        names += "X" + std::to_string(i) + "\n";
    return names;
}

// The second test takes the shipped lists by position, as kLists[1], so a new row belongs after
// them.
const std::vector<Lists> kLists = {
    {"no lists", "", "", "", ""},
    {"the shipped lists", "HTML\nBODY\nDIV\nTABLE\nTR\nUL\nPRE\nSCRIPT\n", "P\nLI\nTD\nBR\nH1\n!\n", "/P\n/LI\nBR\n",
     "SCRIPT\nPRE\n"},
    {"an entry with a high byte, a table per encoding", "DIV\n\xC3\xA9L\n", "P\n", "", ""},
    {"a list too long to place", ManyNames(), "P\n", "", ""},
};

std::string Upper(std::string_view name)
{
    std::string upper(name);
    // Folds ASCII by range, whatever the locale: "h1" becomes "H1", its digit unchanged.
    for (char& c : upper)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return upper;
}

TEST(TagIndexKindsTest, EveryListedElementHasTheModesKindsAsAStartAndAnEndTagInEitherCase)
{
    for (const Lists& lists : kLists) {
        const CTagIndex index = IndexOf(lists);
        // The list's own kind byte goes unused because an element can have several kinds: "table"
        // is both kTablePart and kTableElement. Comparing with one list's byte would fail there,
        // so the expected value is looked up by element.
        safe::EachElementList([&](const auto& elements, std::uint8_t) {
            for (const std::string_view element : elements) {
                // Looked up once from the bare name, since a start tag and its end tag must give
                // the same kinds. "script" thus carries both the start tag and the end tag flag in
                // either form.
                const std::uint8_t want = safe::kElementKinds.Of(safe::ElementKey(element));
                for (const std::string& name :
                     {std::string(element), Upper(element), "/" + std::string(element), "/" + Upper(element)}) {
                    // With a high byte in a list there is a table per encoding, and the kinds must
                    // be found in each.
                    for (PageEncoding enc : {PageEncoding::Utf8, PageEncoding::TwoByte, PageEncoding::ShiftJis})
                        EXPECT_EQ(index.EntryOf(name, enc).kinds, want) << lists.what << ": " << name;
                }
            }
            return true;
        });
    }
}

TEST(TagIndexKindsTest, TheKindsLeaveTheTraitsAsTheListsSayAndOtherNamesHaveNone)
{
    struct Case
    {
        std::string_view name;
        // Follows from the lists: "div" is a block entry, so it breaks on both sides and opens,
        // while "/DIV" closes instead. "p" is in fcr only and breaks before; "/P" in bcr makes
        // "/p" break after.
        std::uint8_t traits;
        std::uint8_t kinds;
    } cases[] = {
        // In the mode's lists only: no traits.
        {"address", 0, safe::kBlockElement},
        {"/Strong", 0, safe::kGapKeepingElement},
        {"caption", 0, safe::kTablePart},
        // In both.
        {"div", kTagBreakBefore | kTagBreakAfter | kTagOpens, safe::kBlockElement},
        {"/DIV", kTagBreakBefore | kTagBreakAfter | kTagCloses, safe::kBlockElement},
        {"p", kTagBreakBefore, safe::kBlockElement},
        {"/p", kTagBreakAfter, safe::kBlockElement},
        {"table", kTagBreakBefore | kTagBreakAfter | kTagOpens, safe::kTablePart | safe::kTableElement},
        {"script", kTagBreakBefore | kTagBreakAfter | kTagOpens | kTagVerbatim,
         safe::kShowsNothingAsStartTag | safe::kShowsNothingAsEndTag | safe::kVerbatimElement},
        // In the tag lists only.
        {"html", kTagBreakBefore | kTagBreakAfter | kTagOpens, safe::kShowsNothingAsStartTag},
        {"!", kTagBreakBefore, 0},
        // In neither, or not an element name as written.
        {"span", 0, 0},
        {"/span", 0, 0},
        {"p/", 0, 0},
        {"//p", 0, 0},
        {"", 0, 0},
        {"figcaptionfigcaption", 0, 0},
    };
    const CTagIndex index = IndexOf(kLists[1]);
    for (const Case& c : cases) {
        const CTagIndex::Entry entry = index.EntryOf(c.name, PageEncoding::Utf8);
        EXPECT_EQ(entry.traits, c.traits) << c.name;
        EXPECT_EQ(entry.kinds, c.kinds) << c.name;
        // Traits must agree with the entry's traits for the same name.
        EXPECT_EQ(index.Traits(c.name, PageEncoding::Utf8), c.traits) << c.name;
    }
}

} // namespace
} // namespace bf
