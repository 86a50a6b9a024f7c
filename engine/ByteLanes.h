// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#define BF_HAVE_X86_LANES 1
/// Between these, every function is compiled for AVX2, and for the bit instructions (BMI1, BMI2)
/// that come with it: shifts and masks that leave the flags alone. Code that includes the scanner
/// after BF_BEGIN_AVX2 instantiates it for Avx2Lanes, and runs only where the processor has all
/// three.
#if defined(__clang__)
#define BF_BEGIN_AVX2 _Pragma("clang attribute push(__attribute__((target(\"avx2,bmi,bmi2\"))), apply_to = function)")
#define BF_END_AVX2 _Pragma("clang attribute pop")
#else
#define BF_BEGIN_AVX2 _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,bmi,bmi2\")")
#define BF_END_AVX2 _Pragma("GCC pop_options")
#endif
#endif

/// The instruction sets the scanner is written for, each as a type of the same few operations on
/// a block of bytes: load, store, compare with a value, combine, and take one bit per byte (its
/// top bit, the first byte lowest), and where kLooksUp says so, look bytes up in a table of 16.
/// The scanner is written once over these operations (ByteScanner.h) and
/// compiled for each; ScalarLanes has no blocks, so its scanner goes byte by byte.
namespace bf::lanes {

struct ScalarLanes
{
    static constexpr std::size_t kWidth = 0;
    static constexpr bool kLooksUp = false;
    using Vec = std::uint8_t;
    using Mask = std::uint32_t;
    static Vec Load(const std::uint8_t* p) { return *p; }
    static void Store(char* out, Vec v) { *out = static_cast<char>(v); }
    static Vec Same(Vec v, std::uint8_t c) { return v == c ? 0x80 : 0; }
    static Vec Either(Vec a, Vec b) { return a | b; }
    static Vec Above(Vec v, std::uint8_t c)
    {
        return static_cast<std::int8_t>(v) > static_cast<std::int8_t>(c) ? 0x80 : 0;
    }
    static Mask Bits(Vec v) { return v >> 7; }
};

#if defined(BF_HAVE_X86_LANES)

/// Sixteen bytes at a time: every x86-64 processor has SSE2.
struct Sse2Lanes
{
    static constexpr std::size_t kWidth = 16;
    static constexpr bool kLooksUp = false; // a table lookup of bytes needs SSSE3
    using Vec = __m128i;
    using Mask = std::uint32_t;
    [[gnu::always_inline]] static Vec Load(const std::uint8_t* p)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    [[gnu::always_inline]] static void Store(char* out, Vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v); }
    [[gnu::always_inline]] static Vec Same(Vec v, std::uint8_t c)
    {
        return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c)));
    }
    [[gnu::always_inline]] static Vec Either(Vec a, Vec b) { return _mm_or_si128(a, b); }
    /// Bytes above `c`, both read as signed: from 0x80 up is below 0.
    [[gnu::always_inline]] static Vec Above(Vec v, std::uint8_t c)
    {
        return _mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(c)));
    }
    [[gnu::always_inline]] static Mask Bits(Vec v) { return static_cast<Mask>(_mm_movemask_epi8(v)); }
    /// The first 16 bytes.
    [[gnu::always_inline]] static __m128i Low16(Vec v) { return v; }
};

/// Thirty-two bytes at a time, on processors that have AVX2; only code compiled for AVX2 may use it.
struct Avx2Lanes
{
    static constexpr std::size_t kWidth = 32;
    static constexpr bool kLooksUp = true;
    using Vec = __m256i;
    using Mask = std::uint32_t;
    [[gnu::always_inline, gnu::target("avx2")]] static Vec Load(const std::uint8_t* p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    [[gnu::always_inline, gnu::target("avx2")]] static void Store(char* out, Vec v)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
    }
    [[gnu::always_inline, gnu::target("avx2")]] static Vec Same(Vec v, std::uint8_t c)
    {
        return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(c)));
    }
    [[gnu::always_inline, gnu::target("avx2")]] static Vec Either(Vec a, Vec b) { return _mm256_or_si256(a, b); }
    [[gnu::always_inline, gnu::target("avx2")]] static Vec Equal(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
    /// Bytes above `c`, both read as signed: from 0x80 up is below 0.
    [[gnu::always_inline, gnu::target("avx2")]] static Vec Above(Vec v, std::uint8_t c)
    {
        return _mm256_cmpgt_epi8(v, _mm256_set1_epi8(static_cast<char>(c)));
    }
    /// Each byte of `v` below 0x80 replaced by the entry of `table` that its low four bits
    /// number, each from 0x80 up by 0.
    [[gnu::always_inline, gnu::target("avx2")]] static Vec LookUp(const std::array<std::uint8_t, 16>& table, Vec v)
    {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data()));
        return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(t), v);
    }
    [[gnu::always_inline, gnu::target("avx2")]] static Mask Bits(Vec v)
    {
        return static_cast<Mask>(_mm256_movemask_epi8(v));
    }
    /// The first 16 bytes.
    [[gnu::always_inline, gnu::target("avx2")]] static __m128i Low16(Vec v) { return _mm256_castsi256_si128(v); }
};

#endif

} // namespace bf::lanes
