// SPDX-License-Identifier: MIT
#pragma once

#include "engine/PageEncoding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bf {

class CTagList;

/// What the engine's lists say about one tag name as written, as a set of these bits.
enum TagTrait : std::uint8_t
{
    kTagBreakBefore = 1, ///< a line break before the tag: a block tag, or in the FCr list
    kTagBreakAfter = 2,  ///< a line break after its ">": a block tag, or in the BCr list
    kTagOpens = 4,       ///< the opening tag of a block tag: one level deeper after it
    kTagCloses = 8,      ///< the closing tag of a block tag: one level less from it on
    kTagVerbatim = 16,   ///< its content is copied unchanged up to its closing tag
};

/// The four tag lists folded into one hash table per page encoding, so that a tag costs one or
/// two probes instead of a case-insensitive scan of every list entry. Gives the same answers as
/// the lists' own `Contains`.
class CTagIndex
{
public:
    void Build(const CTagList& block, const CTagList& fcr, const CTagList& bcr, const CTagList& verbatim);

    /// The TagTrait set of `name` as written (a leading "/" marks a closing tag), reading it as
    /// characters of `enc`.
    std::uint8_t Traits(std::string_view name, PageEncoding enc) const;

private:
    /// The first 16 bytes of a folded name, zero past its end; the rest, if any, in the arena.
    struct Slot
    {
        std::uint64_t lo = 0;
        std::uint64_t hi = 0;
        std::uint32_t size = 0; ///< 0: a free slot
        std::uint32_t offset = 0;
        std::uint8_t traits = 0;
    };

    struct Table
    {
        std::vector<Slot> cells;
        std::string arena;
        std::size_t mask = 0;
        std::size_t longest = 0;
    };

    static Slot KeyOf(std::string_view folded);
    static std::size_t Hash(const Slot& key);
    static std::uint8_t Find(const Table& table, std::string_view folded);
    /// The slot of `folded`, added if it is not there yet.
    static Slot& SlotFor(Table& table, const std::string& folded);
    static void BuildTable(Table& table, PageEncoding enc, const CTagList& block, const CTagList& fcr,
                           const CTagList& bcr, const CTagList& verbatim);

    /// One table per page encoding, or one for all when no entry has a byte from 0x80 up: such
    /// entries fold alike in every encoding.
    std::vector<Table> m_tables;
    std::array<std::size_t, 3> m_tableOf{};
};

} // namespace bf
