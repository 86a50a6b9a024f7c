// SPDX-License-Identifier: MIT
// The rules of the reformatter as one state machine: a function per state (text, tag name,
// inside a tag, comment, verbatim content, verbatim tag), each stating its rules once, over the
// scanner, which finds the next byte that matters and copies the runs between in bulk. Compiled
// once per instruction set (FormatMachine*.cpp); only the scanner's lanes differ.
#pragma once

#include "engine/ByteScanner.h"
#include "engine/CharRunCopy.h"
#include "engine/FormatMachines.h"
#include "engine/FormatRules.h"
#include "engine/FormatState.h"
#include "engine/Indentation.h"
#include "engine/PageEncoding.h"
#include "engine/QuotedAttribute.h"
#include "engine/RenderSafeElements.h"
#include "engine/RenderSafeRules.h"
#include "engine/ShortName.h"
#include "engine/StyleWords.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace bf {

/// `V`: the scanner's lanes. `Enc`: how the page's bytes form characters. `Rules`: the answers
/// at the points where a mode differs from the default (FormatRules.h).
template <class V, PageEncoding Enc, class Rules = DefaultRules>
class FormatMachine
{
    /// A character of two bytes may have any byte as its trail byte, so such characters are stepped
    /// over whole; under UTF-8 every byte goes alone.
    static constexpr bool TwoByte = Enc != PageEncoding::Utf8;
    static constexpr bool kSafe = kRulesRenderSafe<Rules>;

public:
    /// Runs the rules over [p, end) as CFormatPass::Process does. Under the render-safe mode's
    /// rules, returns where the mode's own rules must go on: at once where they stand inside
    /// markup or verbatim content.
    static const std::uint8_t* Run(FormatState& s, const std::uint8_t* p, const std::uint8_t* end, bool last)
    {
        if constexpr (kSafe) {
            if (s.safe.inTag || (s.safe.inVerbatim && !safe::EndsAtEndTag(s.safe.awaitedEndTag)))
                return p;
        }
        FormatMachine m(s, p, end, last);
        while (m.m_p < m.m_end) {
            if (m.m_o > m.m_stepLimit)
                m.Flush();
            if (!m.Step())
                break;
        }
        m.Save();
        return m.m_failed || s.sink.Failed() ? nullptr : m.m_p;
    }

private:
    using Scan = scan::Scanner<V>;
    // What ends a run of characters that take one rule, in each state.
    using TextStops = scan::ByteSet<'<', '\t', '\r', '\n'>;
    using NameStops = scan::ByteSet<' ', '\t', '\n', '>', '-', '\r'>;
    using TagStops = scan::ByteSet<'>', '\t', '\r', '\n'>;
    using CommentStops = scan::ByteSet<'>', ' ', '\t', '\r', '\n'>;
    using VerbatimTextStops = scan::ByteSet<'<', '\r'>;
    using VerbatimTagStops = scan::ByteSet<'>', '\r'>;
    using CrLfVerbatimTextStops = scan::ByteSet<'<', '\r', '\n'>;
    using CrLfVerbatimTagStops = scan::ByteSet<'>', '\r', '\n'>;

    /// A step writes at most this many bytes besides its run and what goes through FormatState::Put.
    static constexpr std::ptrdiff_t kStepRoom = 128;
    /// The page bytes that the name's block reads from its start: the block, and the byte after a
    /// name that fills ShortName::kMaxBytes, which ShortNameEnd reads to tell where it ends.
    static constexpr std::ptrdiff_t kNameBlockReach = std::max<std::ptrdiff_t>(V::kWidth, ShortName::kMaxBytes + 1);
    /// Read in place of a name that is not loaded whole, so that the load needs no branch.
    static constexpr std::array<char, ShortName::kMaxBytes> kNoName{};
    /// FormatMachine::m_lineEnd for each line end.
    static constexpr std::uint32_t kLf = 0u << 16 | std::bit_cast<std::uint16_t>(std::array<char, 2>{'\n', '\n'});
    static constexpr std::uint32_t kCrLf = 1u << 16 | std::bit_cast<std::uint16_t>(std::array<char, 2>{'\r', '\n'});
    // A tag's steps: a line break, the indentation, "<" and a short name, then ">" and a line break.
    static_assert(2 + kMaxIndentTabs + 1 + ShortName::kMaxBytes + 1 + 2 <= kStepRoom);
    static_assert(FormatState::kSlackBytes >= 32, "a run's last block and a step's last bytes fit in the slack");

    FormatMachine(FormatState& s, const std::uint8_t* p, const std::uint8_t* end, bool last)
        : m_s(s), m_p(p), m_end(end), m_last(last), m_indent(s.indent), m_upper(s.upperCaseTags),
          m_lineEnd(s.crlf ? kCrLf : kLf), m_mode(s.mode), m_verbatim(s.verbatim), m_textSeen(s.textSeen),
          m_suppressBlank(s.suppressBlank), m_atLineStart(s.atLineStart), m_needIndent(s.needIndent),
          m_traits(s.traits), m_depth(s.depth), m_names(ShortNamesOf(s)), m_r(SafeValuesOf(s))
    {
        Reload(s.block + s.used);
        if constexpr (kSafe)
            LoadSafe();
        else if constexpr (Rules::kHoldsGaps)
            m_gap = {s.gap.at < 0 ? nullptr : s.block + s.gap.at, s.gap.source, s.gap.left, s.gap.tagSide};
    }

    /// The render-safe mode's state, in text: the rules' flags from it, and its gap written where
    /// it stands, to be taken back where it must go.
    void LoadSafe()
    {
        m_mode = FormatMode::Text;
        m_verbatim = m_r.inVerbatim;
        m_textSeen = m_r.textSeen;
        m_suppressBlank = m_r.suppressBlank;
        m_atLineStart = m_r.atLineStart;
        m_needIndent = m_r.needIndent;
        m_traits = m_r.traits;
        m_depth = m_r.depth;
        m_gap = {nullptr, m_r.gapSource, m_r.left, m_r.tagSide};
        if (m_r.keptSpace || m_verbatim)
            return; // no gap is held: in verbatim content there is none, and once every gap is
                    // kept as the page has it, what the default rules would write in one never is
        // The block's slack holds the gap: the write position stands at most at the block's end.
        static_assert(RenderSafeValues::kGapBytes <= FormatState::kSlackBytes);
        std::memcpy(m_o, m_s.safe.gap.data(), RenderSafeValues::kGapBytes);
        m_gap.at = m_o;
        m_o += m_r.gapBytes;
    }

    /// Hands the state back in the render-safe mode's form: an open gap is taken back from the
    /// block into the state, as the mode holds it.
    void SaveSafe()
    {
        RenderSafeValues& r = m_r;
        r.textSeen = m_textSeen;
        r.suppressBlank = m_suppressBlank;
        r.atLineStart = m_atLineStart;
        r.needIndent = m_needIndent;
        r.traits = m_traits;
        r.depth = m_depth;
        r.inTag = m_mode == FormatMode::Tag || m_mode == FormatMode::Comment;
        r.inName = false;
        r.inVerbatim = m_verbatim;
        if (r.inTag) {
            // Only an element's start or end tag, after its name or a quoted value, is left
            // open here, and the mode reads none of the tag's values but these again.
            r.elementName = ShortName{};
            r.attributeName.Clear();
            r.tagSide = m_gap.tagSide;
        } else {
            r.markup = SafeMarkup::Text;
        }
        r.left = m_gap.left;
        r.gapBytes = 0;
        r.gapSource = 0;
        std::size_t gapBytes = 0;
        if (m_gap.at != nullptr) {
            // At most a blank, two line ends and the indentation.
            gapBytes = static_cast<std::size_t>(m_o - m_gap.at);
            r.gapBytes = static_cast<std::uint8_t>(gapBytes);
            r.gapSource = m_gap.source;
        }
        // The copy's gap is the state's, untouched while the machine ran; the open gap's bytes go
        // straight into the state's, never into the copy's bytes (see m_r).
        static_cast<RenderSafeValues&>(m_s.safe) = r;
        if (gapBytes != 0) {
            std::memcpy(m_s.safe.gap.data(), m_gap.at, gapBytes);
            m_o = m_gap.at;
        }
    }

