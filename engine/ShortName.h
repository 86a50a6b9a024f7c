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

/// A tag name of at most kMaxBytes bytes as two words, zero past its end: loaded once from the
/// page for its lookup and its copy in the result, and the key of the tag index. Letters change
/// case in the words themselves; bytes never carry into each other, so every answer is the same
/// in either byte order.
struct ShortName
{
    static constexpr std::size_t kMaxBytes = 16;

    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    std::uint32_t size = 0;

    /// Inlined wherever it is asked: a call would take the names' addresses, and the compiler
    /// would then keep them in memory.
    [[gnu::always_inline]] bool operator==(const ShortName& other) const
    {
        return ((lo ^ other.lo) | (hi ^ other.hi) | (size ^ other.size)) == 0;
    }

    /// The name's first byte, as it stands in memory (0 for none).
    [[gnu::always_inline]] constexpr std::uint8_t FirstByte() const
    {
        return static_cast<std::uint8_t>(std::endian::native == std::endian::little ? lo : lo >> 56);
    }

    /// The first `size` bytes (at most kMaxBytes) at `block`, of which kMaxBytes can be read.
    static ShortName Load(const void* block, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(block);
        return {Load8(bytes) & Load8(kSizeMask + kMaxBytes - size),
                Load8(bytes + 8) & Load8(kSizeMask + kMaxBytes + 8 - size), static_cast<std::uint32_t>(size)};
    }

    /// Caseless of Load, with the bytes past the name cleared by shifts of the size, not by a
    /// mask loaded through it: that load would wait for the size. The case bits go first, while
    /// the size is still being found.
    [[gnu::always_inline]] static ShortName LoadCaseless(const void* block, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(block);
        const std::uint64_t lo = Load8(bytes) & ~kCaseBits;
        const std::uint64_t hi = Load8(bytes + 8) & ~kCaseBits;
        const unsigned bits = static_cast<unsigned>(size) * 8; // at most 128
        return {KeepFirstBits(lo, bits), bits <= 64 ? 0 : KeepFirstBits(hi, bits - 64),
                static_cast<std::uint32_t>(size)};
    }

    /// The bytes of `name` (at most kMaxBytes) from anywhere in memory.
    static ShortName Copy(const char* name, std::size_t size)
    {
        unsigned char block[kMaxBytes] = {};
        for (std::size_t i = 0; i < size; ++i)
            block[i] = static_cast<unsigned char>(name[i]);
        return Load(block, size);
    }

    /// No byte from 0x80 up: every byte is a character of its own in every encoding.
    bool Ascii() const { return ((lo | hi) & kHighBits) == 0; }

    /// Every byte without its bit 0x20: the same for two names that are equal without regard to
    /// the case of their ASCII letters (and for some others).
    ShortName Caseless() const { return {lo & ~kCaseBits, hi & ~kCaseBits, size}; }

    /// Small ASCII letters in capitals (`Upper`), or capitals in small letters; every other byte
    /// as it is.
    template <bool Upper>
    ShortName Recased() const
    {
#if defined(__SSE2__)
        const __m128i v = _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
        return Words(Upper ? _mm_andnot_si128(CaseBits(v), v) : _mm_or_si128(v, CaseBits(v)), size);
#else
        return {Recase<Upper>(lo), Recase<Upper>(hi), size};
#endif
    }

#if defined(__SSE2__)
    /// 0x20 in every byte of `v` that is an ASCII letter, of either case.
    [[gnu::always_inline]] static __m128i CaseBits(__m128i v)
    {
        // A byte with 0x20 set is a letter exactly when it lies from "a" to "z". One signed
        // compare takes the range: the add moves "a" to -128, so the letters become the 26 lowest
        // values, and every other byte, those from 0x80 up too, lands above them.
        const __m128i small = _mm_or_si128(v, _mm_set1_epi8(0x20));
        const __m128i shifted = _mm_add_epi8(small, _mm_set1_epi8(static_cast<char>(0x80 - 'a')));
        const __m128i letters = _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + 26)));
        return _mm_and_si128(letters, _mm_set1_epi8(0x20));
    }

    /// The name of `size` bytes held in `v`, zero past its end.
    [[gnu::always_inline]] static ShortName Words(__m128i v, std::size_t size)
    {
        return {static_cast<std::uint64_t>(_mm_cvtsi128_si64(v)),
                static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v))),
                static_cast<std::uint32_t>(size)};
    }

    /// The first `size` bytes (at most kMaxBytes) at `block`, of which kMaxBytes can be read, in
    /// one vector, zero past the name's end.
    [[gnu::always_inline]] static __m128i LoadVector(const void* block, std::size_t size)
    {
        return Cut(_mm_loadu_si128(static_cast<const __m128i*>(block)), size);
    }

    /// The first `size` bytes of `v`, zero past them.
    [[gnu::always_inline]] static __m128i Cut(__m128i v, std::size_t size)
    {
        // The mask from the size in a register, not loaded through it: the load would wait for
        // the name's end to be found.
        const __m128i positions = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m128i keep = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(size)), positions);
        return _mm_and_si128(v, keep);
    }
