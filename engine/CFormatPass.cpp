// SPDX-License-Identifier: MIT
#include "engine/CFormatPass.h"

#include "engine/Indentation.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bf {

namespace {

// Byte classes for the runs that the rules treat alike: 0 a plain single byte, 1 a byte that
// needs a rule of its own, 2 a byte that begins a character of several bytes (or, depending on
// the encoding, stands alone; either way it is plain).
enum : std::uint8_t
{
    kPlain = 0,
    kSpecial = 1,
    kHigh = 2,
    kSpace = 3
};

constexpr std::array<std::uint8_t, 256> MakeTable(std::string_view specials, bool squeezeSpaces = false)
{
    std::array<std::uint8_t, 256> t{};
    for (int b = 0x80; b < 256; ++b)
        t[b] = kHigh;
    t['\r'] = kSpecial; // always dropped
    t['\n'] = kSpecial;
    for (char c : specials)
        t[static_cast<std::uint8_t>(c)] = kSpecial;
    if (squeezeSpaces)
        t[' '] = kSpace;
    return t;
}

// Text between tags: blanks squeeze, "<" opens a tag.
constexpr auto kTextTable = MakeTable(" \t<", true);
// A tag name: a blank, ">" or "-" may end it.
constexpr auto kNameTable = MakeTable(" \t>-");
// Inside a tag after its name (attributes, comments): blanks squeeze, ">" ends the tag.
constexpr auto kTagTable = MakeTable(" \t>", true);
// A verbatim block's content: blanks are copied as they are.
constexpr auto kVerbatimTextTable = MakeTable("<");
constexpr auto kVerbatimTagTable = MakeTable(">");

} // namespace

CFormatPass::CFormatPass(const CTagIndex& index, const Settings& settings, CResultSink& sink)
    : m_index(index), m_settings(settings), m_sink(sink), m_out(sink.First())
{}

CFormatPass::~CFormatPass() = default;

void CFormatPass::WriteVerbatim(const char* data, std::size_t size)
{
    Put(data, size);
}

const std::uint8_t* CFormatPass::Process(const std::uint8_t* p, const std::uint8_t* end, bool last)
{
    const PageEncoding enc = m_settings.encoding;
    while (p < end) {
        // The fast loop takes every state but a name being collected, and hands back what it
        // cannot take whole: names cut off or unusual, characters cut off, the last few bytes.
        if (!m_rules.inName) {
            p = RunFast(p, end);
            if (p == end)
                break;
        }
        if (m_rules.suppressBlank && !m_rules.inVerbatim && !m_rules.keepBlanks) {
            p = SkipDroppedBlanks(p, end);
            if (p == end)
                break;
        }
        bool endsWithBlank = false;
        const std::uint8_t* q;
        if (m_rules.inName)
            q = ScanRun<' ', '\t', '>', '-'>(p, end, kNameTable.data(), false, endsWithBlank);
        else if (m_rules.inVerbatim && m_rules.inTag)
            q = ScanRun<'>'>(p, end, kVerbatimTagTable.data(), false, endsWithBlank);
        else if (m_rules.inVerbatim)
            q = ScanRun<'<'>(p, end, kVerbatimTextTable.data(), false, endsWithBlank);
        else if (m_rules.inTag)
            q = ScanRun<'\t', '>'>(p, end, kTagTable.data(), true, endsWithBlank);
        else
            q = ScanRun<'\t', '<'>(p, end, kTextTable.data(), true, endsWithBlank);
        if (q != p) {
            HandleRun(p, q, endsWithBlank);
            p = q;
            continue;
        }
        std::size_t n = CharLengthAt(p, end, enc);
        if (n == 0) {
            if (!last)
                return SinkFailed() ? nullptr : p;
            n = CharLengthAtEnd(p, end, enc);
            if (n == 0)
                return nullptr; // the trail byte of the last character is missing
        }
        HandleChar(p, n);
        p += n;
    }
    return SinkFailed() ? nullptr : p;
}