    void Save()
    {
        if constexpr (kSafe) {
            SaveSafe();
            // A step's last run may end in the block's slack. The mode's own rules, and this
            // machine's next run as it writes the held gap back, go on from a write position at
            // most at the block's end: the block is handed over first.
            if (m_o > m_s.block + m_s.blockBytes)
                m_o = m_s.Flush(m_o);
            m_s.used = static_cast<std::size_t>(m_o - m_s.block);
            return;
        }
        m_s.used = static_cast<std::size_t>(m_o - m_s.block);
        m_s.mode = m_mode;
        m_s.verbatim = m_verbatim;
        m_s.textSeen = m_textSeen;
        m_s.suppressBlank = m_suppressBlank;
        m_s.atLineStart = m_atLineStart;
        m_s.needIndent = m_needIndent;
        m_s.traits = m_traits;
        m_s.depth = m_depth;
        if constexpr (Rules::kHoldsGaps)
            m_s.gap = {m_gap.at == nullptr ? -1 : m_gap.at - m_s.block, m_gap.source, m_gap.left, m_gap.tagSide};
    }

    /// One event or run in the current state; false when the rest must wait for more input (or
    /// the page ended inside a two-byte character).
    [[gnu::always_inline]] bool Step()
    {
        switch (m_mode) {
        case FormatMode::Text:
            if constexpr (kSafe) {
                if (m_verbatim)
                    return SafeVerbatimText();
                if (m_r.keptSpace)
                    return KeptSpaceText();
            }
            return m_verbatim ? VerbatimState<'<', VerbatimTextStops, CrLfVerbatimTextStops>() : TextState();
        case FormatMode::Name:
            if constexpr (kSafe)
                return false; // the mode's own rules collect names
            else
                return NameState<false>();
        case FormatMode::Tag:
            if constexpr (kSafe)
                return SafeTagState(m_r.attribute);
            else
                return m_verbatim ? VerbatimState<'>', VerbatimTagStops, CrLfVerbatimTagStops>() : TagState();
        case FormatMode::Comment:
            if constexpr (kSafe)
                return SafeMarkupState();
            else
                return CommentState();
        }
        return false;
    }

    // ---- The states ----

    /// Text, and the tags within it: the state keeps the machine while it lasts and room remains.
    [[gnu::always_inline]] bool TextState()
    {
        do {
            if (!TextEvent())
                return false;
        } while (m_p != m_end && m_o <= m_stepLimit && m_mode == FormatMode::Text && !m_verbatim);
        return true;
    }

    [[gnu::always_inline]] bool TextEvent()
    {
        std::uint8_t b = *m_p;
        if (m_suppressBlank && scan::BlanksAndLineFeeds::kTable[b]) {
            // Blanks vanish, and so does every line feed but one that ends a line of text.
            const std::uint8_t* const from = m_p;
            if (kSafe && LineOfText())
                m_p = SkipSpaces(m_p); // a lone CR here ends the line, as the browser reads it
            else
                m_p = Scan::SkipBlanks(m_p, m_end, !LineOfText());
            NoteSkippedGap(from, m_p);
            if (m_p == m_end)
                return true;
            b = *m_p;
        }
        if (b == '<') [[likely]] {
            // The commonest event, taken first: every run of text ends at one, and so does a tag
            // that another follows. A tag's steps follow each other at once, within the room of
            // one step.
            if constexpr (kSafe) {
                return SafeTagOpen();
            } else {
                StartTag();
                ++m_p;
                return m_p == m_end || NameState<true>();
            }
        }
        switch (b) {
        case '\r':
            // A line feed, or before one, as a browser reads it. The mode takes a lone one as
            // the line feed it is, where the default rules drop it.
            if (kSafe && (m_end - m_p < 2 || m_p[1] != '\n'))
                return false;
            NoteGap(2);
            break;
        case '\n':
            NoteGap(2);
            if (LineOfText()) {
                m_needIndent = m_suppressBlank = m_atLineStart = true;
                LineBreak();
            }
            break;
        case '\t':
            NoteGap(1);
            SqueezedBlank();
            break;
        default:
            return OtherRun<TextStops, true>(true);
        }
        ++m_p;
        return true;
    }

    /// `AtOpening` when the step began at the tag's "<" outside a verbatim block: nothing of the
    /// name, nor blanks before it, is kept from an earlier piece of input.
    template <bool AtOpening>
    [[gnu::always_inline]] bool NameState()
    {
        const std::uint8_t* q = m_p;
        if (m_suppressBlank) {
            // No character of the name yet.
            if constexpr (V::kWidth >= ShortName::kMaxBytes) {
                // The name's first bytes as one block: most names begin with a character of their own
                // and end within it.
                if (AtOpening && m_end - m_p >= kNameBlockReach) {
                    const typename V::Vec block = V::Load(m_p);
                    const std::size_t size =
                        ShortNameEnd(NameStops::template Match<V>(block) | (TwoByte ? V::Bits(block) : 0));
                    if (size != 0) {
                        m_suppressBlank = false;
                        const std::string_view name(reinterpret_cast<const char*>(m_p), size);
                        m_p += size;
                        CompleteName(name, NameBytes(V::Low16(block), m_p - size, size), true, true);
                        return m_mode != FormatMode::Tag || m_verbatim || TagState();
                    }
                }
            }
            const std::uint8_t b = *q;
            if (b == '>') {
                // No name character came before the ">": the "<" is kept all the same, and a
                // browser shows both as text.
                CloseGap(SafeNeighbour::Text);
                if constexpr (Rules::kHoldsGaps)
                    m_gap.tagSide = SafeNeighbour::Text;
                Reload(m_s.PutTagOpen(m_o, {}, false));
                EndTag();
                ++m_p;
                return true;
            }
            if (scan::BlanksAndLineFeeds::kTable[b]) {
                // Dropped, but kept inside a verbatim block, where they are written with the "<"
                // once the name is complete.
                m_p = m_verbatim ? KeepBlankBeforeName(m_s, m_p, CrLf()) : Scan::SkipBlanks(m_p, m_end, true);
                return true;
            }
            const std::size_t n = CharAt(q); // any other character begins the name, "-" too
            if (n == 0)
                return false;
            q += n;
            m_suppressBlank = false;
        }
        for (;;) {
            q = Scan::template Find<NameStops>(q, m_end, TwoByte);
            if (!TwoByte || q == m_end || *q < 0x80)
                break;
            const std::size_t n = CharAt(q);
            if (n == 0)
                break;
            q += n;
        }
        const std::string_view run(reinterpret_cast<const char*>(m_p), static_cast<std::size_t>(q - m_p));
        m_p = q;
        if (q == m_end || (TwoByte && *q >= 0x80) || *q == '\r') [[unlikely]] {
            // The name goes on: after more input, or after a CR, which is dropped.
            m_s.tagName.append(run);
            if (q != m_end && *q == '\r')
                ++m_p;
            return q == m_end || *q == '\r';
        }
        // A blank, line feed, ">" or "-" ends the name; the next step takes it in the new state.
        if (AtOpening || m_s.tagName.empty()) [[likely]] {
            CompleteName(run, m_end - q >= static_cast<std::ptrdiff_t>(ShortName::kMaxBytes), AtOpening);
        } else {
            m_s.tagName.append(run);
            CompleteName(m_s.tagName, false, false);
            m_s.tagName.clear();
        }
        return m_mode != FormatMode::Tag || m_verbatim || TagState();
    }

