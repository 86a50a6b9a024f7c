// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ByteLanes.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

/// The scanner: finds the next byte that matters to the rules and copies the runs before it in
/// bulk. Written once over the operations of a lane type (ByteLanes.h): with blocks of bytes
/// while whole blocks remain, then byte by byte; both ways give the same answers.
namespace bf::scan {

/// A set of ASCII bytes: a table for the byte-wise way; for blocks a compare chain, or where the
/// lanes can look bytes up in a table of 16, one lookup by the low four bits and a compare for
/// the set's bytes that share those four bits with an earlier one.
template <char First, char... Rest>
struct ByteSet
{
    static constexpr std::array<bool, 256> kTable = [] {
        std::array<bool, 256> t{};
        t[static_cast<std::uint8_t>(First)] = true;
        ((t[static_cast<std::uint8_t>(Rest)] = true), ...);
        return t;
    }();

    static constexpr std::array<std::uint8_t, 1 + sizeof...(Rest)> kBytes = {static_cast<std::uint8_t>(First),
                                                                             static_cast<std::uint8_t>(Rest)...};

    /// By its low four bits, the first byte of the set that has them; 0xFF, which no ASCII byte
    /// equals, for four bits that none has. A lookup gives 0 for bytes from 0x80 up, which equal
    /// none of them either.
    static constexpr std::array<std::uint8_t, 16> kByLowBits = [] {
        std::array<std::uint8_t, 16> t{};
        t.fill(0xFF);
        for (std::uint8_t c : kBytes) {
            if (t[c & 15] == 0xFF)
                t[c & 15] = c;
        }
        return t;
    }();

    /// The bytes of the set that the lookup misses: their low four bits went to an earlier one.
    static constexpr std::size_t kMissedCount = [] {
        std::size_t n = 0;
        for (std::uint8_t c : kBytes)
            n += kByLowBits[c & 15] != c ? 1 : 0;
        return n;
    }();
    static constexpr std::array<std::uint8_t, kMissedCount> kMissed = [] {
        std::array<std::uint8_t, kMissedCount> t{};
        std::size_t n = 0;
        for (std::uint8_t c : kBytes) {
            if (kByLowBits[c & 15] != c)
                t[n++] = c;
        }
        return t;
    }();

    template <class V>
    [[gnu::always_inline]] static typename V::Mask Match(typename V::Vec v)
    {
        if constexpr (V::kLooksUp) {
            typename V::Vec hits = V::Equal(V::LookUp(kByLowBits, v), v);
            for (std::uint8_t c : kMissed)
                hits = V::Either(hits, V::Same(v, c));
            return V::Bits(hits);
        } else {
            typename V::Vec hits = V::Same(v, static_cast<std::uint8_t>(First));
            ((hits = V::Either(hits, V::Same(v, static_cast<std::uint8_t>(Rest)))), ...);
            return V::Bits(hits);
        }
    }
};

/// Blanks as the rules drop them, with and without the line feed.
using Blanks = ByteSet<' ', '\t', '\r'>;
using BlanksAndLineFeeds = ByteSet<' ', '\t', '\r', '\n'>;

template <class V>
struct Scanner
{
    static constexpr std::size_t kWidth = V::kWidth;
    using Mask = typename V::Mask;
    static constexpr Mask kAll = kWidth >= 32 ? ~Mask{0} : (Mask{1} << kWidth) - 1;

    static unsigned Lowest(Mask m) { return static_cast<unsigned>(std::countr_zero(m)); }

    /// The first byte from `p` in `Set`, or with `stopHigh` from 0x80 up; `end` if none.
    template <class Set>
    [[gnu::always_inline]] static const std::uint8_t* Find(const std::uint8_t* p, const std::uint8_t* end,
                                                           bool stopHigh)
    {
        if constexpr (kWidth > 0) {
            const Mask high = stopHigh ? kAll : 0;
            for (; end - p >= static_cast<std::ptrdiff_t>(kWidth); p += kWidth) {
                const typename V::Vec v = V::Load(p);
                const Mask stop = Set::template Match<V>(v) | (V::Bits(v) & high);
                if (stop != 0)
                    return p + Lowest(stop);
            }
        }
        for (; p < end; ++p) {
            if (Set::kTable[*p] || (stopHigh && *p >= 0x80))
                break;
        }
        return p;
    }

    /// The first byte from `p` that is no space, tab or CR, nor with `lineFeeds` an LF.
    [[gnu::always_inline]] static const std::uint8_t* SkipBlanks(const std::uint8_t* p, const std::uint8_t* end,
                                                                 bool lineFeeds)
    {
        if constexpr (kWidth > 0) {
            for (; end - p >= static_cast<std::ptrdiff_t>(kWidth); p += kWidth) {
                const typename V::Vec v = V::Load(p);
                const Mask blank = lineFeeds ? BlanksAndLineFeeds::Match<V>(v) : Blanks::Match<V>(v);
                if (blank != kAll)
                    return p + Lowest(~blank & kAll);
            }
        }
        for (; p < end; ++p) {
            if (!(lineFeeds ? BlanksAndLineFeeds::kTable[*p] : Blanks::kTable[*p]))
                break;
        }
        return p;
    }

