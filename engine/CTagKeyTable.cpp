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

/// The fewest bits of index for a table of at least `cells` cells (and at least two).
unsigned IndexBits(std::size_t cells)
{
    unsigned bits = 1;
    while ((std::size_t{1} << bits) < cells)
        ++bits;
    return bits;
}

} // namespace

void CTagKeyTable::Build(const std::vector<std::pair<TagKey, std::uint8_t>>& names)
{
    if (!BuildPrivate(names))
        BuildShared(names);
}

bool CTagKeyTable::BuildPrivate(const std::vector<std::pair<TagKey, std::uint8_t>>& names)
{
    // A table eight times the names' number leaves most multipliers free of shared cells; one
    // twice as large is tried when a few dozen all fail, up to kMaxPrivateCells. The chance that a
    // multiplier serves falls off as the square of the names' number over the cells', so beyond
    // a few hundred names no table of that size is likely to have one.
    std::vector<char> taken;
    for (unsigned bits = IndexBits(names.size() * 8); (std::size_t{1} << bits) <= kMaxPrivateCells; ++bits) {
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
            m_bShared = false;
            return true;
        }
    }
    return false;
}

void CTagKeyTable::BuildShared(const std::vector<std::pair<TagKey, std::uint8_t>>& names)
{
    // At most half full, so a walk from a name's cell soon meets the name or a free cell.
    const unsigned bits = IndexBits(names.size() * 2);
    const std::size_t mask = (std::size_t{1} << bits) - 1;
    m_shift = 64 - bits;
    m_multiplier = Multiplier(0);
    m_cells.assign(mask + 1, Cell());
    for (const auto& [key, traits] : names) {
        std::size_t i = Index(key.lo, key.hi, m_multiplier, m_shift);
        while (m_cells[i].lo != 0 || m_cells[i].hi != 0)
            i = (i + 1) & mask;
        m_cells[i] = {key.lo, key.hi | (std::uint64_t{traits} << kLastByteShift)};
    }
    m_bShared = true;
}

std::uint8_t CTagKeyTable::Finder::FindPast(const TagKey& key) const
{
    const std::size_t mask = (std::size_t{1} << (64 - m_shift)) - 1;
    for (std::size_t i = Index(key.lo, key.hi, m_multiplier, m_shift);; i = (i + 1) & mask) {
        const Cell& cell = m_cells[i];
        if (cell.lo == 0 && cell.hi == 0)
            return 0;
        const std::uint64_t bitsByte = cell.hi & kLastByte;
        if (cell.lo == key.lo && (cell.hi ^ bitsByte) == key.hi)
            return static_cast<std::uint8_t>(bitsByte >> kLastByteShift);
    }
}

} // namespace bf