    /// The size of the name that begins at m_p, of whose bytes from there `stops` marks the blanks,
    /// line feeds, ">", "-" and those that are no character of their own: when its first byte
    /// is a character of its own and it ends within ShortName::kMaxBytes bytes at a blank, line
    /// feed, ">" or "-"; else 0.
    [[gnu::always_inline]] std::size_t ShortNameEnd(typename V::Mask stops) const
    {
        const auto size = static_cast<std::size_t>(std::countr_zero(stops | (typename V::Mask{1} << 16)));
        const std::uint8_t end = m_p[size];
        return size == 0 || size == ShortName::kMaxBytes || (TwoByte && end >= 0x80) || end == '\r' ? 0 : size;
    }

    [[gnu::always_inline]] bool TagState()
    {
        const std::uint8_t b = *m_p;
        // A name ends mostly at the tag's ">" or at the space before its attributes: those first.
        if (b == '>') {
            EndTag();
            ++m_p;
            return true;
        }
        if (b == ' ' && !m_suppressBlank) // a single space leads the run of what follows it
            return TagRun();
        switch (b) {
        case '\r':
            break;
        case ' ':
        case '\t':
        case '\n':
            // Between attributes blanks and line feeds squeeze to one space.
            if (m_suppressBlank) {
                m_p = Scan::SkipBlanks(m_p, m_end, true);
                return true;
            }
            SqueezedBlank();
            break;
        default:
            return TagRun();
        }
        ++m_p;
        return true;
    }

    /// Attributes, and the tag's ">" when it follows them.
    [[gnu::always_inline]] bool TagRun()
    {
        if (!OtherRun<TagStops, true>(false))
            return false;
        if (m_p != m_end && *m_p == '>') {
            EndTag();
            ++m_p;
        }
        return true;
    }

    [[gnu::always_inline]] bool CommentState()
    {
        switch (*m_p) {
        case '>':
            EndTag();
            break;
        case '\r':
            break;
        case '\n':
            // Line breaks stay, and the indentation is due after them.
            m_needIndent = m_suppressBlank = m_atLineStart = true;
            LineBreak();
            break;
        case ' ':
        case '\t':
            // Every blank is written as a space of its own.
            m_suppressBlank = true;
            m_atLineStart = false;
            *m_o++ = ' ';
            break;
        default:
            return OtherRun<CommentStops, false>(false);
        }
        ++m_p;
        return true;
    }

    /// Inside a verbatim block: its content up to the "<" of a tag, or a tag up to its ">".
    template <char Boundary, class Stops, class CrLfStops>
    [[gnu::always_inline]] bool VerbatimState()
    {
        if (*m_p != Boundary)
            return VerbatimContent<Stops, CrLfStops>();
        if constexpr (Boundary == '<')
            StartTag();
        else
            EndTag();
        ++m_p;
        return true;
    }

    // ---- The rules the states share ----

    /// A line feed in text survives only at the end of a line that holds text.
    [[gnu::always_inline]] bool LineOfText() const { return m_textSeen && !m_atLineStart; }

    /// A blank outside comments and verbatim blocks: one space, and none after it.
    [[gnu::always_inline]] void SqueezedBlank()
    {
        if (!m_suppressBlank) {
            m_suppressBlank = true;
            m_atLineStart = false;
            *m_o++ = ' ';
        }
    }

    /// Inside a verbatim block everything is copied as it stands, but CR bytes are dropped and
    /// line feeds written as the page's line end. `Stops` end a run with LF line ends, `CrLfStops`
    /// with CR LF ones.
    template <class Stops, class CrLfStops>
    [[gnu::always_inline]] bool VerbatimContent()
    {
        if (*m_p == '\r') {
            ++m_p;
            return true;
        }
        if (!CrLf())
            return VerbatimRun<Stops>();
        if (*m_p != '\n')
            return VerbatimRun<CrLfStops>();
        LineBreak();
        ++m_p;
        return true;
    }

    /// A blank or line feed between "<" and the name inside a verbatim block, kept for the tag's
    /// opening; returns the position after it.
    static const std::uint8_t* KeepBlankBeforeName(FormatState& s, const std::uint8_t* p, bool crlf)
    {
        const std::uint8_t b = *p;
        if (b == '\n')
            s.pending.append(crlf ? "\r\n" : "\n");
        else if (b != '\r')
            s.pending.push_back(static_cast<char>(b));
        return p + 1;
    }

    /// Characters that take the rule of any other character, as one run that ends at `Stops`:
    /// a single space among them with `Squeeze` (the run then leaves suppressBlank as it ends).
    /// `text` when they count as text of the page, outside tags.
    template <class Stops, bool Squeeze>
    [[gnu::always_inline]] bool OtherRun(bool text)
    {
        // A space leads a run only while suppressBlank is false, hence with no indentation due.
        if (m_needIndent) {
            Indent();
            m_needIndent = false;
        }
        if (text)
            CloseGap(SafeNeighbour::Text);
        bool blank = m_suppressBlank;
        const std::uint8_t* const from = m_p;
        m_p = CopyChars<Stops, Squeeze>(m_p, blank);
        if (m_p == from)
            return Stalled();
        if (text && (m_p - from > 1 || *from != ' ')) {
            m_textSeen = true;
            if constexpr (kSafe)
                m_r.nothingShown = false;
        }
        m_atLineStart = false;
        m_suppressBlank = Squeeze && blank;
        if (text) // a blank that ends the run begins the gap after it
            OpenGap(SafeNeighbour::Text, m_suppressBlank);
        return true;
    }

    /// The content of a verbatim block, copied as it stands. Blanks in the run leave suppressBlank
    /// alone where other characters clear it; clearing it for the whole run is safe, because
    /// inside a verbatim block nothing reads it before a "<" or ">" sets it again.
    template <class Stops>
    [[gnu::always_inline]] bool VerbatimRun()
    {
        bool blank = false;
        const std::uint8_t* const from = m_p;
        m_p = CopyChars<Stops, false>(m_p, blank);
        if (m_p == from)
            return Stalled();
        m_suppressBlank = false;
        return true;
    }

    [[gnu::always_inline]] void StartTag()
    {
        m_textSeen = false;
        m_mode = FormatMode::Name;
        m_suppressBlank = true;
        m_traits = 0;
        // The name and the blanks before it are empty here: they are emptied where they are used.
    }

    /// A tag's ">". `InVerbatim` false where the caller knows that no verbatim block is open.
    template <bool InVerbatim = true>
    [[gnu::always_inline]] void EndTag()
    {
        const bool verbatim = InVerbatim && m_verbatim;
        *m_o++ = '>';
        if (!verbatim)
            OpenGap(TagSide(), false);
        if (!verbatim && (m_traits & kTagBreakAfter)) {
            LineBreak();
            m_needIndent = m_atLineStart = true;
        }
        m_mode = FormatMode::Text;
        m_textSeen = false;
        m_suppressBlank = true;
    }