// Outside verbatim blocks and comments, while a blank would be dropped, blanks and CR bytes
// vanish and so does every line feed but one that ends a line of text.
const std::uint8_t* CFormatPass::SkipDroppedBlanks(const std::uint8_t* p, const std::uint8_t* end) const
{
    const bool lineFeedCounts = !m_rules.inTag && m_rules.textSeen && !m_rules.atLineStart;
    for (; p < end; ++p) {
        const std::uint8_t b = *p;
        if (b == ' ' || b == '\t' || b == '\r')
            continue;
        if (b == '\n' && !lineFeedCounts)
            continue;
        break;
    }
    return p;
}

bool CFormatPass::Finish()
{
    if (m_rules.inName) {
        // The page ended inside a tag's name: keep what was there, as it was.
        PutByte('<');
        Put(m_pending);
        Put(m_tagName);
    }
    const std::size_t size = m_outLen;
    m_outLen = 0;
    return m_sink.Last(m_out, size);
}

namespace {

#if defined(__SSE2__)
/// Bit i set where byte i of the 16 at `p` is one of `specials` (or, with `high`, 0x80 or above).
template <char... Specials>
inline unsigned SpecialMask(__m128i v, bool high)
{
    __m128i hits = high ? v : _mm_setzero_si128(); // the sign bit marks bytes from 0x80 up
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, _mm_set1_epi8(Specials)))), ...);
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
#endif

} // namespace

template <char... Specials>
const std::uint8_t* CFormatPass::ScanRun(const std::uint8_t* p, const std::uint8_t* end, const std::uint8_t* table,
                                         bool squeeze, bool& endsWithBlank) const
{
    // Locals, not members: the compiler must assume that the byte loads below may alias them.
    const PageEncoding enc = m_settings.encoding;
    // Every byte of a UTF-8 run takes the same rule whatever characters the bytes form, and
    // the run ends only at an ASCII byte, which never belongs to a longer character; under the
    // two-byte rules a trail byte may look like anything, so those characters go one by one.
    const bool utf8 = enc == PageEncoding::Utf8;
    // In a comment every blank is written on its own, before any indentation that is due.
    [[maybe_unused]] const bool spacesEndRun = squeeze && m_rules.keepBlanks; // the byte-wise path needs no flag
    squeeze = squeeze && !m_rules.keepBlanks;
    // A single space between other characters takes the same road as they do (it is written
    // and arms the squeezing), so it stays in the run; the second of two blanks does not.
    bool blank = m_rules.suppressBlank;
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (SpecialMask<'\r', '\n', Specials...>(v, !utf8) != 0)
            break;
        if (squeeze || spacesEndRun) {
            const unsigned spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
            if (spacesEndRun ? spaces != 0 : (spaces & (spaces >> 1)) != 0 || (blank && (spaces & 1)))
                break;
            blank = (spaces & 0x8000) != 0;
        } else {
            blank = false;
        }
        p += 16;
    }
#endif
    while (p < end) {
        const std::uint8_t cls = table[*p];
        if (cls == kPlain) {
            ++p;
            blank = false;
            continue;
        }
        if (cls == kSpace) {
            if (blank || !squeeze)
                break;
            ++p;
            blank = true;
            continue;
        }
        if (cls == kSpecial)
            break;
        const std::size_t n = utf8 ? 1 : CharLengthAt(p, end, enc);
        if (n == 0)
            break;
        p += n;
        blank = false;
    }
    endsWithBlank = blank;
    return p;
}

