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

/// The same on AVX2 lanes; only where the processor has it.
std::vector<std::string> Avx2MismatchesOfEverySet();

} // namespace bf::scan::check