    /// `inBlock` when 16 bytes from the name's start can be read; `noPending` when no blanks
    /// before the name are kept (FormatState::pending is empty).
    [[gnu::always_inline]] void CompleteName(std::string_view name, bool inBlock, bool noPending)
    {
        // A short name that the encoding reads byte by byte is loaded once, for its lookup and its copy.
        const bool inReach = inBlock && name.size() <= ShortName::kMaxBytes;
        CompleteName(name, NameBytes(inReach ? name.data() : kNoName.data(), inReach ? name.size() : 0), inReach,
                     noPending);
    }

    /// `raw`: the name's bytes when `inReach`.
    [[gnu::always_inline]] void CompleteName(std::string_view name, const NameBytes& raw, bool inReach, bool noPending)
    {
        const bool bytewise = inReach && (raw.Ascii() || !TwoByte);
        bool recase = true;
        if (m_verbatim) {
            // Only the awaited closing tag ends the block; other tags are content, as written.
            recase = bytewise && m_s.awaitedKey.size != 0 ? raw.Folded() == m_s.awaitedKey
                                                          : TagNamesEqual(name, m_s.awaitedEndTag, Enc);
            if (recase) {
                m_verbatim = false;
                m_s.awaitedEndTag.clear();
                --m_depth;
                Indent();
                m_traits = m_s.index.Traits(name, Enc);
            }
            m_mode = FormatMode::Tag;
        } else {
            m_traits = bytewise ? Names().Traits(raw.Folded(), raw.Caseless()) : m_s.index.Traits(name, Enc);
            if constexpr (Rules::kHoldsGaps)
                m_gap.tagSide = Rules::SideOf(m_s, name, m_traits);
            // Branches, not values: the write position must not wait for the lookup where the
            // processor guesses the tag's traits right, as it mostly does on real pages. Most
            // tags have none: they take one branch.
            if (m_traits == 0) {
                if (m_needIndent)
                    Indent();
                CloseGap(TagSide());
            } else {
                TraitsRules(name);
            }
            // Both tests are taken, without a branch between them.
            const int comment = static_cast<int>(name.size() == 1) & static_cast<int>(name[0] == '!');
            m_mode = comment != 0 ? FormatMode::Comment : FormatMode::Tag;
        }
        if (bytewise && (noPending || m_s.pending.empty())) {
            *m_o = '<';
            raw.Store(m_o + 1, !recase   ? NameBytes::Case::AsWritten
                               : m_upper ? NameBytes::Case::Upper
                                         : NameBytes::Case::Lower);
            m_o += 1 + name.size();
        } else {
            Reload(m_s.PutTagOpen(m_o, name, recase));
        }
        m_suppressBlank = m_needIndent = m_atLineStart = false;
    }

    /// The rules of a tag that has traits, outside verbatim blocks.
    [[gnu::always_inline]] void TraitsRules(std::string_view name)
    {
        LayOutTag(TagSide());
        if (m_traits & kTagVerbatim) {
            m_verbatim = true;
            AwaitEndTag(m_s, name);
        }
    }

    /// The tag lists' rules before a tag's "<": a line break, the closing level, the indentation
    /// and the gap before it, closed with the tag as `side`; with `CountsElement`, what the
    /// element's tag of `markup` and the ElementKind set `kinds` counts for the gaps after it
    /// then (CountElement), before the opening level.
    template <bool CountsElement = false>
    [[gnu::always_inline]] void LayOutTag(SafeNeighbour side, SafeMarkup markup = SafeMarkup::Text,
                                          std::uint8_t kinds = 0)
    {
        if ((m_traits & kTagBreakBefore) && !m_atLineStart) {
            LineBreak();
            m_needIndent = true;
        }
        if (m_traits & kTagCloses)
            --m_depth;
        if (m_needIndent)
            Indent();
        CloseGap(side);
        if constexpr (CountsElement)
            CountElement(markup, kinds);
        if (m_traits & kTagOpens)
            ++m_depth;
    }

    /// A verbatim block begins: its content runs up to "/" and the name, as written here. Static,
    /// as every function of the machine that is not inlined: the machine's state stays in registers.
    static void AwaitEndTag(FormatState& s, std::string_view name)
    {
        std::string& awaited = s.awaitedEndTag;
        awaited.assign(1, '/').append(name);
        // Short names that fold byte by byte are compared by their folded words.
        const ShortName key = ShortName::Copy(awaited.data(), std::min(awaited.size(), ShortName::kMaxBytes));
        s.awaitedKey =
            awaited.size() <= ShortName::kMaxBytes && (key.Ascii() || !TwoByte) ? key.Recased<true>() : ShortName{};
    }

    // ---- Gaps: what the rules write between two things, for rules that hold them ----

    /// The current tag, beside a gap.
    [[gnu::always_inline]] SafeNeighbour TagSide() const
    {
        if constexpr (Rules::kHoldsGaps)
            return m_gap.tagSide;
        return SafeNeighbour::Shown;
    }

    /// A thing ended at m_o, or before the blank written last with `blank`: a gap begins, with
    /// `left` before it.
    [[gnu::always_inline]] void OpenGap(SafeNeighbour left, bool blank)
    {
        if constexpr (Rules::kHoldsGaps) {
            m_gap.at = m_o - (blank ? 1 : 0);
            m_gap.source = blank ? 1 : 0;
            m_gap.left = left;
        }
    }

    /// The page had blanks (1) or a line feed (2) in the open gap.
    [[gnu::always_inline]] void NoteGap(std::uint8_t source)
    {
        if constexpr (Rules::kHoldsGaps)
            m_gap.source = source > m_gap.source ? source : m_gap.source; // std::max would take the member's address
    }

    /// The same for the blanks and line feeds [from, to) of the page that the rules dropped.
    [[gnu::always_inline]] void NoteSkippedGap(const std::uint8_t* from, const std::uint8_t* to)
    {
        if constexpr (Rules::kHoldsGaps) {
            // Mostly a line end and the indentation after it, told by its first byte.
            if (from != to)
                NoteGap(*from == '\n' || *from == '\r' ||
                                Scan::template Find<scan::ByteSet<'\n', '\r'>>(from + 1, to, false) != to
                            ? 2
                            : 1);
        }
    }

    /// A thing begins, with `right` after the open gap: where what the rules wrote in the gap
    /// is not free to stay, the gap becomes what the page had there.
    [[gnu::always_inline]] void CloseGap(SafeNeighbour right)
    {
        if constexpr (Rules::kHoldsGaps) {
            if (m_gap.at == nullptr)
                return;
            // An empty gap where the page had nothing stays empty, free or not.
            const bool empty = m_gap.source == 0 && m_o == m_gap.at;
            if (!empty && !GapFree(m_gap.left, right)) {
                m_o = m_gap.at;
                if (m_gap.source == 1) {
                    *m_o++ = ' ';
                } else if (m_gap.source == 2) {
                    LineBreak();
                    Indent();
                }
            }
            m_gap.at = nullptr; // the source stays: the next OpenGap sets it
        }
    }

    /// Whether what the rules wrote in the gap between `left` and `right` may stay.
    [[gnu::always_inline]] bool GapFree(SafeNeighbour left, SafeNeighbour right) const
    {
        if constexpr (kSafe) {
            // Once a formatting element is open, or a style attribute set the layout, every gap
            // counts; until anything shows, none does.
            if (m_r.openFormatting > 0 || m_r.styledLayout)
                return false;
            return m_r.nothingShown || kSafeFreeGaps.Of(left, right);
        } else {
            return Rules::Free(m_s, left, right);
        }
    }

    // ---- The render-safe mode's tags ----

