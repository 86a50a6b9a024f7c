// SPDX-License-Identifier: MIT
// The render-safe mode's own rules over the scanner, for what the state machine does not take
// under the mode's rules (FormatRules.h), and the pass that runs the two in turn
// (RenderSafeRules.h); compiled once per instruction set (RenderSafeRules.cpp,
// RenderSafeAvx2.cpp): only the scanner's lanes differ.
#pragma once

#include "engine/ByteScanner.h"
#include "engine/CharRunCopy.h"
#include "engine/FormatMachine.h"
#include "engine/FormatState.h"
#include "engine/Indentation.h"
#include "engine/PageEncoding.h"
#include "engine/QuotedAttribute.h"
#include "engine/RenderSafeElements.h"
#include "engine/RenderSafeRules.h"
#include "engine/StyleWords.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace bf::safe {

// ---- The rules ----

/// The default rules with the mode's changes, one character at a time: the gaps between the
/// things written are held until what follows them shows whether the browser renders them.
template <class V>
class SafeRules
{
public:
    SafeRules(FormatState& s, char* o)
        : m_s(s), m_r(s.safe), m_o(o), m_blockEnd(s.block + s.blockBytes), m_lineEnd(s.crlf ? "\r\n" : "\n"),
          m_enc(s.encoding)
    {}

    char* Out() const { return m_o; }

    /// Hands the values back to the state, for the next piece of the page.
    void Save() { static_cast<RenderSafeValues&>(m_s.safe) = m_r; }

    /// Takes [p, end) up to where, past `p`, text begins that the state machine takes under the
    /// mode's rules (RenderSafeTextRules).
    const std::uint8_t* Run(const std::uint8_t* p, const std::uint8_t* end, bool last, bool& failed)
    {
        const std::uint8_t* const from = p;
        while (p < end) {
            if (p != from && TextIsTheMachines())
                return p;
            p = PlainRun(p, end);
            if (p != end)
                p = Runs(p, end, last);
            if (p == end)
                break;
            const std::uint8_t b = *p;
            if (b == '\r') {
                // CR LF is one line feed, and so is a lone CR, as the browser reads them.
                if (p + 1 == end && !last)
                    return p;
                const bool lone = p + 1 == end || p[1] != '\n';
                const bool ends = Track(p, 1);
                if (lone)
                    Character(reinterpret_cast<const std::uint8_t*>("\n"), 1, p, end, ends);
                ++p;
                continue;
            }
            std::size_t n = 1;
            if (b >= 0x80 && m_enc != PageEncoding::Utf8) {
                n = CharLengthAt(p, end, m_enc);
                if (n == 0) {
                    failed = last;
                    return p;
                }
            }
            if (b == '<' && !m_r.inTag && end - p < kRenderSafeLookahead && !last)
                return p;
            const bool ends = Track(p, n);
            Character(p, n, p, end, ends);
            p += n;
        }
        return p;
    }

    /// Where the rules stand in text that the state machine takes under the mode's rules.
    bool TextIsTheMachines() const { return !m_r.inTag && (!m_r.inVerbatim || EndsAtEndTag(m_r.awaitedEndTag)); }

    void End()
    {
        CloseGap(SafeNeighbour::Edge);
        if (m_r.inName) {
            Write("<");
            Write(m_s.safe.tagName);
        }
    }

private:
    // ---- Runs that take the rule of the character before them ----

    // The bytes that end each kind of run; the blanks' run ends at anything else.
    using Lanes = V;
    using Scan = scan::Scanner<Lanes>;
    using TextStops = scan::ByteSet<'<', ' ', '\t', '\n', '\r'>;
    using NameStops = scan::ByteSet<' ', '\t', '\n', '\r', '\f', '>', '-', '/'>;
    using AttributeNameStops = scan::ByteSet<' ', '\t', '\n', '\r', '\f', '>', '/', '='>;
    using MarkupStops = scan::ByteSet<'>', '\n', '\r'>;
    using VerbatimStops = scan::ByteSet<'<', '\n', '\r'>;
    using QuotedStops = scan::ByteSet<'"', '\'', '\n', '\r'>;

    /// The first byte from `p` in `Stops`, or of a character of two bytes.
    template <class Stops>
    const std::uint8_t* Find(const std::uint8_t* p, const std::uint8_t* end) const
    {
        return Scan::template Find<Stops>(p, end, m_enc != PageEncoding::Utf8);
    }

    /// PlainRun outside tags and verbatim content: the blanks of a gap that the default rules
    /// have already written, or text after text.
    const std::uint8_t* TextPlainRun(const std::uint8_t* p, const std::uint8_t* end)
    {
        RenderSafeValues& r = m_r;
        if (!r.keptSpace && r.suppressBlank && (r.atLineStart || !r.textSeen) && scan::BlanksAndLineFeeds::kTable[*p]) {
            // The mode notes them. A CR here is a line feed, or goes before one, as the browser
            // reads it: either way the gap holds a line feed.
            const std::uint8_t* const q = Scan::SkipBlanks(p, end, true);
            if (q != p && r.gapSource < 2)
                r.gapSource = Scan::template Find<scan::ByteSet<'\n', '\r'>>(p, q, false) != q ? 2 : 1;
            return q;
        }
        if (r.left != SafeNeighbour::Text || r.suppressBlank || r.needIndent || r.gapSource != 0)
            return p;
        return TextRun(p, end);
    }