// A run of characters that all take the "any other character" rule in the current state, or,
// outside verbatim blocks and names, single spaces between them.
void CFormatPass::HandleRun(const std::uint8_t* p, const std::uint8_t* q, bool endsWithBlank)
{
    const auto* data = reinterpret_cast<const char*>(p);
    const std::size_t size = static_cast<std::size_t>(q - p);
    if (m_rules.inName) {
        m_rules.suppressBlank = false;
        m_tagName.append(data, size);
        return;
    }
    if (m_rules.inVerbatim) {
        // The run may hold blanks, which leave suppressBlank alone while other characters clear
        // it. Clearing it for the whole run is safe: inside a verbatim block and outside a tag
        // name nothing reads the flag before a "<" or ">" sets it again.
        m_rules.suppressBlank = false;
        Put(data, size);
        return;
    }
    // Blanks never stand side by side in a run, so only a lone space holds no other character.
    // A space that begins a run came while suppressBlank was false, hence with no indentation due.
    const bool other = size > 1 || *data != ' ';
    if (other) {
        if (!m_rules.inTag)
            m_rules.textSeen = true;
        if (m_rules.needIndent) {
            WriteIndent(m_rules.depth);
            m_rules.needIndent = false;
        }
    }
    m_rules.atLineStart = false;
    m_rules.suppressBlank = endsWithBlank;
    Put(data, size);
}

void CFormatPass::HandleChar(const std::uint8_t* c, std::size_t n)
{
    if (n == 1) {
        const char b = static_cast<char>(*c);
        if (b == '\r')
            return;
        if (m_rules.inName && !m_rules.suppressBlank && (b == ' ' || b == '\t' || b == '\n' || b == '>' || b == '-'))
            CompleteName();
        switch (b) {
        case '\n':
            HandleLineFeed();
            return;
        case ' ':
        case '\t':
            HandleBlank(b);
            return;
        case '<':
            if (!m_rules.inTag) {
                StartTag();
                return;
            }
            break;
        case '>':
            if (m_rules.inTag) {
                EndTag();
                return;
            }
            break;
        default:
            break;
        }
    }
    HandleOther(c, n);
}

void CFormatPass::HandleLineFeed()
{
    if (m_rules.inVerbatim) {
        // Still before the name: keep the line break after the "<", where it stood.
        if (m_rules.inName)
            m_pending.append(m_settings.crlf ? "\r\n" : "\n");
        else
            WriteLineBreak();
    } else if (m_rules.keepBlanks) {
        m_rules.needIndent = m_rules.suppressBlank = m_rules.atLineStart = true;
        WriteLineBreak();
    } else if (m_rules.inTag) {
        if (!m_rules.suppressBlank) {
            m_rules.suppressBlank = true;
            m_rules.atLineStart = false;
            PutByte(' ');
        }
    } else if (m_rules.textSeen && !m_rules.atLineStart) {
        m_rules.needIndent = m_rules.suppressBlank = m_rules.atLineStart = true;
        WriteLineBreak();
    }
}

void CFormatPass::HandleBlank(char c)
{
    if (m_rules.inVerbatim) {
        if (m_rules.inName)
            m_pending.push_back(c);
        else
            PutByte(c);
    } else if (m_rules.keepBlanks) {
        m_rules.suppressBlank = true;
        m_rules.atLineStart = false;
        PutByte(' ');
    } else if (!m_rules.suppressBlank) {
        m_rules.suppressBlank = true;
        m_rules.atLineStart = false;
        PutByte(' ');
    }
}

void CFormatPass::HandleOther(const std::uint8_t* c, std::size_t n)
{
    HandleRun(c, c + n, false);
}

void CFormatPass::StartTag()
{
    m_rules.textSeen = false;
    m_rules.inTag = m_rules.suppressBlank = m_rules.inName = true;
    m_tagName.clear();
    m_pending.clear();
    m_rules.traits = 0;
}

void CFormatPass::EndTag()
{
    if (m_rules.inName) {
        // No name character came before the ">": the "<" is kept all the same.
        PutByte('<');
        Put(m_pending);
        m_pending.clear();
    }
    PutByte('>');
    if (!m_rules.inVerbatim && (m_rules.traits & kTagBreakAfter)) {
        m_rules.needIndent = m_rules.atLineStart = true;
        WriteLineBreak();
    }
    m_rules.inName = m_rules.inTag = m_rules.textSeen = m_rules.keepBlanks = false;
    m_rules.suppressBlank = true;
}