    /// Where the browser shows no white space whatever stands open: beside the page's edges and
    /// block tags, and between a table's part and another tag.
    static constexpr FreeGaps kSafeFreeGaps = FreeGaps::Where([](SafeNeighbour left, SafeNeighbour right) {
        const auto tag = [](SafeNeighbour n) { return n != SafeNeighbour::Edge && n != SafeNeighbour::Text; };
        return left == SafeNeighbour::Edge || right == SafeNeighbour::Edge || left == SafeNeighbour::Block ||
               right == SafeNeighbour::Block ||
               (tag(left) && tag(right) && (left == SafeNeighbour::TablePart || right == SafeNeighbour::TablePart));
    });

    /// The bytes that end a tag's name for the default rules or an element's name for the browser.
    using SafeNameStops = scan::ByteSet<' ', '\t', '\n', '\r', '\f', '>', '-', '/'>;

    /// Spaces and tabs from `p`, skipped.
    [[gnu::always_inline]] const std::uint8_t* SkipSpaces(const std::uint8_t* p) const
    {
        while (p != m_end && (*p == ' ' || *p == '\t'))
            ++p;
        return p;
    }

    /// The size of the name at `name`, whose first `from` bytes are no stop, when it ends within
    /// ShortName::kMaxBytes bytes at a blank, a line feed or ">"; else 0. `stops` and `ends` mark
    /// the name's stops and those of its good ends among its first bytes.
    template <class Mask>
    [[gnu::always_inline]] static std::size_t SafeNameSize(Mask stops, Mask ends, std::size_t from)
    {
        // A good end is a stop: the name's first stop tells.
        const auto size =
            static_cast<std::size_t>(std::countr_zero((stops >> from << from) | (Mask{1} << ShortName::kMaxBytes)));
        return (ends & ((Mask{1} << ShortName::kMaxBytes) - 1)) >> size & 1 ? size : 0;
    }

    /// At a "<" in text: a start or end tag of an element whose content is markup, with a name
    /// that both the default rules and the browser end at the same blank, line feed or ">", is
    /// taken here, and its attributes after it. False, with nothing taken, for anything else.
    [[gnu::always_inline]] bool SafeTagOpen()
    {
        // The name's block, and the byte after it, are read from the page, or at the page's end
        // from a copy of its last bytes.
        const std::uint8_t* const name = m_p + 1;
        if (!NameInReach(name))
            return false;
        // Most tags are start tags: a letter, told first.
        const std::uint8_t first = name[0];
        if (IsAsciiLetter(first)) [[likely]]
            return SafeNameAt<SafeTake::StartTag>(name);
        if (first == '/')
            return IsAsciiLetter(name[1]) && SafeNameAt<SafeTake::EndTag>(name);
        if ((first == '!' || first == '?') && m_end - name >= kNameBlockReach)
            return SafeMarkupOpen();
        return false;
    }

    /// The block of the name at `name`, and the byte after it, can be read: from the page, or
    /// where the page's last piece ends within them after the name's first two bytes, from a copy
    /// of its last bytes (NameSource).
    [[gnu::always_inline]] bool NameInReach(const std::uint8_t* name) const
    {
        return m_end - name >= kNameBlockReach || (V::kWidth >= ShortName::kMaxBytes && m_last && m_end - name >= 2);
    }

    /// Where the block of the name at `name` is read: the page, or where the page ends within it
    /// (NameInReach), a copy of its last bytes padded with zeros, which end no name well
    /// (SafeNameSize).
    [[gnu::always_inline]] const std::uint8_t* NameSource(const std::uint8_t* name) const
    {
        if (m_end - name >= static_cast<std::ptrdiff_t>(V::kWidth)) [[likely]]
            return name;
        return CopyPageEnd(m_s, name, m_end);
    }

    [[gnu::noinline]] static const std::uint8_t* CopyPageEnd(FormatState& s, const std::uint8_t* p,
                                                             const std::uint8_t* end)
    {
        static_assert(V::kWidth <= std::tuple_size_v<decltype(s.pageEnd)>);
        s.pageEnd.fill(0);
        std::memcpy(s.pageEnd.data(), p, static_cast<std::size_t>(end - p));
        return s.pageEnd.data();
    }

    /// What a tag's name that SafeNameAt reads is taken as.
    enum class SafeTake : std::uint8_t
    {
        StartTag,
        EndTag,
        VerbatimEnd, ///< the end tag of the verbatim content's element
    };

    /// The name at `name` (whose block NameSource tells where to read), after "<" or "</" as
    /// `Take` says, taken as that says when it ends as SafeNameSize says; else false. No closure
    /// holds the machine's address here: the compiler keeps its values in registers only while
    /// nothing does.
    template <SafeTake Take>
    [[gnu::always_inline]] bool SafeNameAt(const std::uint8_t* name)
    {
        constexpr std::size_t from = Take == SafeTake::StartTag ? 1 : 2;
        using GoodEnds = scan::ByteSet<' ', '\t', '\n', '>'>;
        if constexpr (V::kWidth >= ShortName::kMaxBytes) {
            // Loaded once, for the name's end, its lookup and its copy.
            const std::uint8_t* const bytes = NameSource(name);
            const typename V::Vec block = V::Load(bytes);
            const std::size_t size =
                SafeNameSize(SafeNameStops::template Match<V>(block) | (TwoByte ? V::Bits(block) : 0),
                             GoodEnds::template Match<V>(block), from);
            return size != 0 && SafeNamed<Take>(NameBytes(V::Low16(block), bytes, size), size);
        } else {
            std::uint32_t stops = 0;
            std::uint32_t ends = 0;
            for (std::size_t i = 0; i < ShortName::kMaxBytes; ++i) {
                stops |= std::uint32_t{SafeNameStops::kTable[name[i]] || (TwoByte && name[i] >= 0x80)} << i;
                ends |= std::uint32_t{GoodEnds::kTable[name[i]]} << i;
            }
            const std::size_t size = SafeNameSize(stops, ends, from);
            return size != 0 && SafeNamed<Take>(NameBytes(name, size), size);
        }
    }

    template <SafeTake Take>
    [[gnu::always_inline]] bool SafeNamed(const NameBytes& raw, std::size_t size)
    {
        if constexpr (Take == SafeTake::VerbatimEnd)
            return SafeVerbatimEndTag(raw, size);
        else
            return SafeTag(raw, size, Take == SafeTake::EndTag);
    }

    /// The end tag at m_p of the verbatim content's element, whose name ends as SafeNameSize
    /// says: its content ends, it is written as it stands but for its name's case, and the
    /// default rules' layout is not asked before it.
    [[gnu::always_inline]] bool SafeVerbatimEnd()
    {
        const std::uint8_t* const name = m_p + 1;
        return NameInReach(name) && SafeNameAt<SafeTake::VerbatimEnd>(name);
    }

    /// The end tag of SafeVerbatimEnd, of the name `raw` of `size` bytes after its "</".
    [[gnu::always_inline]] bool SafeVerbatimEndTag(const NameBytes& raw, std::size_t size)
    {
        const std::uint8_t* const name = m_p + 1;
        const ShortName folded = raw.Folded();
        const CTagIndex::Entry entry = Names().EntryOf(folded, raw.Caseless());
        m_traits = entry.traits;
        m_gap.tagSide = SafeSide(SafeMarkup::EndTag, entry.kinds, folded);
        m_r.markup = SafeMarkup::EndTag;
        m_r.elementKinds = entry.kinds;
        m_textSeen = false;
        m_mode = FormatMode::Tag;
        m_verbatim = false;
        m_r.awaitedEndTag = ShortName{};
        if (m_r.verbatimRaisedDepth)
            --m_depth;
        *m_o = '<';
        raw.Store(m_o + 1, m_upper ? NameBytes::Case::Upper : NameBytes::Case::Lower);
        m_o += 1 + size;
        m_suppressBlank = m_needIndent = m_atLineStart = false;
        m_p = name + size;
        return SafeTagState(SafeAttribute::TagName);
    }

