// SPDX-License-Identifier: MIT
#include "tests/engine/ReferenceFormatter.h"

#include "engine/EncodingSniffer.h"
#include "tests/engine/HtmlReading.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace bf::test {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The most tabs written before a line, stated here rather than taken from the engine: results of
// pages nested deeper depend on it, so a change of the engine's bound must show as a difference.
constexpr long long kMaxIndentTabs = 32;

bool InRange(std::uint8_t b, int lo, int hi)
{
    return b >= lo && b <= hi;
}

/// Bytes of the well-formed UTF-8 sequence at `i`, or 1 when the byte stands alone.
std::size_t Utf8Length(std::string_view s, std::size_t i)
{
    const auto at = [&](std::size_t k) -> int { return i + k < s.size() ? static_cast<std::uint8_t>(s[i + k]) : -1; };
    const auto cont = [&](std::size_t k, int lo = 0x80, int hi = 0xBF) {
        const int b = at(k);
        return b >= lo && b <= hi;
    };
    const auto b = static_cast<std::uint8_t>(s[i]);
    if (InRange(b, 0xC2, 0xDF))
        return cont(1) ? 2 : 1;
    if (b == 0xE0)
        return cont(1, 0xA0) && cont(2) ? 3 : 1;
    if (InRange(b, 0xE1, 0xEC) || InRange(b, 0xEE, 0xEF))
        return cont(1) && cont(2) ? 3 : 1;
    if (b == 0xED)
        return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 1;
    if (b == 0xF0)
        return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 1;
    if (InRange(b, 0xF1, 0xF3))
        return cont(1) && cont(2) && cont(3) ? 4 : 1;
    if (b == 0xF4)
        return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 1;
    return 1;
}

/// Bytes of the character at `i`; 0 when its trail byte lies past the end of the page.
std::size_t CharLength(std::string_view s, std::size_t i, PageEncoding enc)
{
    const auto b = static_cast<std::uint8_t>(s[i]);
    if (b < 0x80)
        return 1;
    if (enc == PageEncoding::Utf8)
        return Utf8Length(s, i);
    if (enc == PageEncoding::ShiftJis && InRange(b, 0xA1, 0xDF))
        return 1;
    return i + 1 < s.size() ? 2 : 0;
}

