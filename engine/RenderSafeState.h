// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ShortName.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace bf {

/// What a "<" begins, as a browser's tokenizer reads it.
enum class SafeMarkup : std::uint8_t
{
    Text,        ///< not followed by a letter, "/", "!" or "?": the "<" is shown as text
    StartTag,    ///< "<" and a letter
    EndTag,      ///< "</" and a letter
    Comment,     ///< "<!--", up to "-->" (or "--!>", or at once for "<!-->" and "<!--->")
    CData,       ///< "<![CDATA[", up to "]]>"
    Declaration, ///< any other "<!", "<?" or "</": up to the first ">"
};

/// What stands on one side of a gap between two things written, for a browser.
enum class SafeNeighbour : std::uint8_t
{
    Edge,      ///< the start or end of the page
    Text,      ///< a text character
    Shown,     ///< a tag beside which white space may show
    Block,     ///< a tag beside which it never shows
    TablePart, ///< a tag beside which it never shows when the other side is a tag too
};

/// Where a browser's tokenizer stands between a tag's name and its ">".
enum class SafeAttribute : std::uint8_t
{
    Opening, ///< the "/" of an end tag
    TagName,
    BeforeName,
    Name,
    AfterName,
    BeforeValue,
    Quoted,
    Unquoted,
    AfterQuoted,
    SelfClosing,
};

/// How far an attribute's name matches "style", in either case, the only name the mode tells
/// apart: held in place, as every attribute of every tag sets it. Most names differ from it in
/// their first byte, after which none of their bytes is looked at.
struct AttributeNameStart
{
    void Clear() { matched = 0; }
    void Add(char c)
    {
        // Setting bit 5 makes a capital its small letter, and no other byte one of them.
        if (matched < kNoMatch)
            matched = (c | 0x20) == kStyle[matched] ? matched + 1 : kNoMatch;
    }
    /// Adds the bytes [p, q) of the name.
    void Add(const std::uint8_t* p, const std::uint8_t* q)
    {
        for (; p < q && matched < kNoMatch; ++p)
            Add(static_cast<char>(*p));
    }
    bool IsStyle() const { return matched == 5; }

    /// Its last byte ends the match: no byte with bit 5 set is 0.
    static constexpr char kStyle[] = "style";
    static constexpr std::uint8_t kNoMatch = sizeof kStyle;
    std::uint8_t matched = 0; ///< bytes of "style" matched so far; kNoMatch once it cannot be it
};

/// The render-safe mode's state between two pieces of a page (RenderSafeRules.h), but for its
/// strings. Bounded whatever the page: the gap holds at most what the rules write between two
/// things (line ends, a blank and the indentation), names are kept only as far as the browser's
/// elements are told apart, and the counters are numbers. Plain values: the rules copy it in for
/// a run and back after it, so that it is theirs alone while they write.
struct RenderSafeValues
{
    /// Names longer than this are no element the mode knows.
    static constexpr std::size_t kElementNameBytes = 12;

    // The default rules' state, as the mode runs them.
    bool inTag = false;
    bool inName = false;
    bool inVerbatim = false;
    bool textSeen = false;
    bool suppressBlank = true;
    bool atLineStart = true;
    bool needIndent = true;
    std::int64_t depth = 0;
    std::uint8_t traits = 0; ///< TagTrait set of the open tag, once its name is complete

    // The gap since the last thing written.
    /// A blank, two line ends and the deepest indentation, with room to be stored whole.
    static constexpr std::size_t kGapBytes = 48;
    std::array<char, kGapBytes> gap{}; ///< what the default rules write in it: its first gapBytes
    std::uint8_t gapBytes = 0;
    std::uint8_t gapSource = 0;               ///< 0 no white space, 1 blanks only, 2 a line feed
    SafeNeighbour left = SafeNeighbour::Edge; ///< what stands before it
    bool nothingShown = true;                 ///< no text and no tag that shows anything yet

    // The open tag, as the browser reads it.
    SafeMarkup markup = SafeMarkup::Text;
    SafeNeighbour tagSide = SafeNeighbour::Shown;
    ShortName elementName;         ///< in small letters; one longer than kElementNameBytes equals none
    std::uint8_t elementKinds = 0; ///< the lists of the mode's rules that elementName stands in
    std::uint64_t markupBytes = 0; ///< bytes since the "<" of a comment, CDATA section or declaration
    bool markupEnds = true;        ///< false once its end fell inside a two-byte character: it never ends
    std::uint32_t lastBytes = 0;   ///< the page's last three bytes, the latest lowest
    SafeAttribute attribute = SafeAttribute::Opening;
    char quote = '"';
    AttributeNameStart attributeName;
    bool valueLayout = false; ///< the value names display, float or position
    bool valueSpace = false;  ///< the value names white-space

    // What stays open.
    ShortName awaitedEndTag; ///< inside verbatim content: the element name that ends it (size 0: none)
    bool verbatimRaisedDepth = false;
    std::int64_t verbatimNesting = 0; ///< pre start tags inside a pre, not yet ended
    std::int64_t openFormatting = 0;  ///< formatting and q start tags not yet matched by end tags
    std::int64_t openTables = 0;      ///< table start tags not yet matched by end tags
    bool styledLayout = false;        ///< a style attribute set the layout: no gap is free
    bool keptSpace = false;           ///< one set how white space shows: every gap is copied
};

/// What one tag name tells, as the page's tags are taken whole: its traits in the tag lists and
/// what the mode knows of its element. Kept for the names of a page as they come, so that most
/// tags take one lookup for all of it.
struct SafeTagFacts
{
    ShortName key;                             ///< the name in capitals, "/" and all for an end tag (size 0: free)
    std::uint8_t traits = 0;                   ///< TagTrait set
    std::uint8_t kinds = 0;                    ///< ElementKind set of its element
    SafeNeighbour side = SafeNeighbour::Shown; ///< as SideOf tells it, before the table's rule
};

/// The render-safe mode's state between two pieces of a page: its values and its strings.
struct RenderSafeState : RenderSafeValues
{
    std::string tagName;   ///< the name collected so far, as the page has it
    std::string valueTail; ///< the attribute value's last bytes, in small letters
    /// The facts of the page's latest names, a cell for each by a hash of its bytes: bounded,
    /// a name that finds its cell taken by another replaces it.
    std::array<SafeTagFacts, 64> tagFacts{};
};

} // namespace bf
