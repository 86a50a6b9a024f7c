// SPDX-License-Identifier: MIT
// The fast way through the rules: whole runs of characters that take one rule, and whole tags
// whose name lies in the buffer in one piece, with the state in locals. What it cannot take whole
// it hands back, untouched, to the character-by-character rules in CFormatPass.cpp, which give
// the same result for every input; this loop only has to agree with them where it acts.
#include "engine/ByteScan.h"
#include "engine/CFormatPass.h"
#include "engine/CTagKeyTable.h"
#include "engine/Indentation.h"
#include "engine/TagKey.h"

#include <cstring>
#include <string_view>

namespace bf {

namespace {

// Every step of the loop writes at most this many bytes, besides runs, indentation and the like,
// whose room is checked one by one.
constexpr std::ptrdiff_t kStepRoom = 128;

// The flags of the rules as bits of one word, which stays in a register.
constexpr unsigned kInTag = 1;
constexpr unsigned kInVerbatim = 2;
constexpr unsigned kKeepBlanks = 4;
constexpr unsigned kTextSeen = 8;
constexpr unsigned kSuppressBlank = 16;
constexpr unsigned kAtLineStart = 32;
constexpr unsigned kNeedIndent = 64;
// And the settings, which never change: one register fewer for each.
constexpr unsigned kUpperCase = 256;
constexpr unsigned kIndent = 512;

// A tag's step writes its line break, all of the indentation's tabs and its name in that room.
static_assert(kMaxIndentTabs <= kStepRoom / 2);

using TextStops = scan::ByteSet<'<', '\t', '\r', '\n'>;
using TagStops = scan::ByteSet<'>', '\t', '\r', '\n'>;
using CommentStops = scan::ByteSet<'>', ' ', '\t', '\r', '\n'>;
using VerbatimTextStops = scan::ByteSet<'<', '\r'>;
using VerbatimTagStops = scan::ByteSet<'>', '\r'>;
using CrLfVerbatimTextStops = scan::ByteSet<'<', '\r', '\n'>;
using CrLfVerbatimTagStops = scan::ByteSet<'>', '\r', '\n'>;

inline bool IsBlankOrBreak(std::uint8_t b)
{
    return b == ' ' || b == '\t' || b == '\r' || b == '\n';
}

/// Copies the run from `p` of characters outside `Set` (see scan::CopyRun). Under UTF-8 every
/// byte of the run takes the same rule whatever characters the bytes form (the run ends only at
/// an ASCII byte, never part of a longer character); under the two-byte rules a trail byte may
/// look like anything, so those characters are stepped over whole.
template <class Set, bool Squeeze>
[[gnu::always_inline]] inline const std::uint8_t* CopyCharRun(const std::uint8_t* p, const std::uint8_t* end,
                                                              char*& out, char* outEnd, PageEncoding enc, bool& blank)
{
    if (enc == PageEncoding::Utf8)
        return scan::CopyRun<Set, Squeeze>(p, end, out, outEnd, false, blank);
    for (;;) {
        p = scan::CopyRun<Set, Squeeze>(p, end, out, outEnd, true, blank);
        const std::uint8_t* const from = p;
        while (p < end && *p >= 0x80 && outEnd - out >= 2) {
            const std::size_t n = CharLengthAt(p, end, enc);
            if (n == 0)
                break;
            out[0] = static_cast<char>(p[0]); // n is 1 or 2
            if (n == 2)
                out[1] = static_cast<char>(p[1]);
            out += n;
            p += n;
        }
        if (p == from)
            return p;
        blank = false;
    }
}

} // namespace

const std::uint8_t* CFormatPass::RunFast(const std::uint8_t* p, const std::uint8_t* const end)
{
    // Locals, not members: every byte written through a char pointer could alias a member, so
    // the compiler would reload them all after each one.
    const Rules& rules = m_rules;
    unsigned f = (rules.inTag ? kInTag : 0) | (rules.inVerbatim ? kInVerbatim : 0) |
                 (rules.keepBlanks ? kKeepBlanks : 0) | (rules.textSeen ? kTextSeen : 0) |
                 (rules.suppressBlank ? kSuppressBlank : 0) | (rules.atLineStart ? kAtLineStart : 0) |
                 (rules.needIndent ? kNeedIndent : 0) | (m_settings.upperCaseTags ? kUpperCase : 0) |
                 (m_settings.indent ? kIndent : 0);
    std::int64_t depth = rules.depth;
    unsigned traits = rules.traits;
    // The sink's block being filled, where the step writes stop and where runs must stop: they
    // may fill the slack too, all but the few bytes that a step writes after its run.
    char* base = m_out;
    char* limit = base + kOutBufferBytes;
    char* runLimit = limit + kOutSlackBytes - 16;
    char* o = base + m_outLen;
    // After a call that may have handed the block over, at the write position it returned.
    const auto resume = [&](char* at) __attribute__((always_inline))
    {
        o = at;
        base = m_out;
        limit = base + kOutBufferBytes;
        runLimit = limit + kOutSlackBytes - 16;
    };
    const CTagIndex& index = m_index;
    const PageEncoding enc = m_settings.encoding;
    const CTagKeyTable::Finder names = index.KeyFinder(enc);
    const bool utf8 = enc == PageEncoding::Utf8;
    const bool crlf = m_settings.crlf;
    // Two bytes are always stored; an LF line end keeps one.
    std::uint16_t lineEnd;
    std::memcpy(&lineEnd, crlf ? "\r\n" : "\n\n", 2);
    const std::size_t lineEndSize = crlf ? 2 : 1;

    const auto lineBreak = [&]() __attribute__((always_inline))
    {
        std::memcpy(o, &lineEnd, 2);
        o += lineEndSize;
    };
    // The indentation copies all of the bound's tabs and keeps as many as are due, so its length
    // takes no branch.
    const auto writeIndent = [&]() __attribute__((always_inline))
    {
        if (!(f & kIndent) || depth <= 0)
            return;
        if (limit - o < kMaxIndentTabs + kStepRoom)
            resume(FlushFrom(o));
        std::memcpy(o, kIndentTabs.data(), kMaxIndentTabs);
        o += IndentTabsFor(depth);
    };
    // The rules that hang on a tag's traits take no branches: the traits come from a table whose
    // answer arrives late, and which tag comes next is hard to guess.
    const auto lineBreakIf = [&](bool wanted) __attribute__((always_inline))
    {
        std::memcpy(o, &lineEnd, 2);
        o += wanted ? lineEndSize : 0;
    };
    const auto writeIndentIf = [&](bool wanted) __attribute__((always_inline))
    {
        std::memcpy(o, kIndentTabs.data(), kMaxIndentTabs);
        o += (wanted & ((f & kIndent) != 0)) ? IndentTabsFor(depth) : 0;
    };
    const auto endTag = [&]() __attribute__((always_inline))
    {
        *o++ = '>';
        const bool breakAfter = ((f & kInVerbatim) == 0) & ((traits & kTagBreakAfter) != 0);
        lineBreakIf(breakAfter);
        f = (f & ~(kInTag | kTextSeen | kKeepBlanks)) | kSuppressBlank | (breakAfter ? kNeedIndent | kAtLineStart : 0);
    };
    // A character that `end` cuts off must wait for the next piece: the character rules take it.
    const auto cutOff = [&](std::uint8_t b) __attribute__((always_inline))
    {
        return b >= 0x80 && !utf8 && CharLengthAt(p, end, enc) == 0;
    };
    // The blanks and line breaks between "<" and a name inside a verbatim block, kept where they stood.
    const auto writePending = [&](const std::uint8_t* from, const std::uint8_t* to) __attribute__((always_inline))
    {
        for (; from < to; ++from) {
            if (*from == '\n')
                lineBreak();
            else if (*from != '\r')
                *o++ = static_cast<char>(*from);
        }
    };
    // "<>", perhaps with blanks between that stay: no name, and no traits.
    const auto emptyTag = [&](const std::uint8_t* from, const std::uint8_t* to) __attribute__((always_inline))
    {
        traits = 0;
        *o++ = '<';
        writePending(from, to);
        endTag();
    };
    // The rest of a tag inside a verbatim block, copied as it stands, and its ">".
    const auto verbatimTag = [&]() __attribute__((always_inline))
    {
        bool blank = false;
        const std::uint8_t* const from = p;
        p = crlf ? CopyCharRun<CrLfVerbatimTagStops, false>(p, end, o, runLimit, enc, blank)
                 : CopyCharRun<VerbatimTagStops, false>(p, end, o, runLimit, enc, blank);
        if (p != from)
            f &= ~kSuppressBlank;
        if (p != end && *p == '>') {
            endTag();
            ++p;
        }
    };

    // Characters of text or of a tag's attributes, perhaps led by a single space: suppressBlank
    // is false then, and so is needIndent, which never stands without it. True when the run
    // holds more than that space.
    const auto squeezedRun = [&](std::uint8_t b, auto stops) __attribute__((always_inline))
    {
        if (b != ' ' && (f & kNeedIndent)) {
            writeIndent();
            f &= ~kNeedIndent;
        }
        bool blank = (f & kSuppressBlank) != 0;
        const std::uint8_t* const from = p;
        p = CopyCharRun<decltype(stops), true>(p, end, o, runLimit, enc, blank);
        f = (f & ~(kAtLineStart | kSuppressBlank)) | (blank ? kSuppressBlank : 0);
        return p - from > 1 || b != ' ';
    };

    for (;;) {
        if (limit - o < kStepRoom)
            resume(FlushFrom(o));
        if (p == end)
            break;
        std::uint8_t b = *p;

        if (f & kInVerbatim) {
            if (f & kInTag) {
                if (b == '\r') {
                    ++p;
                } else if (b == '\n' && crlf) {
                    lineBreak();
                    ++p;
                } else {
                    if (cutOff(b))
                        break;
                    verbatimTag();
                }
                continue;
            }
            if (b == '<') {
                const std::uint8_t* s = p + 1;
                while (s < end && s - p <= 16 && IsBlankOrBreak(*s))
                    ++s;
                if (end - s < 16 || s - p > 16)
                    break;
                if (*s == '>') {
                    emptyTag(p + 1, s);
                    p = s + 1;
                    continue;
                }
                const NameBlock name(s);
                const NameBlock::End e = name.FindEnd();
                if (!e.complete)
                    break;
                const TagKey key = name.Key(e.size);
                if (key == m_awaitedKey) {
                    // The end of the block: the tag is indented and recased as outside it.
                    f &= ~kInVerbatim;
                    m_awaitedEndTag.clear();
                    --depth;
                    writeIndent();
                    traits = names.Find(key);
                    *o++ = '<';
                    writePending(p + 1, s);
                    name.WriteRecased(o, (f & kUpperCase) != 0);
                } else {
                    traits = 0;
                    *o++ = '<';
                    writePending(p + 1, s);
                    name.Write(o);
                }
                o += e.size;
                f = (f & ~(kTextSeen | kSuppressBlank | kNeedIndent | kAtLineStart)) | kInTag;
                p = s + e.size;
                if (f & kInVerbatim)
                    verbatimTag();
                continue;
            }
            if (b == '\r') {
                ++p;
                continue;
            }
            if (b == '\n' && crlf) {
                lineBreak();
                ++p;
                continue;
            }
            if (cutOff(b))
                break;
            bool blank = false;
            p = crlf ? CopyCharRun<CrLfVerbatimTextStops, false>(p, end, o, runLimit, enc, blank)
                     : CopyCharRun<VerbatimTextStops, false>(p, end, o, runLimit, enc, blank);
            f &= ~kSuppressBlank;
            continue;
        }

        if (!(f & kInTag)) {
            if ((f & kSuppressBlank) && IsBlankOrBreak(b)) {
                // Blanks vanish, and so does every line feed but one that ends a line of text.
                const std::uint8_t* q = scan::SkipBlanks(p, end, (f & (kTextSeen | kAtLineStart)) != kTextSeen);
                if (q != p) {
                    p = q;
                    if (p == end)
                        break;
                    b = *p;
                }
            }
            if (b == '<') {
                // Blanks between "<" and the name are dropped outside verbatim blocks.
                const std::uint8_t* s = p + 1;
                while (s < end && IsBlankOrBreak(*s))
                    ++s;
                if (end - s < 16)
                    break;
                if (*s == '>') {
                    emptyTag(s, s); // the blanks before the ">" are dropped
                    p = s + 1;
                    continue;
                }
                const NameBlock name(s);
                const NameBlock::End e = name.FindEnd();
                if (!e.complete)
                    break;
                const unsigned k = e.size;
                traits = names.Find(name.Key(k));
                const bool breakBefore = ((traits & kTagBreakBefore) != 0) & ((f & kAtLineStart) == 0);
                lineBreakIf(breakBefore);
                depth -= (traits & kTagCloses) ? 1 : 0;
                writeIndentIf(breakBefore | ((f & kNeedIndent) != 0));
                depth += (traits & kTagOpens) ? 1 : 0;
                f = (f & ~(kTextSeen | kSuppressBlank | kNeedIndent | kAtLineStart)) | kInTag;
                if (traits & kTagVerbatim) {
                    AwaitEndTag(std::string_view(reinterpret_cast<const char*>(s), k));
                    f |= kInVerbatim;
                }
                if ((k == 1) & (*s == '!'))
                    f |= kKeepBlanks;
                *o++ = '<';
                name.WriteRecased(o, (f & kUpperCase) != 0);
                o += k;
                p = s + k;
                if (f & (kInVerbatim | kKeepBlanks))
                    continue;
                // The usual rest of a tag: its ">" at once, or a space and attributes.
                if (*p == ' ') {
                    bool blank = false;
                    p = CopyCharRun<TagStops, true>(p, end, o, runLimit, enc, blank);
                    if (blank)
                        f |= kSuppressBlank;
                    if (p == end)
                        continue;
                }
                if (*p == '>') {
                    endTag();
                    ++p;
                }
                continue;
            }
            if (b == '\n') {
                if ((f & (kTextSeen | kAtLineStart)) == kTextSeen) {
                    lineBreak();
                    f |= kNeedIndent | kSuppressBlank | kAtLineStart;
                }
                ++p;
                continue;
            }
            if (b == '\r') {
                ++p;
                continue;
            }
            if (b == '\t') {
                *o++ = ' ';
                f = (f | kSuppressBlank) & ~kAtLineStart;
                ++p;
                continue;
            }
            if (cutOff(b))
                break;
            if (squeezedRun(b, TextStops{}))
                f |= kTextSeen;
            continue;
        }

        if (b == '>') {
            endTag();
            ++p;
            continue;
        }
        if (!(f & kKeepBlanks)) {
            // Attributes: blanks and line breaks squeeze to one space.
            if (IsBlankOrBreak(b)) {
                if (f & kSuppressBlank) {
                    p = scan::SkipBlanks(p, end, true);
                    continue;
                }
                if (b != ' ') {
                    if (b != '\r') {
                        *o++ = ' ';
                        f = (f | kSuppressBlank) & ~kAtLineStart;
                    }
                    ++p;
                    continue;
                }
            }
            if (cutOff(b))
                break;
            squeezedRun(b, TagStops{});
            if (p != end && *p == '>') {
                endTag();
                ++p;
            }
            continue;
        }
        // A comment: every blank is written on its own, line breaks are kept and indented.
        if (b == ' ' || b == '\t') {
            *o++ = ' ';
            f = (f | kSuppressBlank) & ~kAtLineStart;
            ++p;
            continue;
        }
        if (b == '\n') {
            f |= kNeedIndent | kSuppressBlank | kAtLineStart;
            lineBreak();
            ++p;
            continue;
        }
        if (b == '\r') {
            ++p;
            continue;
        }
        if (cutOff(b))
            break;
        if (f & kNeedIndent) {
            writeIndent();
            f &= ~kNeedIndent;
        }
        bool blank = false;
        p = CopyCharRun<CommentStops, false>(p, end, o, runLimit, enc, blank);
        f &= ~(kAtLineStart | kSuppressBlank);
    }
    Rules& out = m_rules;
    out.inTag = (f & kInTag) != 0;
    out.inVerbatim = (f & kInVerbatim) != 0;
    out.keepBlanks = (f & kKeepBlanks) != 0;
    out.textSeen = (f & kTextSeen) != 0;
    out.suppressBlank = (f & kSuppressBlank) != 0;
    out.atLineStart = (f & kAtLineStart) != 0;
    out.needIndent = (f & kNeedIndent) != 0;
    out.depth = depth;
    out.traits = static_cast<std::uint8_t>(traits);
    m_outLen = static_cast<std::size_t>(o - base);
    return p;
}

} // namespace bf
