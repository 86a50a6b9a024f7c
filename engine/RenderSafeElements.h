// SPDX-License-Identifier: MIT
// What a browser reads, under its own style sheet: the render-safe mode's knowledge of HTML's
// elements and of what a "<" begins (RenderSafeRules.cpp).
#pragma once

#include "engine/PageEncoding.h"
#include "engine/RenderSafeState.h"
#include "engine/ShortName.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bf::safe {

constexpr bool IsHtmlSpace(std::uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

constexpr char AsciiLower(std::uint8_t c)
{
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

/// Elements whose tags stand at the edge of a block box, so that white space beside them never
/// shows; the line break too. Not html, head, body, form, dialog, details, summary (ignored,
/// misnested, hidden or moved) nor the table's parts.
inline constexpr std::array<std::string_view, 38> kBlockElements = {
    "address", "article",  "aside",      "blockquote", "br",     "center",  "dd",      "dir",  "div",  "dl",
    "dt",      "fieldset", "figcaption", "figure",     "footer", "h1",      "h2",      "h3",   "h4",   "h5",
    "h6",      "header",   "hgroup",     "hr",         "legend", "li",      "listing", "main", "menu", "nav",
    "ol",      "p",        "plaintext",  "pre",        "search", "section", "ul",      "xmp",
};

/// White space between two tags beside these stays inside the table, where nothing shows it.
inline constexpr std::array<std::string_view, 10> kTableParts = {
    "caption", "col", "colgroup", "table", "tbody", "td", "tfoot", "th", "thead", "tr",
};

/// Tags after which a page that showed nothing before still shows nothing.
inline constexpr std::array<std::string_view, 14> kShowNothingStartTags = {
    "html", "head",     "body",     "base",   "basefont", "bgsound",  "link",
    "meta", "noscript", "noframes", "script", "style",    "template", "title",
};
inline constexpr std::array<std::string_view, 7> kShowNothingEndTags = {
    "head", "noscript", "noframes", "script", "style", "template", "title",
};

/// While one of these is open, or was left open, every gap counts: a formatting element left
/// open is copied again by the browser after white space, and q's closing mark follows it.
inline constexpr std::array<std::string_view, 15> kGapKeepingElements = {
    "a", "b", "big", "code", "em", "font", "i", "nobr", "q", "s", "small", "strike", "strong", "tt", "u",
};

/// Elements whose content the browser reads as text or shows with its white space.
inline constexpr std::array<std::string_view, 11> kVerbatimElements = {
    "iframe", "listing", "noembed", "noframes", "plaintext", "pre", "script", "style", "textarea", "title", "xmp",
};

inline constexpr std::array<std::string_view, 1> kTable = {"table"};

/// The lists an element name stands in, as bits: looked up once per tag.
enum ElementKind : std::uint8_t
{
    kBlockElement = 1,
    kTablePart = 2,
    kShowsNothingAsStartTag = 4,
    kShowsNothingAsEndTag = 8,
    kGapKeepingElement = 16,
    kVerbatimElement = 32,
    kTableElement = 64,
};

/// Calls `add(names, kind)` for each list of element names above with its ElementKind, while
/// it returns true: every table of the kinds is built from this one walk.
template <class Add>
constexpr bool EachElementList(Add add)
{
    return add(kBlockElements, kBlockElement) && add(kTableParts, kTablePart) &&
           add(kShowNothingStartTags, kShowsNothingAsStartTag) && add(kShowNothingEndTags, kShowsNothingAsEndTag) &&
           add(kGapKeepingElements, kGapKeepingElement) && add(kVerbatimElements, kVerbatimElement) &&
           add(kTable, kTableElement);
}

/// An element name of at most RenderSafeState::kElementNameBytes bytes, as the words of a
/// ShortName hold it once loaded from memory: names are compared and looked up as numbers.
constexpr ShortName ElementKey(std::string_view name)
{
    ShortName key;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const std::size_t place = std::endian::native == std::endian::little ? i % 8 : 7 - i % 8;
        (i < 8 ? key.lo : key.hi) |= std::uint64_t{static_cast<std::uint8_t>(name[i])} << (8 * place);
    }
    key.size = static_cast<std::uint32_t>(name.size());
    return key;
}

/// A name longer than any the mode knows: equal to none.
inline constexpr ShortName kLongElementName = {0, 0, RenderSafeState::kElementNameBytes + 1};

/// Every name of the lists above with the lists it stands in, each in a cell of its own: the
/// hash's multiplier is found, as the table is built, so that no two names share a cell. A
/// lookup is one hash, one cell and no branch, as whether a tag's name is listed follows no
/// pattern.
class ElementKinds
{
public:
    constexpr ElementKinds();

    /// The ElementKind bits of the name `key` (in small letters); 0 for a name in no list.
    constexpr std::uint8_t Of(const ShortName& key) const
    {
        const Cell& cell = m_cells[Hash(key, m_multiplier)];
        const bool same = ((cell.lo ^ key.lo) | (cell.hi ^ key.hi) | (cell.size ^ key.size)) == 0;
        return static_cast<std::uint8_t>(cell.kinds & (0u - static_cast<unsigned>(same)));
    }

private:
    static constexpr unsigned kCellBits = 9; // over five times the names: a multiplier is soon found
    static constexpr std::size_t kCells = std::size_t{1} << kCellBits;

    /// A name's key as two words and its size (0 in a free cell, which no name has), with the
    /// lists it stands in.
    struct Cell
    {
        std::uint64_t lo = 0;
        std::uint64_t hi = 0;
        std::uint32_t size = 0;
        std::uint8_t kinds = 0;
    };

    static constexpr std::size_t Hash(const ShortName& key, std::uint64_t multiplier)
    {
        return static_cast<std::size_t>(((key.lo * multiplier) ^ (key.hi * 0xC2B2AE3D27D4EB4Full)) >> (64 - kCellBits));
    }

    /// Places every name of the lists under `multiplier`; false when two share a cell.
    constexpr bool Place(std::uint64_t multiplier);

    template <std::size_t N>
    constexpr bool Add(const std::array<std::string_view, N>& names, std::uint8_t kind)
    {
        for (const std::string_view name : names) {
            const ShortName key = ElementKey(name);
            Cell& cell = m_cells[Hash(key, m_multiplier)];
            if (cell.size != 0 && (cell.lo != key.lo || cell.hi != key.hi || cell.size != key.size))
                return false;
            cell.lo = key.lo;
            cell.hi = key.hi;
            cell.size = key.size;
            cell.kinds |= kind;
        }
        return true;
    }

    std::array<Cell, kCells> m_cells{};
    std::uint64_t m_multiplier = 0;
};

constexpr bool ElementKinds::Place(std::uint64_t multiplier)
{
    m_cells = {};
    m_multiplier = multiplier;
    return EachElementList([this](const auto& names, std::uint8_t kind) { return Add(names, kind); });
}

// Defined after the class, where the templates it calls are complete for a constant evaluation.
constexpr ElementKinds::ElementKinds()
{
    // Odd multipliers in turn, from the golden ratio's, until one gives every name a cell of its own.
    std::uint64_t multiplier = 0x9E3779B97F4A7C15ull;
    while (!Place(multiplier))
        multiplier += 0x2545F4914F6CDD1Eull;
}

inline constexpr ElementKinds kElementKinds;

/// What the "<" at `p` begins; [p, end) holds the lookahead or the rest of the page.
inline SafeMarkup MarkupAt(const std::uint8_t* p, const std::uint8_t* end)
{
    const std::ptrdiff_t size = end - p;
    const std::uint8_t next = size > 1 ? p[1] : 0;
    if (IsAsciiLetter(next))
        return SafeMarkup::StartTag;
    if (next == '/' && size > 2 && IsAsciiLetter(p[2]))
        return SafeMarkup::EndTag;
    const std::string_view rest(reinterpret_cast<const char*>(p),
                                static_cast<std::size_t>(std::min<std::ptrdiff_t>(size, 9)));
    if (rest.starts_with("<!--"))
        return SafeMarkup::Comment;
    if (rest == "<![CDATA[")
        return SafeMarkup::CData;
    if (next == '!' || next == '?' || (next == '/' && size > 2))
        return SafeMarkup::Declaration;
    return SafeMarkup::Text;
}

/// The bytes that end an element name as the browser reads it: white space, "/" and ">".
inline constexpr std::array<bool, 256> kElementNameEnds = [] {
    std::array<bool, 256> t{};
    for (const char c : std::string_view(" \t\n\f\r/>"))
        t[static_cast<std::uint8_t>(c)] = true;
    return t;
}();

/// The element name of `n` bytes at `p`, in small letters; kLongElementName for a name longer
/// than any the mode knows.
inline ShortName ElementNameOf(const std::uint8_t* p, std::size_t n, const std::uint8_t* end)
{
    if (n > RenderSafeState::kElementNameBytes)
        return kLongElementName;
    const ShortName name = end - p >= static_cast<std::ptrdiff_t>(ShortName::kMaxBytes)
                               ? ShortName::Load(p, n)
                               : ShortName::Copy(reinterpret_cast<const char*>(p), n);
    return name.Recased<false>();
}

/// The element name that starts at `p`, in small letters, up to white space, "/" or ">" (as
/// ElementNameOf).
inline ShortName ElementNameAt(const std::uint8_t* p, const std::uint8_t* end)
{
    const std::size_t most =
        static_cast<std::size_t>(std::min<std::ptrdiff_t>(end - p, RenderSafeState::kElementNameBytes + 1));
    std::size_t n = 0;
    while (n < most && !kElementNameEnds[p[n]])
        ++n;
    return ElementNameOf(p, n, end);
}

/// `kinds` holds the ElementKind bits of `name`.
inline SafeNeighbour SideOf(SafeMarkup kind, const ShortName& name, std::uint8_t kinds)
{
    if (kind == SafeMarkup::StartTag && (kinds & kBlockElement))
        return SafeNeighbour::Block;
    // An end tag of an element with no content closes nothing and is dropped, except </br>.
    if (kind == SafeMarkup::EndTag && (kinds & kBlockElement) && !(name == ElementKey("hr")))
        return SafeNeighbour::Block;
    if ((kind == SafeMarkup::StartTag || kind == SafeMarkup::EndTag) && (kinds & kTablePart))
        return SafeNeighbour::TablePart;
    return SafeNeighbour::Shown;
}

inline bool ShowsNothing(SafeMarkup kind, std::uint8_t kinds)
{
    switch (kind) {
    case SafeMarkup::StartTag:
        return (kinds & kShowsNothingAsStartTag) != 0;
    case SafeMarkup::EndTag:
        return (kinds & kShowsNothingAsEndTag) != 0;
    case SafeMarkup::Text:
        return false;
    default:
        return true;
    }
}

/// The element name whose end tag ends the verbatim content of the element `name` (in small
/// letters): its own, but none for plaintext, whose content runs to the end of the page.
inline ShortName AwaitedEndTagOf(const ShortName& name)
{
    return name == ElementKey("plaintext") ? ShortName{} : name;
}

/// Whether a ">" `at` bytes after the "<" of `markup` (a comment, CDATA section or declaration)
/// ends it, with `lastBytes` the page's three bytes before it, the latest lowest.
inline bool EndsMarkup(SafeMarkup markup, std::uint64_t at, std::uint32_t lastBytes)
{
    const auto before = [&](int k) { return static_cast<char>((lastBytes >> (8 * (k - 1))) & 0xFF); };
    switch (markup) {
    case SafeMarkup::Comment:
        return at == 4 || (at == 5 && before(1) == '-') || (at >= 6 && before(1) == '-' && before(2) == '-') ||
               (at >= 7 && before(1) == '!' && before(2) == '-' && before(3) == '-');
    case SafeMarkup::CData:
        return at >= 11 && before(1) == ']' && before(2) == ']';
    default:
        return true;
    }
}

/// The page's last three bytes, `lastBytes` as EndsMarkup reads them, after the byte `b`.
constexpr std::uint32_t WithLastByte(std::uint32_t lastBytes, std::uint8_t b)
{
    return ((lastBytes << 8) | b) & 0xFFFFFFu;
}

/// Whether an end tag ends the verbatim content of the element `awaited` (in small letters; size
/// 0 for none, as for plaintext, whose content runs to the end of the page).
[[gnu::always_inline]] inline bool EndsAtEndTag(const ShortName& awaited)
{
    return awaited.size != 0;
}

/// Whether start tags of the element `awaited` nest inside its verbatim content: preformatted
/// text is markup to the browser, and a pre in a pre ends at its own end tag.
[[gnu::always_inline]] inline bool StartTagsNest(const ShortName& awaited)
{
    return awaited == ElementKey("pre") || awaited == ElementKey("listing");
}

/// Whether the "<" at `p`, with the page's bytes up to `end` after it, ends the verbatim content
/// of the element `awaited` (in small letters; size 0 for none): an end tag of the element ends
/// it, but where its start tags nest (StartTagsNest) each one counted in `nesting` takes an end
/// tag first. Most "<" there begin no tag of the element: the first letter of the name tells
/// before the name is read.
[[gnu::always_inline]] inline bool EndsVerbatimAt(const std::uint8_t* p, const std::uint8_t* end,
                                                  const ShortName& awaited, std::int64_t& nesting)
{
    const bool endTag = end - p > 2 && p[1] == '/';
    const std::uint8_t* const name = p + (endTag ? 2 : 1);
    if (name == end || (*name | 0x20) != awaited.FirstByte() || !(ElementNameAt(name, end) == awaited)) [[likely]]
        return false;
    if (!endTag) {
        if (StartTagsNest(awaited))
            ++nesting;
        return false;
    }
    if (nesting == 0)
        return true;
    --nesting;
    return false;
}

constexpr bool IsElement(SafeMarkup m)
{
    return m == SafeMarkup::StartTag || m == SafeMarkup::EndTag;
}

} // namespace bf::safe