    /// Copies to `out` the run from `p` of bytes outside `Set` (and with `stopHigh` below 0x80)
    /// and returns its end. With `Squeeze` a space also ends the run when it follows a space, or
    /// when it comes first and `blank` says that a blank came just before; `blank` then tells
    /// whether the run ends with a space. The run also ends where `out` reaches `outEnd`; whole
    /// blocks are stored, so bytes past the run's end (never past `outEnd`) may be written too.
    template <class Set, bool Squeeze>
    [[gnu::always_inline]] static const std::uint8_t* CopyRun(const std::uint8_t* p, const std::uint8_t* end,
                                                              char*& out, char* outEnd, bool stopHigh, bool& blank)
    {
        if constexpr (kWidth > 0) {
            const Mask high = stopHigh ? kAll : 0;
            Mask before = blank ? 1 : 0;
            constexpr auto w = static_cast<std::ptrdiff_t>(kWidth);
            while (end - p >= w && outEnd - out >= w) {
                const typename V::Vec v = V::Load(p);
                V::Store(out, v);
                const Mask spaces = Squeeze ? V::Bits(V::Same(v, ' ')) : 0;
                unsigned k;
                if (RunEndsInBlock<Squeeze>(Set::template Match<V>(v) | (V::Bits(v) & high), spaces, before, k,
                                            blank)) {
                    out += k;
                    return p + k;
                }
                p += w;
                out += w;
            }
            blank = before != 0;
        }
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

    /// CopyRun for pages of one- and two-byte characters, a block at a time: a lead byte takes
    /// the byte after it as its trail, whatever that is, and a trail byte never ends the run nor
    /// counts as a space. Lead bytes are those from 0x80 up, but with `kanaSingle` (Shift_JIS)
    /// not those from 0xA1 to 0xDF, which stand alone. `p` begins a character; so does the
    /// returned end, where the run ends or the blocks that can be taken whole do: the rest is
    /// for the character-by-character way.
    template <class Set, bool Squeeze>
    [[gnu::always_inline]] static const std::uint8_t* CopyTwoByteRun(const std::uint8_t* p, const std::uint8_t* end,
                                                                     char*& out, char* outEnd, bool kanaSingle,
                                                                     bool& blank)
    {
        if constexpr (kWidth > 0) {
            Mask before = blank ? 1 : 0;
            Mask spaces = 0;
            bool trail = false; // the next block begins with a trail byte
            constexpr auto w = static_cast<std::ptrdiff_t>(kWidth);
            while (end - p >= w && outEnd - out >= w) {
                const typename V::Vec v = V::Load(p);
                V::Store(out, v);
                const Mask singles = kanaSingle ? V::Bits(V::Above(v, 0xA0)) & ~V::Bits(V::Above(v, 0xDF)) : 0;
                const Mask trails = Trails(V::Bits(v) & ~singles, trail);
                spaces = Squeeze ? V::Bits(V::Same(v, ' ')) & ~trails : 0;
                unsigned k;
                if (RunEndsInBlock<Squeeze>(Set::template Match<V>(v) & ~trails, spaces, before, k, blank)) {
                    out += k;
                    return p + k;
                }
                p += w;
                out += w;
            }
            if (trail) {
                // The last block ended with a lead byte: its character is left whole to what follows.
                --p;
                --out;
                before = (spaces >> (kWidth - 2)) & 1;
            }
            blank = before != 0;
        }
        return p;
    }

private:
    /// Whether a run ends within a block, at the first of the bytes `stop` or with `Squeeze` at
    /// a space after a space (of `spaces`, and `before` when a space came just before the
    /// block); `k` is then its end in the block and `blank` tells whether a space came just
    /// before it. Else `before` tells whether the block ends with a space.
    template <bool Squeeze>
    [[gnu::always_inline]] static bool RunEndsInBlock(Mask stop, Mask spaces, Mask& before, unsigned& k, bool& blank)
    {
        if constexpr (Squeeze)
            stop |= spaces & ((spaces << 1) | before);
        if (stop != 0) {
            k = Lowest(stop);
            if constexpr (Squeeze)
                blank = k == 0 ? before != 0 : ((spaces >> (k - 1)) & 1) != 0;
            return true;
        }
        if constexpr (Squeeze)
            before = spaces >> (kWidth - 1);
        return false;
    }

    /// The trail bytes of a block whose lead bytes are `leads`, and whether the next block begins
    /// with one: `trail` says whether this one does. A run of lead bytes from a character's
    /// start alternates lead and trail; a sum carries through each run that starts on an odd
    /// bit, which turns the alternation over for it.
    static Mask Trails(Mask leads, bool& trail)
    {
        constexpr std::uint64_t kEven = 0x5555555555555555ull & ((std::uint64_t{1} << kWidth) - 1);
        const std::uint64_t carry = trail ? 1 : 0;
        const std::uint64_t l = leads & ~carry;
        const std::uint64_t follows = (l << 1) | carry;
        const std::uint64_t sum = (l & ~kEven & ~follows) + l;
        trail = ((sum >> kWidth) & 1) != 0;
        return static_cast<Mask>((kEven ^ ((sum & kAll) << 1)) & follows & kAll);
    }
};

} // namespace bf::scan