void CFormatPass::CompleteName()
{
    const PageEncoding enc = m_settings.encoding;
    if (m_rules.inVerbatim) {
        if (TagNamesEqual(m_tagName, m_awaitedEndTag, enc)) {
            m_rules.inVerbatim = false;
            m_awaitedEndTag.clear();
            --m_rules.depth;
            WriteIndent(m_rules.depth);
            RecaseTagName(m_tagName, m_settings.upperCaseTags, enc);
            m_rules.traits = m_index.Classify(m_tagName, enc, m_folded);
        }
        PutByte('<');
        Put(m_pending);
        m_pending.clear();
        Put(m_tagName);
    } else {
        const std::uint8_t traits = m_rules.traits = m_index.Classify(m_tagName, enc, m_folded);
        if ((traits & kTagBreakBefore) && !m_rules.atLineStart) {
            WriteLineBreak();
            m_rules.needIndent = true;
        }
        if (traits & kTagCloses)
            --m_rules.depth;
        if (m_rules.needIndent)
            WriteIndent(m_rules.depth);
        if (traits & kTagOpens)
            ++m_rules.depth;
        if (traits & kTagVerbatim)
            AwaitEndTag(m_tagName);
        m_rules.inVerbatim = (traits & kTagVerbatim) != 0;
        if (m_tagName == "!")
            m_rules.keepBlanks = true;
        RecaseTagName(m_tagName, m_settings.upperCaseTags, enc);
        PutByte('<');
        Put(m_tagName);
    }
    m_rules.suppressBlank = m_rules.inName = m_rules.needIndent = m_rules.atLineStart = false;
}

void CFormatPass::AwaitEndTag(std::string_view name)
{
    m_awaitedEndTag.assign(1, '/');
    m_awaitedEndTag += name;
    // The fast loop compares short names by key; a longer awaited name never equals one of them.
    m_awaitedKey = m_awaitedEndTag.size() <= TagKey::kMaxBytes
                       ? tagkey::FoldedKeyOf(m_awaitedEndTag.data(), m_awaitedEndTag.size())
                       : TagKey{0, 0, static_cast<std::uint32_t>(TagKey::kMaxBytes + 1)};
}

void CFormatPass::WriteLineBreak()
{
    if (m_settings.crlf)
        Put("\r\n", 2);
    else
        PutByte('\n');
}

void CFormatPass::WriteIndent(std::int64_t depth)
{
    if (m_settings.indent)
        Put(kIndentTabs.data(), IndentTabsFor(depth));
}

void CFormatPass::PutByte(char c)
{
    if (m_outLen == kOutBufferBytes)
        Flush();
    m_out[m_outLen++] = c;
}

void CFormatPass::Put(const char* data, std::size_t size)
{
    for (;;) {
        const std::size_t room = kOutBufferBytes - m_outLen;
        if (size <= room) {
            std::memcpy(m_out + m_outLen, data, size);
            m_outLen += size;
            return;
        }
        std::memcpy(m_out + m_outLen, data, room);
        m_outLen += room;
        Flush();
        data += room;
        size -= room;
    }
}

char* CFormatPass::FlushFrom(char* o)
{
    m_outLen = static_cast<std::size_t>(o - m_out);
    Flush();
    return m_out;
}

char* CFormatPass::PutFrom(char* o, const char* data, std::size_t size)
{
    m_outLen = static_cast<std::size_t>(o - m_out);
    Put(data, size);
    return m_out + m_outLen;
}

void CFormatPass::Flush()
{
    if (m_outLen != 0)
        m_out = m_sink.Next(m_out, m_outLen);
    m_outLen = 0;
}

} // namespace bf
