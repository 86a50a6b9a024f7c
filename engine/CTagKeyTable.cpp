// SPDX-License-Identifier: MIT
#include "engine/CTagKeyTable.h"

namespace bf {

namespace {

/// The multipliers to try, one after another: odd, with their bits well mixed.
std::uint64_t Multiplier(std::uint64_t n)
{
    std::uint64_t z = (n + 1) * 0x9E3779B97F4A7C15ull; // SplitMix64
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return (z ^ (z >> 31)) | 1;
}

} // namespace

void CTagKeyTable::Build(const std::vector<std::pair<TagKey, std::uint8_t>>& names)
{
    // A table eight times the names' number leaves most multipliers free of shared cells; one
    // twice as large is tried when a few dozen all fail.
    unsigned bits = 1;
    while ((std::size_t{1} << bits) < names.size() * 8)
        ++bits;
    std::vector<char> taken;
    for (;; ++bits) {
        const std::size_t size = std::size_t{1} << bits;
        m_shift = 64 - bits;
        for (std::uint64_t attempt = 0; attempt < 64; ++attempt) {
            m_multiplier = Multiplier(attempt);
            taken.assign(size, 0);
            bool clash = false;
            for (const auto& [key, traits] : names) {
                char& cell = taken[Index(key.lo, key.hi, m_multiplier, m_shift)];
                clash = clash || cell != 0;
                cell = 1;
            }
            if (clash)
                continue;
            m_cells.assign(size, Cell());
            for (const auto& [key, traits] : names)
                m_cells[Index(key.lo, key.hi, m_multiplier, m_shift)] = {
                    key.lo, key.hi | (std::uint64_t{traits} << kLastByteShift)};
            return;
        }
    }
}

} // namespace bf