    /// Copies, from `p`, the characters that would each take the rule of the one before them
    /// one at a time: text after text (a single blank between two of them is one blank in
    /// either mode), a name's characters, and the inside of a comment, CDATA section or
    /// declaration. Returns where the rules must look at characters one by one again.
    const std::uint8_t* PlainRun(const std::uint8_t* p, const std::uint8_t* end)
    {
        RenderSafeValues& r = m_r;
        if (!r.inTag && r.inVerbatim)
            return CopyUntil<VerbatimStops>(p, end);
        if (r.inTag && !r.inName && r.attribute == SafeAttribute::Quoted) {
            const std::uint8_t* const q = CopyUntil<QuotedStops>(p, end);
            if (IsStyle())
                AddToValue(p, q);
            return q;
        }
        if (r.inTag && !r.inName && IsElement(r.markup) && r.attribute == SafeAttribute::Name) {
            const std::uint8_t* const q = CopyUntil<AttributeNameStops>(p, end);
            r.attributeName.Add(p, q);
            return q;
        }
        if (!r.inTag)
            return TextPlainRun(p, end);
        if (r.inName && !r.suppressBlank && IsElement(r.markup) && r.attribute == SafeAttribute::TagName) {
            const std::uint8_t* const q = Find<NameStops>(p, end);
            m_s.safe.tagName.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(q - p));
            return q;
        }
        if (!r.inName && !IsElement(r.markup) && r.markup != SafeMarkup::Text && r.markupEnds) {
            const std::uint8_t* const q = CopyUntil<MarkupStops>(p, end);
            if (q == p)
                return p;
            r.markupBytes += static_cast<std::uint64_t>(q - p);
            for (const std::uint8_t* b = std::max(p, q - 3); b < q; ++b)
                r.lastBytes = WithLastByte(r.lastBytes, *b);
            return q;
        }
        return p;
    }

    // ---- Tags taken whole ----

    /// The text, tags and gaps from `p` that the character rules would take one by one, taken as
    /// runs with the same effect, with `last` as for Run; returns where they must take the next
    /// character.
    const std::uint8_t* Runs(const std::uint8_t* p, const std::uint8_t* end, bool last)
    {
        while (p < end && !m_r.inVerbatim) {
            const std::uint8_t* const from = p;
            if (!m_r.inTag)
                p = Text(p, end, last);
            else if (!m_r.inName && IsElement(m_r.markup))
                p = Attributes(p, end);
            if (p == from || TextIsTheMachines())
                break;
        }
        return p;
    }

    /// Text and the gaps in it, up to a tag's name taken whole, or where the character rules
    /// must take over: a CR, markup that is no start or end tag, a "<" without its lookahead.
    const std::uint8_t* Text(const std::uint8_t* p, const std::uint8_t* end, bool last)
    {
        while (p < end) {
            p = TextPlainRun(p, end);
            if (p == end)
                return p;
            const std::uint8_t b = *p;
            std::size_t n = 1;
            if (b == '<') {
                if (end - p < kRenderSafeLookahead && !last)
                    return p;
                // A tag taken whole goes on at once with its attributes, and the text after it.
                const std::uint8_t* const q = TagOpen(p, end);
                // The rest of a verbatim element's start tag goes by the character rules.
                if (q == p || m_r.inVerbatim)
                    return q;
                p = Attributes(q, end);
                if (m_r.inTag || m_r.inVerbatim || TextIsTheMachines())
                    return p;
                continue;
            }
            if (b == '\r')
                return p;
            if (b >= 0x80 && m_enc != PageEncoding::Utf8 && (n = CharLengthAt(p, end, m_enc)) == 0)
                return p;
            TextCharacter(p, n);
            p += n;
        }
        return p;
    }

    /// A character of text, of `n` bytes at `c`, no "<" nor CR, as the character rules take it.
    void TextCharacter(const std::uint8_t* c, std::size_t n)
    {
        const std::uint8_t b = n == 1 ? c[0] : 0;
        if (b == ' ' || b == '\t') {
            SourceGap(b);
            Blank(b);
        } else if (b == '\n') {
            SourceGap(b);
            LineFeed();
        } else {
            Other(c, n);
        }
    }

    /// At a "<" with its lookahead: a start or end tag whose name ends at a blank, a line feed or
    /// ">", read as the character rules read it, up to that end. Other markup, and names that
    /// hold what the two readers of a name tell apart ("/", "-", a form feed, a CR, a character of
    /// two bytes), are left to the character rules.
    const std::uint8_t* TagOpen(const std::uint8_t* p, const std::uint8_t* end)
    {
        // A start or end tag is told by its first bytes; the rest of markup is left to the
        // character rules.
        if (end - p < 3)
            return p;
        const SafeMarkup markup = IsAsciiLetter(p[1])                  ? SafeMarkup::StartTag
                                  : p[1] == '/' && IsAsciiLetter(p[2]) ? SafeMarkup::EndTag
                                                                       : SafeMarkup::Text;
        if (!IsElement(markup))
            return p;
        const std::uint8_t* const name = p + 1;
        // The end tag's "/" and the name's first letter are no stops.
        const std::uint8_t* const q = Find<NameStops>(name + (markup == SafeMarkup::EndTag ? 2 : 1), end);
        if (q == end || (*q != ' ' && *q != '\t' && *q != '\n' && *q != '>'))
            return p;
        const std::uint8_t* const element = name + (markup == SafeMarkup::EndTag ? 1 : 0);
        const std::string_view whole(reinterpret_cast<const char*>(name), static_cast<std::size_t>(q - name));
        const std::size_t elementBytes = static_cast<std::size_t>(q - element);
        // A short name is loaded once, for its facts and its copy.
        const bool loaded =
            whole.size() <= ShortName::kMaxBytes && end - name >= static_cast<std::ptrdiff_t>(ShortName::kMaxBytes);
        static constexpr std::array<char, ShortName::kMaxBytes> kNoName{};
        const NameBytes raw(loaded ? whole.data() : kNoName.data(), loaded ? whole.size() : 0);
        std::uint8_t traits = 0;
        if (loaded && (raw.Ascii() || m_enc == PageEncoding::Utf8)) {
            const SafeTagFacts& facts = FactsOf(raw, element, elementBytes, markup, end);
            // Only verbatim content wants the element's name, to know its end tag.
            TagStart(markup, facts.kinds & kVerbatimElement ? ElementNameOf(element, elementBytes, end) : ShortName{},
                     facts.kinds, facts.side);
            traits = facts.traits;
        } else {
            TagStart(markup, ElementNameOf(element, elementBytes, end));
            traits = m_s.index.Traits(whole, m_enc);
        }
        m_r.attribute = SafeAttribute::TagName;
        m_r.suppressBlank = false;
        CompleteName(whole, raw, loaded, traits);
        return q;
    }

    /// The facts of the tag name `raw` that folds byte by byte, of `markup`, whose element's name
    /// is the `n` bytes at `element`: from the page's cell of the name, or found and kept in it.
    const SafeTagFacts& FactsOf(const NameBytes& raw, const std::uint8_t* element, std::size_t n, SafeMarkup markup,
                                const std::uint8_t* end)
    {
        // Hashed as folded: the words come from the vector that holds the name, where words
        // stored apart and loaded again as one would wait for each other.
        const ShortName folded = raw.Folded();
        const auto cell =
            static_cast<std::size_t>(((folded.lo * 0x9E3779B97F4A7C15ull) ^ (folded.hi * 0xC2B2AE3D27D4EB4Full)) >> 58);
        SafeTagFacts& facts = m_s.safe.tagFacts[cell];
        if (facts.key == folded) [[likely]]
            return facts;
        const ShortName elementName = ElementNameOf(element, n, end);
        const std::uint8_t kinds = kElementKinds.Of(elementName);
        // Folding clears the case bit of letters only, so the folded name is as caseless as the page's.
        facts = {folded, m_s.names.Traits(folded, folded.Caseless()), kinds, SideOf(markup, elementName, kinds)};
        return facts;
    }

    /// Inside a start or end tag after its name: names and quoted values as runs, a run of
    /// blanks after its first, and the bytes between one by one, up to the tag's ">". Stops
    /// before a CR or a character of two bytes outside a quoted value.
    const std::uint8_t* Attributes(const std::uint8_t* p, const std::uint8_t* end)
    {
        while (p < end) {
            if (m_r.attribute == SafeAttribute::TagName || m_r.attribute == SafeAttribute::AfterQuoted) {
                // The commonest steps: a blank after the name or a quoted value, and an attribute
                // of the form QuotedAttribute takes after it, written with it at once; then the
                // tag's ">".
                while (!m_r.suppressBlank && *p == ' ' && end - p > 1) {
                    const std::uint8_t* const q = QuotedAttribute(p + 1, end, true);
                    if (q == p + 1)
                        break;
                    p = q;
                    if (p == end)
                        return p;
                }
                if (*p == '>') {
                    TagEnd();
                    return p + 1;
                }
            }
            if (m_r.attribute == SafeAttribute::Quoted) {
                p = QuotedRun(p, end);
            } else if (m_r.attribute == SafeAttribute::Name) {
                p = PlainRun(p, end);
            } else if (m_r.attribute == SafeAttribute::BeforeName) {
                p = QuotedAttribute(p, end);
            }
            if (p == end)
                return p;
            const std::uint8_t b = *p;
            if (b == '\r' || (b >= 0x80 && m_enc != PageEncoding::Utf8))
                return p;
            const bool quoted = m_r.attribute == SafeAttribute::Quoted;
            if (!AttributeByte(b))
                return p + 1;
            ++p;
            // Further blanks, and CRs among them, change nothing: the first one squeezed them.
            if (!quoted && (b == ' ' || b == '\t' || b == '\n'))
                p = Scan::SkipBlanks(p, end, true);
        }
        return p;
    }

    /// Where an attribute may begin: one of the form «name="value"» or «name='value'» that
    /// QuotedAttributeAt reads is copied as one run, with the state the tokenizer and the
    /// character rules leave after its closing quote mark; but a style whose value holds a
    /// character of two bytes is read character by character, as its words are. `p` for any other.
    /// With `afterBlank` the space before `p`, which the tag's name or a quoted value ends, is
    /// taken with it, as the character rules take it: written, as no blank came before it.
    const std::uint8_t* QuotedAttribute(const std::uint8_t* p, const std::uint8_t* end, bool afterBlank = false)
    {
        if (m_r.needIndent)
            return p;
        bool wide = false;
        const QuotedAttributeSpan span = QuotedAttributeAt<Lanes>(p, end, m_enc, wide);
        if (span.equals == nullptr || (wide && IsStyleName(p, span.equals)))
            return p;
        const std::uint8_t* const value = span.equals + 2;
        const std::uint8_t* const close = span.end - 1;
        RenderSafeValues& r = m_r;
        // "style" is all that is told apart: a longer name stays longer than it.
        r.attributeName.Clear();
        r.attributeName.Add(p, span.equals);
        r.quote = static_cast<char>(*close);
        ClearValue();
        if (IsStyle())
            AddToValue(value, close);
        AttributeDone();
        r.attribute = SafeAttribute::AfterQuoted;
        r.suppressBlank = r.atLineStart = false;
        const std::uint8_t* const from = afterBlank ? p - 1 : p;
        WriteFromPage(from, static_cast<std::size_t>(span.end - from), end);
        return span.end;
    }

    /// A quoted value's run, its characters of two bytes too, up to its quote or a line end.
    const std::uint8_t* QuotedRun(const std::uint8_t* p, const std::uint8_t* end)
    {
        for (;;) {
            p = PlainRun(p, end);
            if (p == end || *p < 0x80 || m_enc == PageEncoding::Utf8)
                return p;
            const std::size_t n = CharLengthAt(p, end, m_enc);
            if (n == 0)
                return p;
            Attributes(0); // as the character rules read a character of two bytes
            Write(p, n);
            p += n;
        }
    }

    /// A byte of a tag's attributes as the character rules take it; false for the ">" that
    /// ends the tag.
    bool AttributeByte(std::uint8_t b)
    {
        const SafeAttribute a = m_r.attribute;
        // The commonest bytes between attributes, where the tokenizer's step is known: a blank
        // after the name or a quoted value, and a ">" where it changes nothing.
        const bool blank = b == ' ' || b == '\t' || b == '\n';
        if (blank && (a == SafeAttribute::TagName || a == SafeAttribute::AfterQuoted)) {
            m_r.attribute = SafeAttribute::BeforeName;
            b == '\n' ? LineFeed() : Blank(b);
            return true;
        }
        if (b == '>' && a != SafeAttribute::Opening && a != SafeAttribute::Name && a != SafeAttribute::Quoted &&
            a != SafeAttribute::Unquoted) {
            TagEnd();
            return false;
        }
        const bool quoted = a == SafeAttribute::Quoted;
        Attributes(b);
        if (quoted && m_r.attribute == SafeAttribute::Quoted) {
            CopyAsItIs(&b, 1);
            return true;
        }
        switch (b) {
        case '\n':
            LineFeed();
            return true;
        case ' ':
        case '\t':
            Blank(b);
            return true;
        case '>':
            TagEnd();
            return false;
        default:
            Other(&b, 1);
            return true;
        }
    }

    /// Copies the run from `p` that Find<Stops> ends; returns its end. The scanner copies it as
    /// it looks for its end, into the block's slack too, which is handed over at once.
    template <class Stops>
    const std::uint8_t* CopyUntil(const std::uint8_t* p, const std::uint8_t* end)
    {
        const bool twoByte = m_enc != PageEncoding::Utf8;
        for (;;) {
            char* const limit = m_blockEnd;
            bool blank = false;
            p = Scan::template CopyRun<Stops, false>(p, end, m_o, limit + FormatState::kSlackBytes, twoByte, blank);
            if (m_o > limit)
                Moved(m_s.Flush(m_o));
            if (p == end || Stops::kTable[*p] || (twoByte && *p >= 0x80))
                return p;
        }
    }

    /// Text after text, as the character rules would take it one character at a time: a single
    /// blank between two characters is one blank in either mode, but one before a stop of the
    /// run is left to them, as what follows decides what becomes of it. Returns where they must
    /// take the next character.
    const std::uint8_t* TextRun(const std::uint8_t* p, const std::uint8_t* end)
    {
        using Stops = scan::ByteSet<'<', '\t', '\n', '\r'>;
        for (;;) {
            char* const limit = m_blockEnd;
            bool blank = false;
            const std::uint8_t* const from = p;
            p = scan::CopyCharRun<Lanes, Stops, true>(p, end, m_o, limit + FormatState::kSlackBytes, m_enc, blank);
            if (blank && p != from) {
                // The last blank is given back: what follows it is a stop, or is not known yet.
                --p;
                --m_o;
            }
            if (m_o > limit)
                Moved(m_s.Flush(m_o));
            if (p == end || Stops::kTable[*p] || *p == ' ' || CharLengthAt(p, end, m_enc) == 0)
                return p;
        }
    }

    /// The attribute being read is "style", the only one the mode tells apart.
    bool IsStyle() const { return m_r.attributeName.IsStyle(); }

    // ---- Raw bytes: where a comment, CDATA section or declaration ends ----

    /// Notes the `n` bytes of the character at `p`; true when it is the ">" that ends the open
    /// comment, CDATA section or declaration. That ">" is the first that may end it, even inside
    /// a two-byte character: then it never ends.
    bool Track(const std::uint8_t* p, std::size_t n)
    {
        bool ends = false;
        const bool tracking = m_r.inTag && !IsElement(m_r.markup) && m_r.markup != SafeMarkup::Text;
        for (std::size_t k = 0; k < n; ++k) {
            if (tracking && m_r.markupEnds && EndsMarkup(p[k], m_r.markupBytes)) {
                if (k == 0)
                    ends = true;
                else
                    m_r.markupEnds = false;
            }
            m_r.lastBytes = WithLastByte(m_r.lastBytes, p[k]);
            ++m_r.markupBytes;
        }
        return ends;
    }

    bool EndsMarkup(std::uint8_t b, std::uint64_t at) const
    {
        return b == '>' && safe::EndsMarkup(m_r.markup, at, m_r.lastBytes);
    }

    // ---- Output ----

    void Write(std::string_view s)
    {
        if (Room() >= s.size()) {
            std::memcpy(m_o, s.data(), s.size());
            m_o += s.size();
        } else {
            Moved(m_s.Put(m_o, s.data(), s.size()));
        }
    }

    void Write(const std::uint8_t* c, std::size_t n)
    {
        if (n - 1 < 2 && Room() >= 2) {
            // A character of one or two bytes, stored without a call.
            m_o[0] = static_cast<char>(c[0]);
            m_o[n - 1] = static_cast<char>(c[n - 1]);
            m_o += n;
            return;
        }
        Write(std::string_view(reinterpret_cast<const char*>(c), n));
    }

    /// The `n` bytes of the page at `p`, of which [p, end) can be read: a short run is stored as
    /// a copy of fixed size where the page and the block have room for it.
    void WriteFromPage(const std::uint8_t* p, std::size_t n, const std::uint8_t* end)
    {
        constexpr std::size_t kStored = 64;
        if (n <= kStored && Room() >= kStored && static_cast<std::size_t>(end - p) >= kStored) {
            // In two halves, the second only where it is wanted: the compiler makes a copy of
            // 64 bytes a string instruction, slower than either.
            std::memcpy(m_o, p, kStored / 2);
            if (n > kStored / 2)
                std::memcpy(m_o + kStored / 2, p + kStored / 2, kStored / 2);
            m_o += n;
            return;
        }
        Write(p, n);
    }

    /// The first `n` of the `Stored` bytes at `data`: all of them are stored where the block
    /// has room, a copy of fixed size being cheaper than one of the size wanted.
    template <std::size_t Stored>
    void WriteStored(const char* data, std::size_t n)
    {
        if (Room() >= Stored) {
            std::memcpy(m_o, data, Stored);
            m_o += n;
        } else {
            Moved(m_s.Put(m_o, data, n));
        }
    }

    /// Bytes left in the block before its slack.
    std::size_t Room() const { return static_cast<std::size_t>(m_blockEnd - m_o); }

    /// The write position `o` in the sink's block, which may be a new one.
    void Moved(char* o)
    {
        m_o = o;
        m_blockEnd = m_s.block + m_s.blockBytes;
    }

    // The line end's literal and the tabs are stored whole.
    void WriteLineEnd() { WriteStored<2>(m_lineEnd.data(), m_lineEnd.size()); }
    void WriteIndentation() { WriteStored<kMaxIndentTabs>(kIndentTabs.data(), IndentationTabs()); }

    std::size_t IndentationTabs() const { return m_s.indent ? IndentTabsFor(m_r.depth) : 0; }

    /// What the default rules write between two things: held in the gap, which holds at most a
    /// blank, two line ends and the indentation (RenderSafeState::kGapBytes).
    /// The first `n` of the `Stored` bytes at `data`, all stored where the gap has room.
    template <std::size_t Stored>
    void Gap(const char* data, std::size_t n)
    {
        if (m_r.gapBytes + Stored <= RenderSafeState::kGapBytes) {
            std::memcpy(m_r.gap.data() + m_r.gapBytes, data, Stored);
        } else {
            n = std::min(n, RenderSafeState::kGapBytes - m_r.gapBytes);
            std::memcpy(m_r.gap.data() + m_r.gapBytes, data, n);
        }
        m_r.gapBytes = static_cast<std::uint8_t>(m_r.gapBytes + n);
    }
    void GapBlank() { Gap<1>(" ", 1); }
    void GapLineEnd() { Gap<2>(m_lineEnd.data(), m_lineEnd.size()); }
    void Indent() { Gap<kMaxIndentTabs>(kIndentTabs.data(), IndentationTabs()); }

    // ---- Gaps ----

    /// True where the browser shows no white space between `left` and `right`.
    bool Free(SafeNeighbour left, SafeNeighbour right) const
    {
        const auto tag = [](SafeNeighbour n) { return n != SafeNeighbour::Edge && n != SafeNeighbour::Text; };
        if (m_r.openFormatting > 0 || m_r.styledLayout)
            return false;
        return m_r.nothingShown || left == SafeNeighbour::Edge || right == SafeNeighbour::Edge ||
               left == SafeNeighbour::Block || right == SafeNeighbour::Block ||
               (tag(left) && tag(right) && (left == SafeNeighbour::TablePart || right == SafeNeighbour::TablePart));
    }

    /// A blank or line feed of the page in the open gap. Once every gap is copied as it is, it
    /// is written at once, as nothing else is written while a gap is open. A style attribute
    /// that sets how white space shows names "white-space", whose "-" has ended the tag's name
    /// and closed the gap before it: the gap is never open as that begins.
    void SourceGap(std::uint8_t c)
    {
        m_r.gapSource = std::max<std::uint8_t>(m_r.gapSource, c == '\n' ? 2 : 1);
        if (m_r.keptSpace)
            Write(c == '\n' ? m_lineEnd : std::string_view(reinterpret_cast<const char*>(&c), 1));
    }

    /// Writes the open gap, now that `right` follows it.
    void CloseGap(SafeNeighbour right)
    {
        if (m_r.keptSpace) {
            // Written as it came.
        } else if (Free(m_r.left, right)) {
            WriteStored<RenderSafeState::kGapBytes>(m_r.gap.data(), m_r.gapBytes);
        } else if (m_r.gapSource == 1) {
            Write(" ");
        } else if (m_r.gapSource == 2) {
            WriteLineEnd();
            WriteIndentation();
        }
        m_r.gapBytes = 0;
        m_r.gapSource = 0;
    }

    // ---- Characters ----

    /// The character of `n` bytes at `c`; `page` and `end` hold the lookahead after it.
    void Character(const std::uint8_t* c, std::size_t n, const std::uint8_t* page, const std::uint8_t* end,
                   bool endsMarkup)
    {
        const std::uint8_t b = n == 1 ? c[0] : 0;
        if (SafeCharacter(c, n, page, end, endsMarkup))
            return;
        const bool blank = b == ' ' || b == '\t';
        const bool lineFeed = b == '\n';
        if (m_r.inName && !m_r.suppressBlank && (blank || lineFeed || b == '>' || b == '-'))
            CompleteName();
        if (lineFeed)
            LineFeed();
        else if (blank)
            Blank(b);
        else if (b == '<' && !m_r.inTag)
            TagStart(page, end);
        else if (b == '>' && m_r.inTag)
            TagEnd();
        else
            Other(c, n);
    }

    /// The mode's own rules for a character; false when the default rules take it.
    bool SafeCharacter(const std::uint8_t* c, std::size_t n, const std::uint8_t* page, const std::uint8_t* end,
                       bool endsMarkup)
    {
        const std::uint8_t b = n == 1 ? c[0] : 0;
        const bool space = b == ' ' || b == '\t' || b == '\n';
        if (m_r.inVerbatim && !m_r.inTag)
            return VerbatimCharacter(c, n, page, end);
        if (m_r.inTag && !IsElement(m_r.markup)) {
            // A comment, CDATA section or declaration: its name as collected, the rest as it is.
            if (endsMarkup)
                return false;
            if (m_r.inName && !m_r.suppressBlank && (space || b == '>' || b == '-'))
                CompleteName();
            if (m_r.inName)
                return false;
            CopyAsItIs(c, n);
            return true;
        }
        if (m_r.inTag) {
            const bool quoted = m_r.attribute == SafeAttribute::Quoted;
            Attributes(b);
            if (!quoted || m_r.attribute != SafeAttribute::Quoted)
                return false;
            // Inside a quoted value: the name may still be collecting (as in «<a/b="x y">»).
            if (m_r.inName && !m_r.suppressBlank && (space || b == '>' || b == '-'))
                CompleteName();
            if (m_r.inName && !space)
                return false;
            CopyAsItIs(c, n);
            return true;
        }
        if (space)
            SourceGap(b);
        if (b == '<' && MarkupAt(page, end) == SafeMarkup::Text) {
            Other(c, n);
            return true;
        }
        return false;
    }

    void CopyAsItIs(const std::uint8_t* c, std::size_t n)
    {
        if (n == 1 && c[0] == '\n')
            WriteLineEnd();
        else
            Write(c, n);
    }

    /// Content of an element the browser reads as text: only the end tag it ends at is a tag
    /// here. Preformatted text is markup to the browser: a pre in a pre ends at its own end tag.
    bool VerbatimCharacter(const std::uint8_t* c, std::size_t n, const std::uint8_t* page, const std::uint8_t* end)
    {
        if (n == 1 && c[0] == '<' && EndsVerbatimAt(page, end, m_r.awaitedEndTag, m_r.verbatimNesting))
            return false; // the default rules take the end tag
        CopyAsItIs(c, n);
        return true;
    }

    // ---- The browser's tokenizer inside a start or end tag ----

    void Attributes(std::uint8_t b)
    {
        const SafeAttribute before = m_r.attribute;
        AttributeStep(b);
        if (m_r.attribute == SafeAttribute::Name) {
            if (before != SafeAttribute::Name)
                m_r.attributeName.Clear();
            // "style" is all that is told apart: a longer name stays longer than it.
            m_r.attributeName.Add(static_cast<char>(b));
        }
        if (m_r.attribute == SafeAttribute::Quoted) {
            if (before != SafeAttribute::Quoted)
                ClearValue();
            else
                AddToValue(b);
        } else if (m_r.attribute == SafeAttribute::Unquoted) {
            if (before != SafeAttribute::Unquoted)
                ClearValue();
            AddToValue(b);
        } else if (before == SafeAttribute::Quoted || before == SafeAttribute::Unquoted) {
            AttributeDone();
        }
    }

    void ClearValue()
    {
        // Only a style attribute's value is kept: most tags have none to clear.
        if (!m_s.safe.valueTail.empty())
            m_s.safe.valueTail.clear();
        m_r.valueLayout = m_r.valueSpace = false;
    }

    void AddToValue(std::uint8_t b) { AddToValue(&b, &b + 1); }

    /// Notes the words looked for in the value's bytes [p, q), and keeps its last bytes, as
    /// many as the longest word: a word begun before `p` is found as it ends after it.
    void AddToValue(const std::uint8_t* p, const std::uint8_t* q)
    {
        static constexpr std::size_t kTailBytes = 11; // "white-space", the longest word StyleWordsOf looks for
        if (p == q)
            return;
        // The kept bytes and the new ones, in a buffer of the call's own: the state keeps no more
        // than the tail, whatever the run.
        std::string window = m_s.safe.valueTail;
        for (; p < q; ++p)
            window.push_back(AsciiLower(*p));
        const auto* const bytes = reinterpret_cast<const std::uint8_t*>(window.data());
        const StyleWords words = StyleWordsOf<V>(bytes, bytes + window.size());
        m_r.valueLayout = m_r.valueLayout || words.layout;
        m_r.valueSpace = m_r.valueSpace || words.space;
        m_s.safe.valueTail.assign(window, window.size() > kTailBytes ? window.size() - kTailBytes : 0);
    }

    /// A style attribute that lays elements out otherwise than the browser's own style sheet
    /// does: from here on no gap is free; one that sets how white space shows: every gap is copied.
    void AttributeDone()
    {
        if (!IsStyle())
            return;
        if (m_r.valueLayout)
            m_r.styledLayout = true;
        if (m_r.valueSpace)
            m_r.styledLayout = m_r.keptSpace = true;
    }

    void AttributeStep(std::uint8_t b)
    {
        SafeAttribute& a = m_r.attribute;
        const bool space = IsHtmlSpace(b);
        switch (a) {
        case SafeAttribute::Opening:
            if (b != '/')
                a = SafeAttribute::TagName;
            break;
        case SafeAttribute::TagName:
        case SafeAttribute::Name:
        case SafeAttribute::Unquoted:
            if (space)
                a = a == SafeAttribute::Name ? SafeAttribute::AfterName : SafeAttribute::BeforeName;
            else if (b == '/' && a != SafeAttribute::Unquoted)
                a = SafeAttribute::SelfClosing;
            else if (b == '=' && a == SafeAttribute::Name)
                a = SafeAttribute::BeforeValue;
            break;
        case SafeAttribute::BeforeName:
        case SafeAttribute::AfterName:
        case SafeAttribute::AfterQuoted:
        case SafeAttribute::SelfClosing:
            if (space)
                a = a == SafeAttribute::AfterName ? SafeAttribute::AfterName : SafeAttribute::BeforeName;
            else if (b == '/')
                a = SafeAttribute::SelfClosing;
            else if (b == '=' && a == SafeAttribute::AfterName)
                a = SafeAttribute::BeforeValue;
            else if (b != '>')
                a = SafeAttribute::Name;
            break;
        case SafeAttribute::BeforeValue:
            if (b == '"' || b == '\'') {
                a = SafeAttribute::Quoted;
                m_r.quote = static_cast<char>(b);
            } else if (!space && b != '>') {
                a = SafeAttribute::Unquoted;
            }
            break;
        case SafeAttribute::Quoted:
            if (b == static_cast<std::uint8_t>(m_r.quote))
                a = SafeAttribute::AfterQuoted;
            break;
        }
    }

    // ---- Tags ----

    /// "<" and the name as written: only the element's name, as the browser reads it, is
    /// re-cased. `fromPage` as for CompleteName.
    [[gnu::always_inline]] void WriteName(std::string_view name, const NameBytes& raw, bool loaded)
    {
        if (loaded && Room() >= 1 + ShortName::kMaxBytes) {
            // The whole name is the element's: re-cased as it was loaded, and stored whole.
            *m_o = '<';
            raw.Store(m_o + 1, m_s.upperCaseTags ? NameBytes::Case::Upper : NameBytes::Case::Lower);
            m_o += 1 + name.size();
            return;
        }
        Write("<");
        if (!IsElement(m_r.markup)) {
            Write(name);
            return;
        }
        // Re-cased where it is written, when the block has room for it; else in a copy.
        if (Room() >= name.size()) {
            std::memcpy(m_o, name.data(), name.size());
            RecaseElementName(reinterpret_cast<std::uint8_t*>(m_o), name.size());
            m_o += name.size();
            return;
        }
        std::string copy(name);
        RecaseElementName(reinterpret_cast<std::uint8_t*>(copy.data()), copy.size());
        Write(copy);
    }

    /// Re-cases the element's name at the start of the tag's name `bytes`. Read byte by byte as
    /// the browser reads it, it ends as ElementNameAt says, after the end tag's own "/": a trail
    /// byte of a two-byte character may end it.
    void RecaseElementName(std::uint8_t* bytes, std::size_t size) const
    {
        std::size_t n = m_r.markup == SafeMarkup::EndTag ? 1 : 0;
        while (n < size && !IsHtmlSpace(bytes[n]) && bytes[n] != '/' && bytes[n] != '>')
            ++n;
        RecaseTagName(bytes, n, m_s.upperCaseTags, m_enc);
    }

    void Count(ElementKind kind, std::int64_t& open) const
    {
        if (!(m_r.elementKinds & kind))
            return;
        if (m_r.markup == SafeMarkup::StartTag)
            ++open;
        else if (m_r.markup == SafeMarkup::EndTag && open > 0)
            --open;
    }

    void CompleteName() { CompleteName(m_s.safe.tagName, false); }

    /// Most tags' names are taken from the page, not collected: their tag has no name to clear,
    /// and clearing it would store a byte that may be any of the state's.
    void ClearTagName()
    {
        if (!m_s.safe.tagName.empty())
            m_s.safe.tagName.clear();
    }

    /// The default rules' tag name `name` is complete: the tag's line break and indentation, the
    /// gap before it, and "<" with the name are written. `fromPage` for an element's name in the
    /// page, with no byte in it that ends an element name as the browser reads it, and 16 bytes
    /// from its start that can be read: a short one is loaded once for its lookup and its copy.
    void CompleteName(std::string_view name, bool fromPage)
    {
        // A short name from the page is loaded once, for its lookup and its copy.
        const bool loaded = fromPage && name.size() <= ShortName::kMaxBytes;
        static constexpr std::array<char, ShortName::kMaxBytes> kNoName{};
        const NameBytes raw(loaded ? name.data() : kNoName.data(), loaded ? name.size() : 0);
        CompleteName(name, raw, loaded, TraitsOf(name, raw, loaded));
    }

    /// The same with the name's TagTrait set `traits`; `raw` holds the name when `loaded`.
    void CompleteName(std::string_view name, const NameBytes& raw, bool loaded, std::uint8_t traits)
    {
        RenderSafeValues& r = m_r;
        r.traits = traits;
        if (r.inVerbatim) {
            // Only the awaited end tag comes here.
            r.inVerbatim = false;
            r.awaitedEndTag = ShortName{};
            if (r.verbatimRaisedDepth)
                --r.depth;
        } else {
            if ((r.traits & kTagBreakBefore) && !r.atLineStart) {
                GapLineEnd();
                r.needIndent = true;
            }
            if (r.traits & kTagCloses)
                --r.depth;
            if (r.needIndent)
                Indent();
            CloseGap(r.tagSide);
            if (!ShowsNothing(r.markup, r.elementKinds))
                r.nothingShown = false;
            Count(kGapKeepingElement, r.openFormatting);
            Count(kTableElement, r.openTables);
            const bool raised = (r.traits & kTagOpens) != 0;
            if (raised)
                ++r.depth;
            if (r.markup == SafeMarkup::StartTag && (r.elementKinds & kVerbatimElement)) {
                r.inVerbatim = true;
                r.verbatimRaisedDepth = raised;
                // The end tag that ends its content: none for plaintext (AwaitedEndTagOf).
                r.awaitedEndTag = AwaitedEndTagOf(r.elementName);
            }
        }
        WriteName(name, raw, loaded);
        ClearTagName();
        r.suppressBlank = r.inName = r.needIndent = r.atLineStart = false;
    }

    /// `raw` holds `name` when `loaded`.
    std::uint8_t TraitsOf(std::string_view name, const NameBytes& raw, bool loaded) const
    {
        if (loaded && (raw.Ascii() || m_enc == PageEncoding::Utf8))
            return m_s.names.Traits(raw.Folded(), raw.Caseless());
        return m_s.index.Traits(name, m_enc);
    }

    void LineFeed()
    {
        RenderSafeValues& r = m_r;
        if (r.inVerbatim) {
            // The rest of a verbatim element's start tag, as it is.
            WriteLineEnd();
        } else if (r.inTag) {
            if (!r.suppressBlank) {
                r.suppressBlank = true;
                r.atLineStart = false;
                Write(" ");
            }
        } else if (r.textSeen && !r.atLineStart) {
            r.needIndent = r.suppressBlank = r.atLineStart = true;
            GapLineEnd();
        }
    }

    void Blank(std::uint8_t c)
    {
        RenderSafeValues& r = m_r;
        if (r.inVerbatim) {
            Write(&c, 1);
        } else if (!r.suppressBlank) {
            r.suppressBlank = true;
            r.atLineStart = false;
            if (r.inTag)
                Write(" ");
            else
                GapBlank();
        }
    }

    /// A "<" at `page`, [page, end) holding the lookahead.
    void TagStart(const std::uint8_t* page, const std::uint8_t* end)
    {
        const SafeMarkup markup = MarkupAt(page, end);
        const std::uint8_t* const name = page + (markup == SafeMarkup::EndTag ? 2 : 1);
        TagStart(markup, IsElement(markup) ? ElementNameAt(name, end) : ShortName{});
    }

    /// The same for a "<" that begins `markup`, of the element `elementName` if it is one.
    void TagStart(SafeMarkup markup, const ShortName& elementName)
    {
        const std::uint8_t kinds = kElementKinds.Of(elementName);
        TagStart(markup, elementName, kinds, SideOf(markup, elementName, kinds));
    }

    /// The same, with the ElementKind set `kinds` of the element and the side that SideOf gives.
    void TagStart(SafeMarkup markup, const ShortName& elementName, std::uint8_t kinds, SafeNeighbour side)
    {
        RenderSafeValues& r = m_r;
        r.textSeen = false;
        r.inTag = r.suppressBlank = r.inName = true;
        ClearTagName();
        r.traits = 0;
        r.markup = markup;
        r.elementName = elementName;
        r.attribute = SafeAttribute::Opening;
        r.attributeName.Clear();
        ClearValue();
        r.markupBytes = 1;
        r.markupEnds = true;
        r.elementKinds = kinds;
        r.tagSide = side;
        // Outside a table the browser drops its parts' tags, but not a table's own start tag.
        if (r.tagSide == SafeNeighbour::TablePart && r.openTables == 0 &&
            !(r.markup == SafeMarkup::StartTag && (r.elementKinds & kTableElement)))
            r.tagSide = SafeNeighbour::Shown;
    }

    [[gnu::always_inline]] void TagEnd()
    {
        RenderSafeValues& r = m_r;
        if (r.inName) {
            // No name character came between "<" and ">": both are kept.
            Write("<");
            r.inName = false;
        }
        Write(">");
        if (!r.inVerbatim && (r.traits & kTagBreakAfter)) {
            r.needIndent = r.atLineStart = true;
            GapLineEnd();
        }
        r.inTag = r.textSeen = false;
        r.suppressBlank = true;
        if (r.attribute == SafeAttribute::Unquoted)
            AttributeDone();
        r.left = r.tagSide;
        r.markup = SafeMarkup::Text;
    }

    void Other(const std::uint8_t* c, std::size_t n)
    {
        RenderSafeValues& r = m_r;
        r.suppressBlank = false;
        if (r.inName) {
            m_s.safe.tagName.append(reinterpret_cast<const char*>(c), n);
            return;
        }
        if (r.inVerbatim) {
            Write(c, n);
            return;
        }
        if (!r.inTag)
            r.textSeen = true;
        if (r.needIndent) {
            Indent();
            r.needIndent = false;
        }
        if (!r.inTag) {
            CloseGap(SafeNeighbour::Text);
            r.nothingShown = false;
            r.left = SafeNeighbour::Text;
        }
        r.atLineStart = false;
        Write(c, n);
    }

    FormatState& m_s;
    /// The rules' values, theirs alone while they run: no byte written can be one of them.
    RenderSafeValues m_r;
    char* m_o;
    char* m_blockEnd; ///< the end of the sink's block, before its slack
    const std::string_view m_lineEnd;
    const PageEncoding m_enc;
};