#endif

    /// Writes all kMaxBytes bytes to `out`, of which the first `size` are the name.
    void Store(char* out) const
    {
        std::memcpy(out, &lo, 8);
        std::memcpy(out + 8, &hi, 8);
    }

    static constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    static constexpr std::uint64_t kCaseBits = 0x2020202020202020ull;
    static constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    /// 16 bytes 0xFF, then 16 bytes 0: the 8 bytes from `kSizeMask + 16 - n` keep the first n.
    static constexpr unsigned char kSizeMask[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0,    0,    0,
                                                    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};

private:
    /// The first `bits` bits of `word` as its bytes stand in memory, the rest cleared; all of it
    /// from 64 up.
    [[gnu::always_inline]] static std::uint64_t KeepFirstBits(std::uint64_t word, unsigned bits)
    {
        if (bits >= 64)
            return word;
        const std::uint64_t past = ~std::uint64_t{0} << bits; // the bits past them, in a little-endian word
        return word & ~(std::endian::native == std::endian::little ? past : __builtin_bswap64(past));
    }

    [[gnu::always_inline]] static std::uint64_t Load8(const unsigned char* p)
    {
        std::uint64_t x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }

    /// The eight bytes of `x` with their ASCII letters in capitals (`Upper`) or small letters.
    template <bool Upper>
    static std::uint64_t Recase(std::uint64_t x)
    {
        constexpr std::uint8_t first = Upper ? 'a' : 'A';
        const std::uint64_t low7 = x & ~kHighBits;
        const std::uint64_t atLeastFirst = low7 + kOnes * static_cast<std::uint8_t>(0x80 - first);
        const std::uint64_t pastLast = low7 + kOnes * static_cast<std::uint8_t>(0x80 - first - 26);
        return x ^ ((atLeastFirst & ~pastLast & ~x & kHighBits) >> 2);
    }
};

/// A short name loaded once from the page for everything a tag does with it: whether it folds
/// byte by byte, its folded key for the lookup, and its copy in the result in either case or as
/// written. Where SSE2 is there the bytes and their case bits stay in vectors, and the copies
/// are stored from them.
class NameBytes
{
public:
    /// The first `size` bytes (at most ShortName::kMaxBytes) at `block`, of which
    /// ShortName::kMaxBytes can be read.
    [[gnu::always_inline]] NameBytes(const void* block, std::size_t size)
#if defined(__SSE2__)
        : m_v(ShortName::LoadVector(block, size)), m_case(ShortName::CaseBits(m_v)), m_size(size),
          m_caseless(ShortName::LoadCaseless(block, size))
#else
        : m_name(ShortName::Load(block, size))
#endif
    {}

#if defined(__SSE2__)
    /// The first `size` bytes (at most ShortName::kMaxBytes) of `block`, the 16 bytes at `from`
    /// as loaded: a name found within them is loaded once.
    [[gnu::always_inline]] NameBytes(__m128i block, const void* from, std::size_t size)
        : m_v(ShortName::Cut(block, size)), m_case(ShortName::CaseBits(m_v)), m_size(size),
          m_caseless(ShortName::LoadCaseless(from, size))
    {}
#endif

    /// No byte from 0x80 up: every byte is a character of its own in every encoding.
    [[gnu::always_inline]] bool Ascii() const
    {
#if defined(__SSE2__)
        return _mm_movemask_epi8(m_v) == 0;
#else
        return m_name.Ascii();
#endif
    }

    /// In capitals, as the tag index keys names.
    [[gnu::always_inline]] ShortName Folded() const
    {
#if defined(__SSE2__)
        return ShortName::Words(_mm_andnot_si128(m_case, m_v), m_size);
#else
        return m_name.Recased<true>();
#endif
    }

    /// ShortName::Caseless of the name, taken from its bytes as loaded: no need to wait for
    /// their folding, nor, where SSE2 is there, for the vector: words loaded apart and cut to the
    /// name's size by shifts, so that the lookup that hashes them waits the least for the size.
    [[gnu::always_inline]] ShortName Caseless() const
    {
#if defined(__SSE2__)
        return m_caseless;
#else
        return m_name.Caseless();
#endif
    }

    enum class Case : std::uint8_t
    {
        AsWritten,
        Upper,
        Lower,
    };

    /// Writes all ShortName::kMaxBytes bytes to `out`, of which the first are the name in `c`.
    [[gnu::always_inline]] void Store(char* out, Case c) const
    {
#if defined(__SSE2__)
        const __m128i v = c == Case::AsWritten ? m_v
                          : c == Case::Upper   ? _mm_andnot_si128(m_case, m_v)
                                               : _mm_or_si128(m_v, m_case);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
#else
        (c == Case::AsWritten ? m_name
         : c == Case::Upper ? m_name.Recased<true>()
                            : m_name.Recased<false>())
            .Store(out);
#endif
    }

private:
#if defined(__SSE2__)
    __m128i m_v;
    __m128i m_case; ///< 0x20 in every byte that is an ASCII letter
    std::size_t m_size;
    ShortName m_caseless;
#else
    ShortName m_name;
#endif
};

} // namespace bf