    /// At a "<" and "!" or "?" with the lookahead after it: a comment, CDATA section or
    /// declaration whose name as the default rules read it ends within ShortName::kMaxBytes bytes
    /// at a blank, a line feed, ">" or "-", and holds no character of two bytes. Its name is
    /// written as it stands and takes the tag lists' rules; the rest is copied as it stands up to
    /// where the browser ends it.
    [[gnu::always_inline]] bool SafeMarkupOpen()
    {
        const std::uint8_t* const name = m_p + 1;
        std::size_t size = 0;
        const auto ends = [](std::uint8_t b) { return NameStops::kTable[b] || (TwoByte && b >= 0x80); };
        while (size < ShortName::kMaxBytes && !ends(name[size]))
            ++size;
        if (size == ShortName::kMaxBytes || name[size] == '\r' || name[size] >= 0x80)
            return false;
        const NameBytes raw(name, size);
        const SafeMarkup markup = safe::MarkupAt(m_p, m_end);
        m_traits = Names().EntryOf(raw.Folded(), raw.Caseless()).traits;
        m_r.markup = markup;
        m_r.elementKinds = 0;
        m_r.attribute = SafeAttribute::Opening;
        m_r.markupEnds = true;
        // Bytes since the "<", which is the first, and the last three of them.
        m_r.markupBytes = 1 + size;
        m_r.lastBytes = 0;
        for (const std::uint8_t* b = name + size - std::min<std::size_t>(size + 1, 3); b != name + size; ++b)
            m_r.lastBytes = safe::WithLastByte(m_r.lastBytes, *b);
        m_textSeen = false;
        m_mode = FormatMode::Comment;
        if (!m_r.keptSpace) [[likely]] {
            // Beside a gap it is what a tag is where white space may show; it shows nothing.
            m_gap.tagSide = SafeNeighbour::Shown;
            LayOutTag(SafeNeighbour::Shown);
        }
        *m_o = '<';
        raw.Store(m_o + 1, NameBytes::Case::AsWritten);
        m_o += 1 + size;
        m_suppressBlank = m_needIndent = m_atLineStart = false;
        m_p = name + size;
        return SafeMarkupState();
    }

    /// Inside a comment, CDATA section or declaration after its name: copied as it stands, but
    /// line ends written as the page's line end, a lone CR too, up to the ">" that ends it.
    [[gnu::always_inline]] bool SafeMarkupState()
    {
        using Stops = scan::ByteSet<'>', '\r', '\n'>;
        while (m_p != m_end) {
            const std::uint8_t b = *m_p;
            if (b == '>' && safe::EndsMarkup(m_r.markup, m_r.markupBytes, m_r.lastBytes)) {
                ++m_p;
                if (!m_r.keptSpace) [[likely]] {
                    EndTag<false>();
                } else {
                    *m_o++ = '>';
                    m_mode = FormatMode::Text;
                    m_textSeen = false;
                    m_suppressBlank = true;
                }
                return true;
            }
            if (b == '>' || b == '\r' || b == '\n') {
                if (b == '\r' && m_end - m_p < 2)
                    return false; // the mode's own rules see whether a line feed follows
                if (b == '>')
                    *m_o++ = '>';
                else if (b == '\n' || m_p[1] != '\n')
                    LineBreak();
                m_r.lastBytes = safe::WithLastByte(m_r.lastBytes, b);
                ++m_r.markupBytes;
                ++m_p;
            } else {
                bool blank = false;
                const std::uint8_t* const from = m_p;
                // On a page of two-byte characters a trail byte may be the ">" that would end it,
                // which the mode's own rules tell: the run stops at a character of two bytes, and
                // the machine there.
                m_p = Scan::template CopyRun<Stops, false>(m_p, m_end, m_o, RunLimit(), TwoByte, blank);
                if (m_p == from)
                    return Stalled();
                m_r.markupBytes += static_cast<std::uint64_t>(m_p - from);
                for (const std::uint8_t* c = m_p - std::min<std::ptrdiff_t>(m_p - from, 3); c != m_p; ++c)
                    m_r.lastBytes = safe::WithLastByte(m_r.lastBytes, *c);
            }
            // A line end or a ">" is written as surely as a run: the block is handed over
            // before the next step where it is full.
            if (m_o > m_stepLimit)
                return true;
        }
        return true;
    }

    /// The tag of the name `raw`, of `size` bytes after its "<", as SafeTagOpen takes it.
    [[gnu::always_inline]] bool SafeTag(const NameBytes& raw, std::size_t size, bool endTag)
    {
        const std::uint8_t* const name = m_p + 1;
        const ShortName folded = raw.Folded();
        const CTagIndex::Entry entry = Names().EntryOf(folded, raw.Caseless());
        const SafeMarkup markup = endTag ? SafeMarkup::EndTag : SafeMarkup::StartTag;
        const bool verbatim = !endTag && (entry.kinds & safe::kVerbatimElement);
        if (verbatim && !safe::EndsAtEndTag(safe::AwaitedEndTagOf(folded.Recased<false>()))) [[unlikely]]
            return false; // its content is the mode's own
        m_traits = entry.traits;
        m_r.markup = markup;
        m_r.elementKinds = entry.kinds;
        m_textSeen = false;
        m_mode = FormatMode::Tag;
        if (!m_r.keptSpace) [[likely]] {
            // Once every gap is kept as the page has it, nothing the default rules write
            // between two things stays, nor anything that tells whether it could.
            m_gap.tagSide = SafeSide(markup, entry.kinds, folded);
            LayOutTag<true>(m_gap.tagSide, markup, entry.kinds);
        }
        if (verbatim) [[unlikely]] {
            // Its content follows this tag's ">", as the page has it, up to its end tag.
            m_verbatim = true;
            m_r.verbatimRaisedDepth = (m_traits & kTagOpens) != 0;
            m_r.awaitedEndTag = safe::AwaitedEndTagOf(folded.Recased<false>());
        }
        *m_o = '<';
        raw.Store(m_o + 1, m_upper ? NameBytes::Case::Upper : NameBytes::Case::Lower);
        m_o += 1 + size;
        m_suppressBlank = m_needIndent = m_atLineStart = false;
        m_p = name + size;
        // Most tags end at once after their name, and a gap follows them.
        if (*m_p == '>' && !verbatim && !m_r.keptSpace) [[likely]] {
            ++m_p;
            EndTag<false>();
            return true;
        }
        return SafeTagState(SafeAttribute::TagName);
    }

    /// What the tag of `markup` and of the element of the ElementKind set `kinds` stands as
    /// beside a gap; `folded` is its name in capitals, "/" and all.
    [[gnu::always_inline]] SafeNeighbour SafeSide(SafeMarkup markup, std::uint8_t kinds, const ShortName& folded) const
    {
        if (kinds & safe::kBlockElement) {
            // An end tag of an element with no content closes nothing and is dropped, except </br>.
            static constexpr ShortName kHrEnd = safe::ElementKey("/HR");
            return markup == SafeMarkup::EndTag && folded == kHrEnd ? SafeNeighbour::Shown : SafeNeighbour::Block;
        }
        // Outside a table the browser drops its parts' tags, but not a table's own start tag.
        if ((kinds & safe::kTablePart) &&
            (m_r.openTables > 0 || (markup == SafeMarkup::StartTag && (kinds & safe::kTableElement))))
            return SafeNeighbour::TablePart;
        return SafeNeighbour::Shown;
    }

