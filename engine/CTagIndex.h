// SPDX-License-Identifier: MIT
#pragma once

#include "engine/PageEncoding.h"
#include "engine/TagKey.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bf {

class CTagList;

/// Which of the engine's lists hold a tag name; what one tag's completion and its ">" need.
struct TagTraits
{
    bool block = false;      ///< opening or closing tag of a block tag
    bool blockOpen = false;  ///< opening tag of a block tag
    bool blockClose = false; ///< closing tag of a block tag
    bool fcr = false;        ///< line break before
    bool bcr = false;        ///< line break after
    bool verbatim = false;   ///< content copied unchanged up to the closing tag
};

/// The same as bits, in the form the reformatter's loop tests them.
enum TagBit : std::uint8_t
{
    kTagBreakBefore = 1, ///< block or fcr
    kTagBreakAfter = 2,  ///< block or bcr
    kTagOpens = 4,       ///< blockOpen
    kTagCloses = 8,      ///< blockClose
    kTagVerbatim = 16,
};

/// The four tag lists folded into one hash lookup per page encoding, so that a tag costs one or
/// two probes instead of a case-insensitive scan of every list entry. Gives the same answers as
/// the lists' own `Contains`.
class CTagIndex
{
public:
    void Build(const CTagList& block, const CTagList& fcr, const CTagList& bcr, const CTagList& verbatim);

    /// The traits of `name` as written (a leading "/" marks a closing tag). `folded` is scratch
    /// space reused between calls.
    TagTraits Lookup(std::string_view name, PageEncoding enc, std::string& folded) const;

    /// The TagBit set of `name` as written.
    std::uint8_t Classify(std::string_view name, PageEncoding enc, std::string& folded) const
    {
        return ToBits(Lookup(name, enc, folded));
    }

    /// The TagBit set of the name whose folded key is `key`, for a name that folds byte by byte:
    /// ASCII only, or read as UTF-8 (whose multi-byte characters never change case).
    std::uint8_t ClassifyKey(const TagKey& key, PageEncoding enc) const
    {
        const KeyTable& table = m_keysByEncoding[static_cast<std::size_t>(enc)];
        for (std::size_t i = KeyHash(key) >> table.shift;; i = (i + 1) & table.mask) {
            const KeyCell& cell = table.cells[i];
            // One test for the usual outcomes: this name, or a free cell (whose bits are 0).
            const bool same = ((cell.lo ^ key.lo) | (cell.hi ^ key.hi) | (cell.size ^ key.size)) == 0;
            if (same || cell.size == 0)
                return cell.bits;
        }
    }

    static std::uint8_t ToBits(const TagTraits& traits);

private:
    enum Bit : std::uint8_t
    {
        kBlock = 1,
        kFcr = 2,
        kBcr = 4,
        kVerbatim = 8
    };

    /// One open-addressing table of folded names; empty keys mark free slots.
    struct Table
    {
        std::vector<std::string> keys;
        std::vector<std::uint8_t> bits;
        std::size_t mask = 0;
        std::size_t longest = 0;
    };

    /// Every short name with a nonzero TagBit set, packed; a cell of size 0 is free. (Cells, not
    /// slots: the UI's toolkit takes that word for itself, and it includes this header.) A name of
    /// size 0 is never looked up, so the probe stops at a free cell either way.
    struct KeyCell
    {
        std::uint64_t lo = 0;
        std::uint64_t hi = 0;
        std::uint32_t size = 0;
        std::uint8_t bits = 0;
    };
    struct KeyTable
    {
        std::vector<KeyCell> cells;
        std::size_t mask = 0;
        unsigned shift = 64;
    };

    static std::uint32_t Hash(std::string_view folded);
    static std::uint8_t Bits(const Table& table, std::string_view folded);
    static void Insert(Table& table, const std::string& folded, std::uint8_t bit);

    static std::uint64_t KeyHash(const TagKey& key)
    {
        // No key holds a zero byte, so keys of different sizes differ in their words too.
        return (key.lo * 0x9E3779B97F4A7C15ull) ^ (key.hi * 0xC2B2AE3D27D4EB4Full);
    }
    void BuildKeys(PageEncoding enc, const CTagList& block, const std::vector<const CTagList*>& lists);

    std::array<Table, 3> m_byEncoding;
    std::array<KeyTable, 3> m_keysByEncoding;
};

} // namespace bf
