// SPDX-License-Identifier: MIT
#include "tests/engine/ReferenceFormatter.h"

#include "engine/EncodingSniffer.h"

#include <algorithm>
#include <cstdint>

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

class Model
{
public:
    Model(const CHtmlFormatter& lists, bool upper, bool indent, bool crlf, PageEncoding enc)
        : m_lists(lists), m_upper(upper), m_indent(indent), m_lineEnd(crlf ? "\r\n" : "\n"), m_enc(enc)
    {}

    std::string& Out() { return m_out; }

    void Character(std::string_view c)
    {
        const bool single = c.size() == 1;
        const char b = c[0];
        const bool blank = single && (b == ' ' || b == '\t');
        const bool lineFeed = single && b == '\n';
        if (m_inName && !m_suppressBlank && (blank || lineFeed || (single && (b == '>' || b == '-'))))
            CompleteName();
        if (lineFeed)
            LineFeed();
        else if (blank)
            Blank(b);
        else if (single && b == '<' && !m_inTag)
            TagStart();
        else if (single && b == '>' && m_inTag)
            TagEnd();
        else
            Other(c);
    }

    /// A "<" and a name left unfinished by the end of the page are written as they stood.
    void End()
    {
        if (m_inName)
            m_out += "<" + m_pending + m_tagName;
    }

private:
    bool Block(std::string_view n) const
    {
        if (!n.empty() && n[0] == '/')
            n.remove_prefix(1);
        return m_lists.BlockTags().Contains(n, m_enc);
    }
    bool BlockOpen(std::string_view n) const
    {
        return !(!n.empty() && n[0] == '/') && m_lists.BlockTags().Contains(n, m_enc);
    }
    bool BlockClose(std::string_view n) const
    {
        return !n.empty() && n[0] == '/' && m_lists.BlockTags().Contains(n.substr(1), m_enc);
    }

    void Indent()
    {
        if (m_indent && m_depth > 0)
            m_out.append(static_cast<std::size_t>(std::min(m_depth, kMaxIndentTabs)), '\t');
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

    void CompleteName()
    {
        if (m_inVerbatim) {
            CTagList awaited;
            awaited.Append(m_awaitedEndTag);
            if (awaited.Contains(m_tagName, m_enc)) {
                m_inVerbatim = false;
                m_awaitedEndTag.clear();
                --m_depth;
                Indent();
                m_out += "<" + m_pending + m_tagNameRecased;
            } else {
                m_out += "<" + m_pending + m_tagName;
            }
        } else {
            if ((Block(m_tagName) || m_lists.FCrTags().Contains(m_tagName, m_enc)) && !m_atLineStart) {
                m_out += m_lineEnd;
                m_needIndent = true;
            }
            if (BlockClose(m_tagName))
                --m_depth;
            if (m_needIndent)
                Indent();
            if (BlockOpen(m_tagName))
                ++m_depth;
            if (m_lists.VerbatimTags().Contains(m_tagName, m_enc)) {
                m_inVerbatim = true;
                m_awaitedEndTag = "/" + m_tagName;
            }
            if (m_tagName == "!")
                m_keepBlanks = true;
            m_out += "<" + m_tagNameRecased;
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
            m_out += m_lineEnd;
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
            m_out += ' ';
        }
    }

    void TagStart()
    {
        m_textSeen = false;
        m_inTag = m_suppressBlank = m_inName = true;
        m_tagName.clear();
        m_tagNameRecased.clear();
    }

    void TagEnd()
    {
        if (m_inName) {
            // No name character came between "<" and ">": both are kept.
            m_out += "<" + m_pending;
            m_pending.clear();
        }
        m_out += '>';
        if (!m_inVerbatim && (Block(m_tagName) || m_lists.BCrTags().Contains(m_tagName, m_enc))) {
            m_needIndent = m_atLineStart = true;
            m_out += m_lineEnd;
        }
        m_inName = m_inTag = m_textSeen = m_keepBlanks = false;
        m_suppressBlank = true;
    }

    void Other(std::string_view c)
    {
        m_suppressBlank = false;
        if (m_inName) {
            m_tagName += c;
            // Only a single-byte letter changes case; the bytes of a longer character never do.
            m_tagNameRecased += c.size() == 1 ? std::string(1, Recased(c[0], m_upper)) : std::string(c);
        } else if (m_inVerbatim) {
            m_out += c;
        } else {
            if (!m_inTag)
                m_textSeen = true;
            if (m_needIndent) {
                Indent();
                m_needIndent = false;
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
    std::string m_out;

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
    const SniffResult sniff = SniffPrefix(source, true);
    Model model(lists, upperCaseTags, indent, sniff.crlf, sniff.encoding);
    if (sniff.bom && source.starts_with(kByteOrderMark)) {
        // The mark is copied ahead of the rules and counts as nothing written on the line.
        model.Out() += kByteOrderMark;
        source.remove_prefix(kByteOrderMark.size());
    }
    for (std::size_t i = 0; i < source.size();) {
        const std::size_t n = CharLength(source, i, sniff.encoding);
        if (n == 0)
            return std::nullopt;
        const std::string_view c = source.substr(i, n);
        i += n;
        if (c == "\r")
            continue;
        model.Character(c);
    }
    model.End();
    return std::move(model.Out());
}

} // namespace bf::test