    /// What the element's tag of `markup` and the ElementKind set `kinds` shows and opens counts
    /// for the gaps after it. Both tests mostly come to the same: most pages show something
    /// after their first tags, and most tags are no formatting element nor a table.
    [[gnu::always_inline]] void CountElement(SafeMarkup markup, std::uint8_t kinds)
    {
        if (m_r.nothingShown && !safe::ShowsNothing(markup, kinds))
            m_r.nothingShown = false;
        if (kinds & (safe::kGapKeepingElement | safe::kTableElement)) {
            Count(kinds, safe::kGapKeepingElement, markup, m_r.openFormatting);
            Count(kinds, safe::kTableElement, markup, m_r.openTables);
        }
    }

    [[gnu::always_inline]] static void Count(std::uint8_t kinds, std::uint8_t kind, SafeMarkup markup,
                                             std::int64_t& open)
    {
        if (!(kinds & kind))
            return;
        if (markup == SafeMarkup::StartTag)
            ++open;
        else if (open > 0)
            --open;
    }

    /// Inside an element's tag after its name or a quoted value, where the browser's tokenizer
    /// stands at `a`: blanks squeezed to one space, attributes of one form (QuotedAttributeAt)
    /// copied as they stand, and the tag's ">". False where the mode's own rules must read on.
    [[gnu::always_inline]] bool SafeTagState(SafeAttribute a)
    {
        // The tokenizer's state in a register while the tag lasts; the mode's state holds it
        // where the machine stops inside the tag (LeaveTagState).
        while (m_p != m_end) {
            const std::uint8_t b = *m_p;
            if (b == '>') {
                // Every state the tag reaches here ends at it.
                ++m_p;
                if (!m_r.keptSpace && !m_verbatim) [[likely]] {
                    EndTag<false>();
                    return true;
                }
                // No gap follows: the page's own white space does, or verbatim content.
                *m_o++ = '>';
                m_mode = FormatMode::Text;
                m_textSeen = false;
                m_suppressBlank = true;
                m_gap.left = m_gap.tagSide;
                return true;
            }
            if (b == '/' && a != SafeAttribute::TagName) {
                // The tag's end as "/>" after a blank or a quoted value.
                if (m_end - m_p < 2 || m_p[1] != '>')
                    return LeaveTagState(a, false);
                *m_o++ = '/';
                ++m_p;
                m_suppressBlank = false;
                a = SafeAttribute::SelfClosing;
                continue;
            }
            // After the name or a quoted value a blank must come before the next attribute. A
            // single space is written as it is, with the attribute after it where one follows;
            // a verbatim element's start tag keeps its blanks as they are, so only a single space.
            const bool blankFirst = a != SafeAttribute::BeforeName;
            if (blankFirst) {
                if (b != ' ' && b != '\t' && b != '\n')
                    return LeaveTagState(a, false);
                const bool single = b == ' ' && m_end - m_p > 1 && !scan::BlanksAndLineFeeds::kTable[m_p[1]];
                if (m_verbatim && !single)
                    return LeaveTagState(a, false);
                if (!single) {
                    *m_o++ = ' ';
                    m_suppressBlank = true;
                    a = SafeAttribute::BeforeName;
                    m_p = Scan::SkipBlanks(m_p + 1, m_end, true);
                    continue;
                }
            }
            const std::uint8_t* const name = m_p + (blankFirst ? 1 : 0);
            // A style's words are read byte by byte: one with characters of two bytes is the mode's own.
            bool wide = false;
            const safe::QuotedAttributeSpan span = safe::QuotedAttributeAt<V>(name, m_end, Enc, wide);
            if (span.equals == nullptr || span.end - m_p > static_cast<std::ptrdiff_t>(RunLimit() - m_o) ||
                (!m_r.keptSpace && safe::IsStyleName(name, span.equals) && (wide || !SafeStyle(span)))) [[unlikely]] {
                if (!blankFirst)
                    return LeaveTagState(a, false);
                // The blank alone, and what follows it read again after it: "/>", ">", or
                // the mode's own rules.
                *m_o++ = ' ';
                m_suppressBlank = true;
                a = SafeAttribute::BeforeName;
                m_p = name;
                continue;
            }
            CopyFromPage(m_p, span.end);
            m_p = span.end;
            m_suppressBlank = false;
            a = SafeAttribute::AfterQuoted;
            if (m_o > m_stepLimit)
                return LeaveTagState(a, true); // the block is handed over before the next step
        }
        return LeaveTagState(a, true);
    }

    /// SafeTagState stops, with `more` as its answer, where the tokenizer stands at `a`.
    [[gnu::always_inline]] bool LeaveTagState(SafeAttribute a, bool more)
    {
        m_r.attribute = a;
        return more;
    }

    /// A style attribute of the form QuotedAttributeAt reads: its words noted, as the mode's own
    /// rules note them; false where they must take it, for a style that sets how white space
    /// shows, which changes how every gap after it is taken.
    [[gnu::always_inline]] bool SafeStyle(const safe::QuotedAttributeSpan& span)
    {
        const safe::StyleWords words = safe::StyleWordsOf<V>(span.equals + 2, span.end - 1);
        if (words.space)
            return false;
        m_r.styledLayout = m_r.styledLayout || words.layout;
        return true;
    }

    /// Copies the page's bytes [p, q), which fit below RunLimit: a short run as a copy of fixed
    /// size where the page has the bytes and the block the room.
    [[gnu::always_inline]] void CopyFromPage(const std::uint8_t* p, const std::uint8_t* q)
    {
        constexpr std::ptrdiff_t kStored = 32;
        const auto n = static_cast<std::size_t>(q - p);
        if (q - p <= kStored && m_end - p >= kStored && RunLimit() - m_o >= kStored) {
            std::memcpy(m_o, p, kStored);
        } else {
            std::memcpy(m_o, p, n);
        }
        m_o += n;
    }

    /// Text once a style attribute set how white space shows: copied as it stands, but line ends
    /// written as the page's line end, a lone CR too, as the browser reads it.
    [[gnu::always_inline]] bool KeptSpaceText()
    {
        using Stops = scan::ByteSet<'<', '\r', '\n'>;
        do {
            const std::uint8_t b = *m_p;
            if (b == '<') {
                if (!SafeTagOpen())
                    return false;
            } else if (!AsItStandsStep<Stops>()) {
                return false;
            }
        } while (m_p != m_end && m_o <= m_stepLimit && m_mode == FormatMode::Text && !m_verbatim);
        return true;
    }

    /// One step of what is copied as it stands, at anything but `Stops`' "<": a run up to
    /// `Stops`, or a line end written as the page's line end, a lone CR too, as the browser reads
    /// it. False where the mode's own rules must see whether a line feed follows a CR at the
    /// input's end, or where a character is cut off.
    template <class Stops>
    [[gnu::always_inline]] bool AsItStandsStep()
    {
        const std::uint8_t b = *m_p;
        if (b == '\r') {
            if (m_end - m_p < 2)
                return false;
            if (m_p[1] != '\n')
                LineBreak();
            ++m_p;
            return true;
        }
        if (b == '\n') {
            LineBreak();
            ++m_p;
            return true;
        }
        bool blank = false;
        const std::uint8_t* const from = m_p;
        m_p = CopyChars<Stops, false>(m_p, blank);
        return m_p != from || Stalled();
    }

