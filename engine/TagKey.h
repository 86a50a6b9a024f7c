// SPDX-License-Identifier: MIT
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bf {

/// A tag name of at most kMaxBytes bytes with its ASCII letters in capitals, packed into two
/// words for a lookup without strings. The bytes past the name are zero.
struct TagKey
{
    static constexpr std::size_t kMaxBytes = 16;

    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    std::uint32_t size = 0;

    bool operator==(const TagKey&) const = default;
};

namespace tagkey {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

/// The bit 0x80 of every byte of `x` that holds an ASCII letter from `first` to `first` + 25.
/// Bytes never carry into each other, so the answer is the same in either byte order.
inline std::uint64_t LetterBits(std::uint64_t x, char first)
{
    const std::uint64_t low7 = x & ~kHighBits;
    const std::uint64_t atLeastFirst = low7 + kOnes * (0x80 - static_cast<std::uint8_t>(first));
    const std::uint64_t pastLast = low7 + kOnes * (0x80 - static_cast<std::uint8_t>(first) - 26);
    return atLeastFirst & ~pastLast & ~x & kHighBits;
}

/// Small ASCII letters of the eight bytes in capitals; every other byte as it is.
inline std::uint64_t Upper(std::uint64_t x)
{
    return x ^ (LetterBits(x, 'a') >> 2);
}

/// ASCII capitals of the eight bytes in small letters; every other byte as it is.
inline std::uint64_t Lower(std::uint64_t x)
{
    return x | (LetterBits(x, 'A') >> 2);
}

inline std::uint64_t Load8(const void* p)
{
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

/// 16 bytes 0xFF, then 16 bytes 0: the 16 bytes from `kSizeMask + 16 - n` keep the first n.
inline constexpr unsigned char kSizeMask[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0,    0,    0,
                                                0,    0,    0,    0,    0,    0,    0,    0,    0,    0};

} // namespace tagkey

/// The 16 bytes from the start of a tag name in the page, loaded once for all that a short
/// name needs: where it ends, its key, and its copy in the result.
class NameBlock
{
public:
    explicit NameBlock(const std::uint8_t* p)
#if defined(__SSE2__)
        : m_v(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))), m_case(CaseBits(m_v))
#endif
    {
#if !defined(__SSE2__)
        std::memcpy(m_bytes, p, 16);
#endif
    }

    /// Where a name whose first byte opens the block ends, and whether the fast way can take it:
    /// `complete` when the first byte is from 14 to 0x7F and a space, ">" or "-" follows within
    /// the block; `size` is then the name's size. Anything else (a tab or LF after the name, rare
    /// enough; CR, other control bytes, bytes from 0x80 up, longer names) is left to the
    /// character rules.
    struct End
    {
        unsigned size;
        bool complete;
    };
    End FindEnd() const
    {
#if defined(__SSE2__)
        const __m128i ends =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(m_v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(m_v, _mm_set1_epi8('>'))),
                         _mm_cmpeq_epi8(m_v, _mm_set1_epi8('-')));
        const __m128i odd = _mm_cmplt_epi8(m_v, _mm_set1_epi8(14)); // signed: bytes from 0x80 up too
        const unsigned end = static_cast<unsigned>(_mm_movemask_epi8(ends));
        const unsigned stops = (end | static_cast<unsigned>(_mm_movemask_epi8(odd))) & ~1u;
        const unsigned size = static_cast<unsigned>(std::countr_zero(stops | 0x10000u));
        const bool firstOdd = (_mm_movemask_epi8(odd) & 1) != 0;
        return {size, ((end >> size) & 1) != 0 && !firstOdd};
#else
        if (m_bytes[0] < 14 || m_bytes[0] >= 0x80)
            return {0, false};
        for (unsigned i = 1; i < 16; ++i) {
            const std::uint8_t b = m_bytes[i];
            if (b == ' ' || b == '>' || b == '-')
                return {i, true};
            if (b < 14 || b >= 0x80)
                return {i, false};
        }
        return {16, false};
#endif
    }

    /// The key of the first `size` bytes (at most 16), which must fold byte by byte.
    TagKey Key(std::size_t size) const
    {
        std::uint64_t lo, hi;
#if defined(__SSE2__)
        // The folded words come out of the vector while the size is still being found; the mask
        // that keeps the name's bytes is then a shift. SSE2 means x86: the first byte is the low one.
        const __m128i folded = _mm_andnot_si128(m_case, m_v);
        std::memcpy(&lo, &folded, 8);
        std::memcpy(&hi, reinterpret_cast<const char*>(&folded) + 8, 8);
        const unsigned bits = static_cast<unsigned>(size) * 8; // from 8 to 128
        lo &= bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
        hi &= bits <= 64 ? 0 : bits >= 128 ? ~std::uint64_t{0} : (std::uint64_t{1} << (bits - 64)) - 1;
#else
        lo = tagkey::Upper(tagkey::Load8(m_bytes)) & tagkey::Load8(tagkey::kSizeMask + 16 - size);
        hi = tagkey::Upper(tagkey::Load8(m_bytes + 8)) & tagkey::Load8(tagkey::kSizeMask + 24 - size);
#endif
        return {lo, hi, static_cast<std::uint32_t>(size)};
    }

    /// Writes the 16 bytes to `out` with their ASCII letters in capitals (`Upper`) or small letters.
    template <bool Upper>
    void WriteRecased(char* out) const
    {
#if defined(__SSE2__)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         Upper ? _mm_andnot_si128(m_case, m_v) : _mm_or_si128(m_v, m_case));
#else
        for (std::size_t half = 0; half < 16; half += 8) {
            const std::uint64_t x = tagkey::Load8(m_bytes + half);
            const std::uint64_t y = Upper ? tagkey::Upper(x) : tagkey::Lower(x);
            std::memcpy(out + half, &y, 8);
        }
#endif
    }

    void WriteRecased(char* out, bool upper) const
    {
        if (upper)
            WriteRecased<true>(out);
        else
            WriteRecased<false>(out);
    }

    /// Writes the 16 bytes to `out` as they are.
    void Write(char* out) const
    {
#if defined(__SSE2__)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), m_v);
#else
        std::memcpy(out, m_bytes, 16);
#endif
    }

private:
#if defined(__SSE2__)
    /// 0x20 in every byte that is an ASCII letter, of either case.
    static __m128i CaseBits(__m128i v)
    {
        // A byte with 0x20 set is a letter exactly when it lies from "a" to "z". Signed compares:
        // bytes from 0x80 up are below every letter.
        const __m128i small = _mm_or_si128(v, _mm_set1_epi8(0x20));
        const __m128i letters =
            _mm_and_si128(_mm_cmpgt_epi8(small, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(small, _mm_set1_epi8('z' + 1)));
        return _mm_and_si128(letters, _mm_set1_epi8(0x20));
    }

    __m128i m_v;
    __m128i m_case; ///< 0x20 in every byte that is an ASCII letter
#else
    unsigned char m_bytes[16];
#endif
};

namespace tagkey {

/// The key of a name of at most 16 bytes anywhere in memory.
inline TagKey FoldedKeyOf(const char* name, std::size_t size)
{
    unsigned char bytes[16] = {};
    std::memcpy(bytes, name, size);
    return NameBlock(bytes).Key(size);
}

} // namespace tagkey

} // namespace bf