/// The mode's own rules of lanes `V` over [p, end), up to text that the state machine takes.
/// Every member of the rules is inlined here: a member left out of line would take the rules'
/// address, and a byte written through the output pointer could then be any of their members,
/// which would be loaded again after each one.
template <class V>
[[gnu::flatten]] const std::uint8_t* RunSafeCharacters(FormatState& s, const std::uint8_t* p, const std::uint8_t* end,
                                                       bool last)
{
    SafeRules<V> rules(s, s.block + s.used);
    bool failed = false;
    p = rules.Run(p, end, last, failed);
    rules.Save();
    s.used = static_cast<std::size_t>(rules.Out() - s.block);
    return failed || s.sink.Failed() ? nullptr : p;
}

/// The mode over [p, end), as RenderSafeFor's: text and the plain tags in it by the state
/// machine under the mode's rules, and the rest, from where it stops, by the mode's own rules,
/// each in turn until the input ends or the next must wait for more.
template <class V>
const std::uint8_t* RunSafeRules(FormatState& s, const std::uint8_t* p, const std::uint8_t* end, bool last)
{
    const FormatMachineRun text = MachineOfLanes<V, RenderSafeTextRules>(s.encoding);
    for (;;) {
        p = text(s, p, end, last);
        if (p == nullptr || p == end)
            return p;
        const std::uint8_t* const next = RunSafeCharacters<V>(s, p, end, last);
        if (next == nullptr || next == p || next == end)
            return next;
        p = next;
    }
}

} // namespace bf::safe
