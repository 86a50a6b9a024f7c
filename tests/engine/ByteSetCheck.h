// SPDX-License-Identifier: MIT
// How a byte set's block match is checked against its table, for every kind of lanes; included
// by ByteSetAvx2.cpp after it turns AVX2 on.
#pragma once

#include "engine/ByteScanner.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bf::scan::check {

/// Every byte value, in blocks of the lanes' width, matched by `Set` on lanes `V`: the values
/// where the match and the table disagree, as text. Lanes of blocks only.
template <class V, class Set>
std::string Mismatches()
{
    static_assert(V::kWidth > 0);
    std::array<std::uint8_t, 256 + 32> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3); // every value, in no order of its low bits
    std::string wrong;
    for (std::size_t at = 0; at + V::kWidth <= bytes.size(); at += V::kWidth) {
        const typename V::Mask mask = Set::template Match<V>(V::Load(bytes.data() + at));
        for (std::size_t k = 0; k < V::kWidth; ++k) {
            if (((mask >> k) & 1) != (Set::kTable[bytes[at + k]] ? 1u : 0u))
                wrong += std::to_string(bytes[at + k]) + " ";
        }
    }
    return wrong;
}

/// The scanner's own sets, and sets whose bytes share their low four bits, which a lookup by
/// those bits alone would miss.
template <class V>
std::vector<std::string> MismatchesOfEverySet()
{
    return {Mismatches<V, ByteSet<'<', '\t', '\r', '\n'>>(), Mismatches<V, ByteSet<' ', '\t', '\n', '>', '-', '\r'>>(),
            Mismatches<V, ByteSet<'-', '\r', '=', ']', 'M', '}'>>(), Mismatches<V, ByteSet<'\0', ' '>>(),
            Mismatches<V, ByteSet<'\x7f'>>()};
}

/// Runs of one- and two-byte characters copied a block at a time (Scanner::CopyTwoByteRun),
/// against a walk through them character by character, for pseudo-random runs of lead, trail,
/// single and ASCII bytes, spaces and stops among them: the first case that differs, as text.
template <class V>
std::string TwoByteRunMismatch()
{
    using Stops = ByteSet<'<', '\t', '\r', '\n'>;
    static constexpr std::uint8_t kAlphabet[] = {'a',  ' ',  '<',  '\n', 0x81, 0x9F, 0xA0, 0xA1,
                                                 0xC0, 0xDF, 0xE0, 0xFC, 0x40, 0x7E, 0x80, 0xFF};
    std::uint32_t seed = 12345;
    for (int c = 0; c < 20000; ++c) {
        constexpr std::size_t kPage = 100;
        std::array<std::uint8_t, kPage> page{};
        const std::size_t highs = c % 4; // from mostly ASCII to mostly two-byte characters
        for (std::uint8_t& b : page) {
            seed = seed * 1103515245u + 12345u;
            const std::uint32_t r = seed >> 16;
            b = kAlphabet[r % 16 < 4 + highs * 3 ? r % 4 : 4 + (r >> 4) % 12];
        }
        const bool kana = c % 2 == 0, blankBefore = c % 3 == 0;
        // The walk: where each character begins, and the blank before it.
        std::vector<std::size_t> starts;
        std::vector<bool> blanks;
        std::size_t i = 0;
        for (bool blank = blankBefore; i < page.size();) {
            starts.push_back(i);
            blanks.push_back(blank);
            const std::uint8_t b = page[i];
            if (Stops::kTable[b] || (b == ' ' && blank))
                break;
            const bool lead = b >= 0x80 && !(kana && b >= 0xA1 && b <= 0xDF);
            if (lead && i + 1 == page.size())
                break;
            blank = b == ' ';
            i += lead ? 2 : 1;
        }
        char out[kPage + 64];
        char* o = out;
        bool blank = blankBefore;
        const std::uint8_t* e = Scanner<V>::template CopyTwoByteRun<Stops, true>(page.data(), page.data() + page.size(),
                                                                                 o, out + sizeof out, kana, blank);
        const auto at = static_cast<std::size_t>(e - page.data());
        std::size_t k = 0;
        while (k < starts.size() && starts[k] != at)
            ++k;
        const bool wholeBlocksLeft = at < i && page.size() - at > V::kWidth;
        if (k == starts.size() || at > i || wholeBlocksLeft || o != out + at || blank != blanks[k] ||
            std::string(out, at) != std::string(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(at)))
            return "case " + std::to_string(c) + ": ended at " + std::to_string(at) + ", the walk at " +
                   std::to_string(i);
    }
    return "";
}

/// The same on AVX2 lanes; only where the processor has it.
std::vector<std::string> Avx2MismatchesOfEverySet();
std::string Avx2TwoByteRunMismatch();

} // namespace bf::scan::check
