// SPDX-License-Identifier: MIT
#pragma once

// What a browser reads at a "<" of a page, and which elements' surrounding white space it never
// shows: the knowledge of HTML that the reference model's render-safe mode rests on, stated from
// the HTML parser's rules, not from the user's tag lists. Header-only, so that every program
// built from the model alone (the fuzz targets among them) has it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace bf::test::html {

/// The browser's white space between attributes and after tag names.
constexpr bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

constexpr bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline std::string AsciiLower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

/// What a "<" begins, as the browser's tokenizer reads it.
enum class Markup
{
    Text,        ///< not followed by a letter, "/", "!" or "?": the "<" is shown as text
    StartTag,    ///< "<" and a letter
    EndTag,      ///< "</" and a letter
    Comment,     ///< "<!--", up to "-->" (or "--!>", or at once for "<!-->" and "<!--->")
    CData,       ///< "<![CDATA[", up to "]]>"
    Declaration, ///< any other "<!", "<?" or "</": up to the first ">"
};

/// What the "<" at the start of `rest` begins.
inline Markup MarkupAt(std::string_view rest)
{
    const char next = rest.size() > 1 ? rest[1] : '\0';
    if (IsAsciiLetter(next))
        return Markup::StartTag;
    if (next == '/' && rest.size() > 2 && IsAsciiLetter(rest[2]))
        return Markup::EndTag;
    if (rest.substr(0, 4) == "<!--")
        return Markup::Comment;
    if (rest.substr(0, 9) == "<![CDATA[")
        return Markup::CData;
    if (next == '!' || next == '?' || (next == '/' && rest.size() > 2))
        return Markup::Declaration;
    return Markup::Text;
}

/// Bytes from the "<" at the start of `rest` up to (not including) the ">" that ends the comment,
/// CDATA section or declaration it begins; the whole of `rest` when none does.
inline std::size_t MarkupEnd(std::string_view rest, Markup kind)
{
    if (kind == Markup::CData) {
        const std::size_t at = rest.find("]]>", 9);
        return at == std::string_view::npos ? rest.size() : at + 2;
    }
    if (kind != Markup::Comment) {
        const std::size_t at = rest.find('>', 1);
        return at == std::string_view::npos ? rest.size() : at;
    }
    for (std::size_t at = rest.find('>', 4); at != std::string_view::npos; at = rest.find('>', at + 1)) {
        const std::string_view text = rest.substr(4, at - 4);
        if (text.empty() || text == "-" || text.ends_with("--") || text.ends_with("--!"))
            return at;
    }
    return rest.size();
}

/// The element name of the start or end tag whose name begins at `rest`, in small letters, as
/// the browser reads it: up to white space, "/" or ">".
inline std::string ElementNameAt(std::string_view rest)
{
    std::size_t n = 0;
    while (n < rest.size() && !IsSpace(rest[n]) && rest[n] != '/' && rest[n] != '>')
        ++n;
    return AsciiLower(rest.substr(0, n));
}

template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

/// Elements whose start and end tags stand at the edge of a block box under the browser's own
/// style sheet, so that white space beside either tag, on either side, is never shown: it ends
/// or begins a line. The line break (also written "</br>") belongs here for the same reason.
/// Left out on purpose: html, head and body (a second one is ignored), form (often misnested,
/// then ignored), dialog, details and summary (hidden or moved), and the table's parts (below).
inline constexpr std::array<std::string_view, 38> kBlockElements = {
    "address", "article",  "aside",      "blockquote", "br",     "center",  "dd",      "dir",  "div",  "dl",
    "dt",      "fieldset", "figcaption", "figure",     "footer", "h1",      "h2",      "h3",   "h4",   "h5",
    "h6",      "header",   "hgroup",     "hr",         "legend", "li",      "listing", "main", "menu", "nav",
    "ol",      "p",        "plaintext",  "pre",        "search", "section", "ul",      "xmp",
};

/// The table's parts: white space between two tags is never shown beside them (it stays inside
/// the table, where nothing shows it), but text beside them may be moved out in front of the table.
inline constexpr std::array<std::string_view, 10> kTableParts = {
    "caption", "col", "colgroup", "table", "tbody", "td", "tfoot", "th", "thead", "tr",
};

/// Start tags that show nothing, so that while only they (and comments and declarations) have
/// come, the page has shown nothing and its white space is all before its first line.
inline constexpr std::array<std::string_view, 14> kShowNothingStartTags = {
    "html", "head",     "body",     "base",   "basefont", "bgsound",  "link",
    "meta", "noscript", "noframes", "script", "style",    "template", "title",
};
inline constexpr std::array<std::string_view, 7> kShowNothingEndTags = {
    "head", "noscript", "noframes", "script", "style", "template", "title",
};

/// Elements that, while open or left open, make every gap count. The formatting elements: when
/// one was closed by its parent's end tag without its own, every white space character after a
/// tag makes the browser copy it into the tree again (it "reconstructs" it), so a gap that gains
/// or loses all its white space changes the tree. And q: its closing quote mark follows the
/// white space a block's start tag would otherwise end the line with. Start tags (a
/// self-closing one too: HTML ignores the slash) open, end tags close.
inline constexpr std::array<std::string_view, 15> kGapKeepingElements = {
    "a", "b", "big", "code", "em", "font", "i", "nobr", "q", "s", "small", "strike", "strong", "tt", "u",
};

/// Elements whose content the browser reads as text, or shows with its white space as it is:
/// copied as it is up to the end tag the browser ends it at (plaintext has none).
inline constexpr std::array<std::string_view, 11> kVerbatimElements = {
    "iframe", "listing", "noembed", "noframes", "plaintext", "pre", "script", "style", "textarea", "title", "xmp",
};

/// How the white space beside a tag may change.
enum class Side
{
    Shown,     ///< it may render: kept
    Block,     ///< never shown
    TablePart, ///< never shown when the other side is a tag too
};

inline Side SideOf(Markup kind, std::string_view name)
{
    if (kind == Markup::StartTag && OneOf(kBlockElements, name))
        return Side::Block;
    // An end tag of an element with no content closes nothing and is dropped, except </br>.
    if (kind == Markup::EndTag && OneOf(kBlockElements, name) && name != "hr")
        return Side::Block;
    if ((kind == Markup::StartTag || kind == Markup::EndTag) && OneOf(kTableParts, name))
        return Side::TablePart;
    return Side::Shown;
}

/// True for a tag after which the page has still shown nothing.
inline bool ShowsNothing(Markup kind, std::string_view name)
{
    switch (kind) {
    case Markup::StartTag:
        return OneOf(kShowNothingStartTags, name);
    case Markup::EndTag:
        return OneOf(kShowNothingEndTags, name);
    case Markup::Comment:
    case Markup::CData:
    case Markup::Declaration:
        return true;
    case Markup::Text:
        break;
    }
    return false;
}

} // namespace bf::test::html