    /// Verbatim content that an end tag of its element ends: copied as it stands, but line ends
    /// written as the page's line end, a lone CR too, as the browser reads it, up to that end
    /// tag. Where start tags of the element nest (a pre in a pre), each takes an end tag more.
    [[gnu::always_inline]] bool SafeVerbatimText()
    {
        using Stops = scan::ByteSet<'<', '\r', '\n'>;
        do {
            const std::uint8_t b = *m_p;
            if (b == '<') {
                if (m_end - m_p < kRenderSafeLookahead && !m_last)
                    return false; // the mode's own rules wait for the name
                if (safe::EndsVerbatimAt(m_p, m_end, m_r.awaitedEndTag, m_r.verbatimNesting)) [[unlikely]]
                    return SafeVerbatimEnd(); // false where the mode's own rules take it
                *m_o++ = '<';
                ++m_p;
            } else if (!AsItStandsStep<Stops>()) {
                return false;
            }
        } while (m_p != m_end && m_o <= m_stepLimit);
        return true;
    }

    // ---- Characters ----

    /// The length of the character at `p`, or 0 when `m_end` cuts it off: then the rest waits for
    /// more input, or the page ends inside it. Under UTF-8 every byte goes alone: no byte of a
    /// longer character equals one that the rules look at.
    [[gnu::always_inline]] std::size_t CharAt(const std::uint8_t* p)
    {
        if (!TwoByte || *p < 0x80)
            return 1;
        const std::size_t n = CharLengthAt(p, m_end, Enc);
        if (n == 0 && m_last)
            m_failed = true; // the trail byte of the last character is missing
        return n;
    }

    /// No progress: the character at m_p is cut off.
    [[gnu::always_inline]] bool Stalled()
    {
        CharAt(m_p);
        return false;
    }

    /// Copies the run from `p` of the page's characters outside `Stops` (see CopyCharRun).
    template <class Stops, bool Squeeze>
    [[gnu::always_inline]] const std::uint8_t* CopyChars(const std::uint8_t* p, bool& blank)
    {
        return scan::CopyCharRun<V, Stops, Squeeze>(p, m_end, m_o, RunLimit(), Enc, blank);
    }

    // ---- Output ----

    [[gnu::always_inline]] void Reload(char* o)
    {
        m_o = o;
        m_stepLimit = m_s.block + m_s.blockBytes - kStepRoom;
    }

    /// Runs stop here, in the block's slack: all but the bytes a step writes after its run. Kept
    /// as an offset from the step limit, a register fewer.
    [[gnu::always_inline]] char* RunLimit() const { return m_stepLimit + kStepRoom + FormatState::kSlackBytes - 32; }

    void Flush()
    {
        if constexpr (Rules::kHoldsGaps) {
            if (m_gap.at != nullptr)
                return FlushBeforeGap();
        }
        Reload(m_s.Flush(m_o));
    }

    /// Hands the block over up to the open gap, which goes on at the start of the next: what
    /// the gap holds may yet be taken back.
    void FlushBeforeGap()
    {
        static_assert(1 + 2 + 2 + kMaxIndentTabs <= kStepRoom, "a gap's blank, line ends and indentation");
        std::array<char, kStepRoom> held;
        const auto n = static_cast<std::size_t>(m_o - m_gap.at);
        std::memcpy(held.data(), m_gap.at, n);
        Reload(m_s.Flush(m_gap.at));
        std::memcpy(m_o, held.data(), n);
        m_gap.at = m_o;
        m_o += n;
    }

    [[gnu::always_inline]] bool CrLf() const { return (m_lineEnd >> 16) != 0; }

    /// The line end: both of its stored bytes are written, and one or two of them kept.
    [[gnu::always_inline]] void LineBreak()
    {
        const auto bytes = static_cast<std::uint16_t>(m_lineEnd);
        std::memcpy(m_o, &bytes, 2);
        m_o += std::size_t{1} << (m_lineEnd >> 16);
    }

    /// The indentation copies all of the bound's tabs and keeps as many as are due.
    [[gnu::always_inline]] void Indent()
    {
        std::memcpy(m_o, kIndentTabs.data(), kMaxIndentTabs);
        m_o += IndentTabsFor(m_depth) * static_cast<std::size_t>(m_indent);
    }

    FormatState& m_s;
    const std::uint8_t* m_p;
    const std::uint8_t* const m_end;
    const bool m_last;
    // The settings, in locals: a byte written through a char pointer could change a member.
    const bool m_indent;
    const bool m_upper;
    bool m_failed = false;
    /// The page's line end: its two bytes as stored (LF twice for LF), and above them the shift
    /// that gives its size from 1.
    const std::uint32_t m_lineEnd;
    char* m_o = nullptr;
    char* m_stepLimit = nullptr; ///< a step begins at or below it

    // The state of the rules, in locals while the machine runs.
    FormatMode m_mode;
    bool m_verbatim;
    bool m_textSeen;
    bool m_suppressBlank;
    bool m_atLineStart;
    bool m_needIndent;
    std::uint8_t m_traits;
    std::int64_t m_depth;
    /// Under the render-safe mode's rules, the tag index's short names, as values: read from the
    /// state, they would be loaded through its pointer for every tag. The default rules' machine
    /// reads them there: a copy measured slower in it.
    struct NoShortNames
    {};
    using ShortNames = std::conditional_t<kSafe, CTagIndex::ShortNames, NoShortNames>;
    static ShortNames ShortNamesOf(const FormatState& s)
    {
        if constexpr (kSafe)
            return s.names;
        else
            return {};
    }
    [[no_unique_address]] const ShortNames m_names;
    [[gnu::always_inline]] const CTagIndex::ShortNames& Names() const
    {
        if constexpr (kSafe)
            return m_names;
        else
            return m_s.names;
    }

    /// The open gap, for rules that hold gaps: where it begins in the block (null while a thing
    /// is being written), what the page had in it, what stands before it, and the current tag.
    struct HeldGap
    {
        char* at;
        std::uint8_t source;
        SafeNeighbour left;
        SafeNeighbour tagSide;
    };
    struct NoGap
    {};
    [[no_unique_address]] std::conditional_t<Rules::kHoldsGaps, HeldGap, NoGap> m_gap{};
    /// The render-safe mode's state, under its rules: a copy, the machine's alone while it runs.
    /// Nothing addresses it, so that the compiler keeps the machine's values in registers: the
    /// held gap's bytes go to and from the pass's state (LoadSafe, SaveSafe), not the copy's.
    struct NoSafeState
    {};
    using SafeValues = std::conditional_t<kSafe, RenderSafeValues, NoSafeState>;
    static SafeValues SafeValuesOf(FormatState& s)
    {
        if constexpr (kSafe)
            return s.safe;
        else
            return {};
    }
    [[no_unique_address]] SafeValues m_r;
};

/// The machine of lanes `V` and rules `Rules` for the page's encoding.
template <class V, class Rules = DefaultRules>
FormatMachineRun MachineOfLanes(PageEncoding encoding)
{
    switch (encoding) {
    case PageEncoding::ShiftJis:
        return &FormatMachine<V, PageEncoding::ShiftJis, Rules>::Run;
    case PageEncoding::Utf8:
        return &FormatMachine<V, PageEncoding::Utf8, Rules>::Run;
    case PageEncoding::TwoByte:
        break;
    }
    return &FormatMachine<V, PageEncoding::TwoByte, Rules>::Run;
}

} // namespace bf
