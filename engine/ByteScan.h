// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/// Scans over the page's bytes sixteen at a time where SSE2 is there, one at a time elsewhere;
/// both paths give the same answers.
namespace bf::scan {

/// A set of ASCII bytes: a table for the byte-wise path, a compare chain for the wide one.
template <char... Bytes>
struct ByteSet
{
    static constexpr std::array<bool, 256> kTable = [] {
        std::array<bool, 256> t{};
        ((t[static_cast<std::uint8_t>(Bytes)] = true), ...);
        return t;
    }();

#if defined(__SSE2__)
    static __m128i Match(__m128i v)
    {
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, _mm_set1_epi8(Bytes)))), ...);
        return hits;
    }
#endif
};

inline unsigned LowestBit(unsigned mask)
{
    return static_cast<unsigned>(std::countr_zero(mask));
}

/// The first byte from `p` that is no space, tab or CR, nor with `lineFeeds` an LF.
inline const std::uint8_t* SkipBlanks(const std::uint8_t* p, const std::uint8_t* end, bool lineFeeds)
{
#if defined(__SSE2__)
    const __m128i lf = lineFeeds ? _mm_set1_epi8('\n') : _mm_set1_epi8(' ');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i blank = _mm_or_si128(ByteSet<' ', '\t', '\r'>::Match(v), _mm_cmpeq_epi8(v, lf));
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFF;
        if (other != 0)
            return p + LowestBit(other);
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        const std::uint8_t b = *p;
        if (!(b == ' ' || b == '\t' || b == '\r' || (b == '\n' && lineFeeds)))
            break;
    }
    return p;
}

/// Copies to `out` the run from `p` of bytes outside `Set`, and with `stopHigh` below 0x80, and
/// returns its end. With `Squeeze` a space also ends it when it follows a space, or when it comes
/// first and `blank` says that a blank came just before; `blank` then tells whether the run ends
/// with a space. The run also ends where `out` reaches `outEnd`; blocks of 16 bytes are stored
/// whole, so bytes past the run's end (never past `outEnd`) may be written too.
template <class Set, bool Squeeze>
[[gnu::always_inline]] inline const std::uint8_t* CopyRun(const std::uint8_t* p, const std::uint8_t* end, char*& out,
                                                          char* outEnd, bool stopHigh, bool& blank)
{
#if defined(__SSE2__)
    const __m128i high = stopHigh ? _mm_set1_epi8(static_cast<char>(0x80)) : _mm_setzero_si128();
    unsigned before = blank ? 1u : 0u;
    while (end - p >= 16 && outEnd - out >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
        unsigned stop = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(Set::Match(v), _mm_and_si128(v, high))));
        unsigned spaces = 0;
        if constexpr (Squeeze) {
            spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
            stop |= spaces & ((spaces << 1) | before);
        }
        if (stop != 0) {
            const unsigned k = LowestBit(stop);
            if constexpr (Squeeze)
                blank = k == 0 ? before != 0 : ((spaces >> (k - 1)) & 1) != 0;
            out += k;
            return p + k;
        }
        if constexpr (Squeeze)
            before = spaces >> 15;
        p += 16;
        out += 16;
    }
    blank = before != 0;
#endif
    for (; p < end && out < outEnd; ++p) {
        const std::uint8_t b = *p;
        if (Set::kTable[b] || (stopHigh && b >= 0x80))
            break;
        if constexpr (Squeeze) {
            if (b == ' ' && blank)
                break;
            blank = b == ' ';
        }
        *out++ = static_cast<char>(b);
    }
    return p;
}

} // namespace bf::scan