char Recased(char c, bool upper)
{
    if (upper && c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    return c;
}

// The render-safe mode, stated as changes to the rules above. The browser's reading of the page
// (HtmlReading.h) decides what may change; the lists still decide the layout:
// - CR LF and a lone CR are each one line feed, as the browser reads them.
// - A "<" that the browser shows as text is text.
// - In a start or end tag, a quoted attribute value is copied as it is; a ">" inside it does
//   not end the tag. Only the element's name, as the browser reads it, is re-cased.
// - A comment, CDATA section or declaration is copied as it is, from its "<" to its end, name
//   and all; its name still places it by the lists.
// - The content of the elements the browser reads as text or shows with its white space
//   (kVerbatimElements, entered by the name the browser reads) is copied as it is up to the end
//   tag the browser ends it at (a pre or listing in one is counted); no indentation is written
//   before that end tag.
// - Each gap between two things written (a tag, a text character, the start or end of the page)
//   gets what the default rules write there only where the browser shows no white space there
//   (Free below): while the page has shown nothing, at its end, beside the tags of HTML's blocks,
//   and between two tags inside a table beside one of its parts; and nowhere while a formatting
//   element or a q is open or left open, nor after a style attribute that names display, float
//   or position. Elsewhere a gap without blanks stays empty, one of blanks only becomes one
//   blank, and one with a line feed becomes a line break and the indentation; after a style
//   attribute that names white-space, every gap is copied as it is.
class Model
{
public:
    Model(const CHtmlFormatter& lists, bool upper, bool indent, bool crlf, PageEncoding enc, bool renderSafe,
          std::string_view page)
        : m_lists(lists), m_upper(upper), m_indent(indent), m_lineEnd(crlf ? "\r\n" : "\n"), m_enc(enc),
          m_safe(renderSafe), m_page(page)
    {}

    std::string& Out() { return m_out; }

    /// The character `c`, which ends at byte `next` of the page.
    void Character(std::string_view c, std::size_t next)
    {
        const bool single = c.size() == 1;
        const char b = c[0];
        if (m_safe && SafeCharacter(c, next))
            return;
        const bool blank = single && (b == ' ' || b == '\t');
        const bool lineFeed = single && b == '\n';
        if (m_inName && !m_suppressBlank && (blank || lineFeed || (single && (b == '>' || b == '-'))))
            CompleteName();
        if (lineFeed)
            LineFeed();
        else if (blank)
            Blank(b);
        else if (single && b == '<' && !m_inTag)
            TagStart(next - 1);
        else if (single && b == '>' && m_inTag)
            TagEnd();
        else
            Other(c);
    }

    /// A "<" and a name left unfinished by the end of the page are written as they stood.
    void End()
    {
        CloseGap(Neighbour::Edge);
        if (m_inName)
            ((m_out += '<') += m_pending) += m_tagName;
    }

private:
    /// Which lists hold a tag's name as written.
    struct Listing
    {
        bool block = false; ///< the name less a leading "/": a closing tag's block is its opening tag's
        bool fcr = false;
        bool bcr = false;
        bool verbatim = false;
    };

    /// The lists of `name`, each looked up with `CTagList::Contains`, once per name of the page:
    /// a tag asks up to seven times, and a page's tags repeat their names.
    Listing ListingOf(const std::string& name)
    {
        for (const auto& [seen, listing] : m_listings) {
            if (seen == name)
                return listing;
        }
        std::string_view unslashed = name;
        if (!unslashed.empty() && unslashed[0] == '/')
            unslashed.remove_prefix(1);
        Listing listing;
        listing.block = m_lists.BlockTags().Contains(unslashed, m_enc);
        listing.fcr = m_lists.FCrTags().Contains(name, m_enc);
        listing.bcr = m_lists.BCrTags().Contains(name, m_enc);
        listing.verbatim = m_lists.VerbatimTags().Contains(name, m_enc);
        if (m_listings.size() < kRememberedNames)
            m_listings.emplace_back(name, listing);
        else
            m_listings[m_nextForgotten++ % kRememberedNames] = {name, listing};
        return listing;
    }

    bool Block(const std::string& n) { return ListingOf(n).block; }
    bool BlockOpen(const std::string& n) { return !(!n.empty() && n[0] == '/') && ListingOf(n).block; }
    bool BlockClose(const std::string& n) { return !n.empty() && n[0] == '/' && ListingOf(n).block; }

    std::string_view Indentation() const
    {
        static const std::string tabs(static_cast<std::size_t>(kMaxIndentTabs), '\t');
        if (m_indent && m_depth > 0)
            return std::string_view(tabs).substr(0, static_cast<std::size_t>(std::min(m_depth, kMaxIndentTabs)));
        return {};
    }

    /// The indentation, written in the gap before the next character or tag.
    void Indent() { Gap(Indentation()); }

    /// Blanks, line breaks and indentation between the things written: in the render-safe mode
    /// held until the gap closes.
    void Gap(std::string_view s)
    {
        if (m_safe)
            m_gap += s;
        else
            m_out += s;
    }

    // --- the render-safe mode

    /// What stands on one side of a gap, for the browser.
    enum class Neighbour
    {
        Edge,      ///< the start or end of the page
        Text,      ///< a text character
        Shown,     ///< a tag beside which white space may show
        Block,     ///< a tag beside which it never shows
        TablePart, ///< a tag beside which it never shows when the other side is a tag too
    };

    static Neighbour OfTag(html::Side side)
    {
        switch (side) {
        case html::Side::Block:
            return Neighbour::Block;
        case html::Side::TablePart:
            return Neighbour::TablePart;
        case html::Side::Shown:
            break;
        }
        return Neighbour::Shown;
    }

    /// True where the browser shows no white space between `left` and `right`: while the page
    /// has shown nothing, at its end, beside a block, and between two tags beside a table part;
    /// but never while an element that makes every gap count may be open.
    bool Free(Neighbour left, Neighbour right) const
    {
        const auto tag = [](Neighbour n) { return n != Neighbour::Edge && n != Neighbour::Text; };
        if (m_openFormatting > 0 || m_styledLayout)
            return false;
        return m_nothingShown || left == Neighbour::Edge || right == Neighbour::Edge || left == Neighbour::Block ||
               right == Neighbour::Block ||
               (tag(left) && tag(right) && (left == Neighbour::TablePart || right == Neighbour::TablePart));
    }

    /// The source's blanks and line feeds of the open gap: none, blanks only, or a line feed.
    void SourceGap(char c)
    {
        m_gapSource = std::max(m_gapSource, c == '\n' ? 2 : 1);
        m_gapBytes += c == '\n' ? std::string_view(m_lineEnd) : std::string_view(&c, 1);
    }

    /// Writes the open gap, now that `right` follows it, then starts the next.
    void CloseGap(Neighbour right)
    {
        if (!m_safe)
            return;
        if (m_keptSpace)
            m_out += m_gapBytes;
        else if (Free(m_left, right))
            m_out += m_gap;
        else if (m_gapSource == 1)
            m_out += ' ';
        else if (m_gapSource == 2)
            (m_out += m_lineEnd) += Indentation();
        m_gap.clear();
        m_gapBytes.clear();
        m_gapSource = 0;
    }

    /// A character of the render-safe mode's own rules; false when the default rules take it.
    bool SafeCharacter(std::string_view c, std::size_t next)
    {
        const char b = c.size() == 1 ? c[0] : '\0';
        if (m_inVerbatim && !m_inTag) {
            // Only the end tag the browser ends the content at is a tag here. Preformatted text
            // is markup to the browser: a pre in a pre ends at its own end tag.
            const html::Markup markup = b == '<' ? html::MarkupAt(m_page.substr(next - 1)) : html::Markup::Text;
            const bool nests = m_awaitedEndTag == "pre" || m_awaitedEndTag == "listing";
            if (markup == html::Markup::StartTag && nests &&
                html::ElementNameAt(m_page.substr(next)) == m_awaitedEndTag)
                ++m_verbatimNesting;
            if (markup == html::Markup::EndTag && !m_awaitedEndTag.empty() &&
                html::ElementNameAt(m_page.substr(next + 1)) == m_awaitedEndTag && m_verbatimNesting-- == 0) {
                m_verbatimNesting = 0;
                return false;
            }
            m_out += b == '\n' ? std::string_view(m_lineEnd) : c;
            return true;
        }
        if (m_inTag && m_markupEnd != 0) {
            // A comment, CDATA section or declaration: its name as collected, the rest as it is.
            if (next - c.size() == m_markupEnd)
                return false;
            if (m_inName && !m_suppressBlank && (b == ' ' || b == '\t' || b == '\n' || b == '>' || b == '-'))
                CompleteName();
            if (m_inName)
                return false;
            m_out += b == '\n' ? std::string_view(m_lineEnd) : c;
            return true;
        }
        if (m_inTag && m_markup != html::Markup::Text) {
            const bool quoted = m_attribute == Attribute::Quoted;
            Attributes(b);
            if (!quoted || m_attribute != Attribute::Quoted)
                return false;
            // Inside a quoted value: the name may still be collecting (as in «<a/b="x y">»).
            if (m_inName && !m_suppressBlank && (b == ' ' || b == '\t' || b == '\n' || b == '>' || b == '-'))
                CompleteName();
            if (m_inName && b != ' ' && b != '\t' && b != '\n')
                return false;
            m_out += b == '\n' ? std::string_view(m_lineEnd) : c;
            return true;
        }
        if (!m_inTag && (b == ' ' || b == '\t' || b == '\n'))
            SourceGap(b);
        if (!m_inTag && b == '<' && html::MarkupAt(m_page.substr(next - 1)) == html::Markup::Text) {
            Other(c);
            return true;
        }
        return false;
    }

    /// The browser's tokenizer between a tag's name and its ">", one character at a time.
    enum class Attribute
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

    /// The tokenizer's step for `b`, keeping the name and value of the attribute it is in.
    void Attributes(char b)
    {
        const Attribute before = m_attribute;
        AttributeStep(b);
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (m_attribute == Attribute::Name) {
            if (before != Attribute::Name)
                m_attributeName.clear();
            m_attributeName += lower(b);
        }
        if (m_attribute == Attribute::Quoted) {
            if (before != Attribute::Quoted)
                m_attributeValue.clear();
            else
                m_attributeValue += lower(b);
        } else if (m_attribute == Attribute::Unquoted) {
            if (before != Attribute::Unquoted)
                m_attributeValue.clear();
            m_attributeValue += lower(b);
        } else if (before == Attribute::Quoted || before == Attribute::Unquoted) {
            AttributeDone();
        }
    }

    /// A style attribute that lays elements out otherwise than the browser's own style sheet
    /// does: from here on no gap is free; one that keeps white space: every gap is copied.
    void AttributeDone()
    {
        if (m_attributeName != "style")
            return;
        for (const std::string_view layout : {"display", "float", "position"}) {
            if (m_attributeValue.find(layout) != std::string::npos)
                m_styledLayout = true;
        }
        if (m_attributeValue.find("white-space") != std::string::npos)
            m_styledLayout = m_keptSpace = true;
    }

    void AttributeStep(char b)
    {
        const bool space = html::IsSpace(b);
        switch (m_attribute) {
        case Attribute::Opening:
            if (b != '/')
                m_attribute = Attribute::TagName;
            break;
        case Attribute::TagName:
        case Attribute::Name:
        case Attribute::Unquoted:
            if (space)
                m_attribute = m_attribute == Attribute::Name ? Attribute::AfterName : Attribute::BeforeName;
            else if (b == '/' && m_attribute != Attribute::Unquoted)
                m_attribute = Attribute::SelfClosing;
            else if (b == '=' && m_attribute == Attribute::Name)
                m_attribute = Attribute::BeforeValue;
            break;
        case Attribute::BeforeName:
        case Attribute::AfterName:
        case Attribute::AfterQuoted:
        case Attribute::SelfClosing:
            if (space)
                m_attribute = m_attribute == Attribute::AfterName ? Attribute::AfterName : Attribute::BeforeName;
            else if (b == '/')
                m_attribute = Attribute::SelfClosing;
            else if (b == '=' && m_attribute == Attribute::AfterName)
                m_attribute = Attribute::BeforeValue;
            else if (b != '>')
                m_attribute = Attribute::Name;
            break;
        case Attribute::BeforeValue:
            if (b == '"' || b == '\'') {
                m_attribute = Attribute::Quoted;
                m_quote = b;
            } else if (!space && b != '>') {
                m_attribute = Attribute::Unquoted;
            }
            break;
        case Attribute::Quoted:
            if (b == m_quote)
                m_attribute = Attribute::AfterQuoted;
            break;
        }
    }

    void Write(std::string_view s)
    {
        // Blanks and line breaks between "<" and the name of a tag inside a verbatim block
        // wait for the "<", so that they keep their place after it.
        if (m_inVerbatim && m_inName)
            m_pending += s;
        else
            m_out += s;
    }

    /// Writes "<" and the name as written: re-cased, but in the render-safe mode only the
    /// element's name.
    void WriteOpenedName()
    {
        m_out += '<';
        if (!m_safe) {
            m_out += m_tagNameRecased;
            return;
        }
        if (m_markup != html::Markup::StartTag && m_markup != html::Markup::EndTag) {
            m_out += m_tagName;
            return;
        }
        const std::size_t n = std::min(m_tagName.size(), m_elementName.size() + (m_markup == html::Markup::EndTag));
        m_out.append(m_tagNameRecased, 0, n).append(m_tagName, n);
    }

    void CompleteName()
    {
        if (m_inVerbatim && m_safe) {
            // Only the awaited end tag comes here.
            m_inVerbatim = false;
            m_awaitedEndTag.clear();
            if (m_verbatimRaisedDepth)
                --m_depth;
            WriteOpenedName();
        } else if (m_inVerbatim) {
            // The awaited end tag as a list of its own: what its Contains compares.
            if (TagNamesEqual(m_tagName, m_awaitedEndTag, m_enc)) {
                m_inVerbatim = false;
                m_awaitedEndTag.clear();
                --m_depth;
                Indent();
                ((m_out += '<') += m_pending) += m_tagNameRecased;
            } else {
                ((m_out += '<') += m_pending) += m_tagName;
            }
        } else {
            if ((Block(m_tagName) || ListingOf(m_tagName).fcr) && !m_atLineStart) {
                Gap(m_lineEnd);
                m_needIndent = true;
            }
            if (BlockClose(m_tagName))
                --m_depth;
            if (m_needIndent)
                Indent();
            CloseGap(m_tagSide);
            if (!html::ShowsNothing(m_markup, m_elementName))
                m_nothingShown = false;
            if (m_safe) {
                Count(html::kGapKeepingElements, m_openFormatting);
                Count(std::array<std::string_view, 1>{"table"}, m_openTables);
            }
            const bool raised = BlockOpen(m_tagName);
            if (raised)
                ++m_depth;
            if (m_safe) {
                if (m_markup == html::Markup::StartTag && html::OneOf(html::kVerbatimElements, m_elementName)) {
                    m_inVerbatim = true;
                    m_verbatimRaisedDepth = raised;
                    // Text to the end of the page: no end tag ends it.
                    m_awaitedEndTag = m_elementName == "plaintext" ? std::string() : m_elementName;
                }
            } else if (ListingOf(m_tagName).verbatim) {
                m_inVerbatim = true;
                m_awaitedEndTag = "/" + m_tagName;
            }
            if (m_tagName == "!" && !m_safe)
                m_keepBlanks = true;
            WriteOpenedName();
        }
        m_pending.clear();
        m_suppressBlank = false;
        m_inName = false;
        m_needIndent = false;
        m_atLineStart = false;
    }

    void LineFeed()
    {
        if (m_inVerbatim) {
            Write(m_lineEnd);
        } else if (m_keepBlanks) {
            m_needIndent = m_suppressBlank = m_atLineStart = true;
            m_out += m_lineEnd;
        } else if (m_inTag) {
            if (!m_suppressBlank) {
                m_suppressBlank = true;
                m_atLineStart = false;
                m_out += ' ';
            }
        } else if (m_textSeen && !m_atLineStart) {
            m_needIndent = m_suppressBlank = m_atLineStart = true;
            Gap(m_lineEnd);
        }
    }

    void Blank(char c)
    {
        if (m_inVerbatim) {
            Write(std::string_view(&c, 1));
        } else if (m_keepBlanks) {
            m_suppressBlank = true;
            m_atLineStart = false;
            m_out += ' ';
        } else if (!m_suppressBlank) {
            m_suppressBlank = true;
            m_atLineStart = false;
            if (m_inTag)
                m_out += ' ';
            else
                Gap(" ");
        }
    }

    /// A "<" at byte `at` of the page.
    void TagStart(std::size_t at)
    {
        m_textSeen = false;
        m_inTag = m_suppressBlank = m_inName = true;
        m_tagName.clear();
        m_tagNameRecased.clear();
        if (!m_safe)
            return;
        const std::string_view rest = m_page.substr(at);
        m_markup = html::MarkupAt(rest);
        const bool element = m_markup == html::Markup::StartTag || m_markup == html::Markup::EndTag;
        m_elementName = element ? html::ElementNameAt(rest.substr(m_markup == html::Markup::EndTag ? 2 : 1)) : "";
        m_attribute = Attribute::Opening;
        m_attributeName.clear();
        m_attributeValue.clear();
        m_markupEnd = element ? 0 : at + html::MarkupEnd(rest, m_markup);
        m_tagSide = OfTag(html::SideOf(m_markup, m_elementName));
        // Outside a table the browser drops its parts' tags, but not a table's own start tag.
        if (m_tagSide == Neighbour::TablePart && m_openTables == 0 &&
            !(m_markup == html::Markup::StartTag && m_elementName == "table"))
            m_tagSide = Neighbour::Shown;
    }

    /// Counts the open tag in `open` when its element is one of `names`: a start tag opens, an
    /// end tag closes one that is open.
    template <std::size_t N>
    void Count(const std::array<std::string_view, N>& names, long long& open) const
    {
        if (!html::OneOf(names, m_elementName))
            return;
        if (m_markup == html::Markup::StartTag)
            ++open;
        else if (m_markup == html::Markup::EndTag && open > 0)
            --open;
    }

    void TagEnd()
    {
        if (m_inName) {
            // No name character came between "<" and ">": both are kept.
            (m_out += '<') += m_pending;
            m_pending.clear();
        }
        m_out += '>';
        if (!m_inVerbatim && (Block(m_tagName) || ListingOf(m_tagName).bcr)) {
            m_needIndent = m_atLineStart = true;
            Gap(m_lineEnd);
        }
        m_inName = m_inTag = m_textSeen = m_keepBlanks = false;
        m_suppressBlank = true;
        if (m_safe && m_attribute == Attribute::Unquoted)
            AttributeDone();
        m_left = m_tagSide;
        m_markup = html::Markup::Text;
        m_markupEnd = 0;
    }

    void Other(std::string_view c)
    {
        m_suppressBlank = false;
        if (m_inName) {
            m_tagName += c;
            // Only a single-byte letter changes case; the bytes of a longer character never do.
            if (c.size() == 1)
                m_tagNameRecased += Recased(c[0], m_upper);
            else
                m_tagNameRecased += c;
        } else if (m_inVerbatim) {
            m_out += c;
        } else {
            if (!m_inTag)
                m_textSeen = true;
            if (m_needIndent) {
                Indent();
                m_needIndent = false;
            }
            if (!m_inTag) {
                CloseGap(Neighbour::Text);
                m_nothingShown = false;
                m_left = Neighbour::Text;
            }
            m_atLineStart = false;
            m_out += c;
        }
    }

    const CHtmlFormatter& m_lists;
    const bool m_upper;
    const bool m_indent;
    const std::string m_lineEnd;
    const PageEncoding m_enc;
    const bool m_safe;
    const std::string_view m_page;
    std::string m_out;

    // The render-safe mode's state.
    std::string m_gap;   ///< what the default rules write in the open gap
    int m_gapSource = 0; ///< the source's white space in it: 0 none, 1 blanks, 2 a line feed
    Neighbour m_left = Neighbour::Edge;
    bool m_nothingShown = true;                 ///< no text and no tag that shows anything yet
    html::Markup m_markup = html::Markup::Text; ///< what the open tag is to the browser
    std::string m_elementName;                  ///< its element name as the browser reads it
    std::size_t m_markupEnd = 0;                ///< where the ">" of an open comment, CDATA or declaration is
    Attribute m_attribute = Attribute::Opening;
    char m_quote = '"';
    bool m_verbatimRaisedDepth = false;
    long long m_verbatimNesting = 0;        ///< pre start tags inside a pre, not yet ended
    long long m_openFormatting = 0;         ///< kGapKeepingElements start tags not yet matched by end tags
    long long m_openTables = 0;             ///< table start tags not yet matched by end tags
    Neighbour m_tagSide = Neighbour::Shown; ///< what the open tag is beside a gap
    std::string m_attributeName;            ///< the attribute the tag is in, in small letters
    std::string m_attributeValue;           ///< its value so far, in small letters
    bool m_styledLayout = false;            ///< a style attribute has set the layout: no gap is free
    bool m_keptSpace = false;               ///< one has set how white space shows: every gap is copied
    std::string m_gapBytes;                 ///< the open gap's white space as the source has it

    static constexpr std::size_t kRememberedNames = 32;
    std::vector<std::pair<std::string, Listing>> m_listings; ///< of the names seen last
    std::size_t m_nextForgotten = 0;

    std::string m_tagName;
    std::string m_tagNameRecased;
    std::string m_awaitedEndTag;
    std::string m_pending;
    bool m_inTag = false;
    bool m_inName = false;
    bool m_inVerbatim = false;
    bool m_keepBlanks = false;
    bool m_textSeen = false;
    bool m_suppressBlank = true;
    bool m_atLineStart = true;
    bool m_needIndent = true;
    long long m_depth = 0;
};

} // namespace

std::optional<std::string> ReferenceFormat(std::string_view source, const CHtmlFormatter& lists, bool upperCaseTags,
                                           bool indent)
{
    return ReferenceFormat(source, lists, CleanOptions::FromFlags(upperCaseTags, indent));
}

std::optional<std::string> ReferenceFormat(std::string_view source, const CHtmlFormatter& lists,
                                           const CleanOptions& options)
{
    const SniffResult sniff = SniffPrefix(source, true);
    std::string out;
    if (sniff.bom && source.starts_with(kByteOrderMark)) {
        // The mark is copied ahead of the rules and counts as nothing written on the line.
        out = kByteOrderMark;
        source.remove_prefix(kByteOrderMark.size());
    }
    Model model(lists, options.m_bUpper, options.Indent(), sniff.crlf, sniff.encoding, options.m_bRenderSafe, source);
    model.Out() = std::move(out);
    for (std::size_t i = 0; i < source.size();) {
        const std::size_t n = CharLength(source, i, sniff.encoding);
        if (n == 0)
            return std::nullopt;
        const std::string_view c = source.substr(i, n);
        i += n;
        if (c == "\r") {
            // The browser reads CR LF as one line feed and a lone CR as one; the default drops it.
            if (options.m_bRenderSafe && !source.substr(i).starts_with('\n'))
                model.Character("\n", i);
            continue;
        }
        model.Character(c, i);
    }
    model.End();
    return std::move(model.Out());
}

} // namespace bf::test
