// SPDX-License-Identifier: MIT
#pragma once

#include "engine/PageEncoding.h"
#include "engine/ShortName.h"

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
    std::uint8_t Traits(std::string_view name, PageEncoding enc) const
    {
        if (name.size() <= ShortName::kMaxBytes) {
            const ShortName key = ShortName::Copy(name.data(), name.size());
            // Under UTF-8 the bytes of longer characters never change case.
            if (key.Ascii() || enc == PageEncoding::Utf8)
                return Traits(key.Recased<true>(), enc);
        }
        return TraitsOfLong(name, enc);
    }

    class ShortNames;

    /// The same for a short name already folded byte by byte: ASCII, or read as UTF-8.
    std::uint8_t Traits(const ShortName& folded, PageEncoding enc) const;

    /// What one lookup of a name tells: its traits, and the render-safe mode's ElementKind bits
    /// (RenderSafeElements.h) of the element it opens or closes.
    struct Entry
    {
        std::uint8_t traits = 0;
        std::uint8_t kinds = 0;
    };

    /// The Entry of `name` as written, as Traits reads it. The element's kinds are those of a
    /// name the mode's lists hold as written, "/" before it or not; a name with a "/" or a form
    /// feed after its first character (which the browser ends the element name at) has none.
    Entry EntryOf(std::string_view name, PageEncoding enc) const
    {
        if (name.size() <= ShortName::kMaxBytes) {
            const ShortName key = ShortName::Copy(name.data(), name.size());
            if (key.Ascii() || enc == PageEncoding::Utf8) {
                const ShortName folded = key.Recased<true>();
                return ShortNamesOf(enc).EntryOf(folded, folded.Caseless());
            }
        }
        return EntryOfLong(name, enc);
    }

    /// The short names' table of `enc`, for a loop to keep at hand.
    ShortNames ShortNamesOf(PageEncoding enc) const;

private:
    /// A folded name, of which the first 16 bytes are the key (size 0: a free slot); the whole
    /// name in the arena.
    struct Slot
    {
        ShortName key;
        std::uint32_t offset = 0;
        std::uint8_t traits = 0;
        std::uint8_t kinds = 0; ///< the render-safe mode's safe::ElementKind bits of the element
    };

    struct Table
    {
        std::vector<Slot> cells;
        std::string arena;
        std::size_t mask = 0;
        std::size_t longest = 0;
        std::uint64_t multiplier = 0x9E3779B97F4A7C15ull; ///< of the hash
        unsigned shift = 60;                              ///< 64 less the bits of a cell's number
        // The same names placed so that a short one takes one probe: each in the cell its hash
        // names under a multiplier found by trial; empty when no multiplier was found.
        std::vector<Slot> homes;
        std::uint64_t homeMultiplier = 0;
        unsigned homeShift = 63;
    };

    /// The cell where `key` goes first: the hash's top bits, of the key's bytes without their
    /// bit 0x20 (ShortName::Caseless), so that the page's name need not be folded first. Its two
    /// products are taken side by side, as the tag's rules wait for the answer. The size only
    /// tells apart names that end in zero bytes, which may then share their cell.
    static std::size_t Hash(const ShortName& caseless, std::uint64_t multiplier, unsigned shift)
    {
        return static_cast<std::size_t>(((caseless.lo * multiplier) ^ (caseless.hi * 0xC2B2AE3D27D4EB4Full)) >> shift);
    }
    static std::size_t Hash(const Table& table, const ShortName& key)
    {
        return Hash(key.Caseless(), table.multiplier, table.shift);
    }

public:
    /// What a probe of short names needs of one table, as values: a loop keeps them in registers
    /// instead of loading them through the index for every name.
    class ShortNames
    {
    public:
        /// `caseless`: the same name's ShortName::Caseless.
        std::uint8_t Traits(const ShortName& folded, const ShortName& caseless) const
        {
            if (m_homes == nullptr) [[unlikely]]
                return Probe(*m_table, folded).traits;
            const Slot& slot = m_homes[Hash(caseless, m_multiplier, m_shift)];
            const bool same =
                ((slot.key.lo ^ folded.lo) | (slot.key.hi ^ folded.hi) | (slot.key.size ^ folded.size)) == 0;
            return static_cast<std::uint8_t>(slot.traits & (0u - static_cast<unsigned>(same)));
        }

        [[gnu::always_inline]] Entry EntryOf(const ShortName& folded, const ShortName& caseless) const
        {
            if (m_homes == nullptr) [[unlikely]]
                return Probe(*m_table, folded);
            // One probe and no branch: whether a name is listed follows no pattern. A free cell's
            // key has size 0, which no name has.
            const Slot& slot = m_homes[Hash(caseless, m_multiplier, m_shift)];
            const bool same =
                ((slot.key.lo ^ folded.lo) | (slot.key.hi ^ folded.hi) | (slot.key.size ^ folded.size)) == 0;
            const auto keep = static_cast<std::uint8_t>(0u - static_cast<unsigned>(same));
            return {static_cast<std::uint8_t>(slot.traits & keep), static_cast<std::uint8_t>(slot.kinds & keep)};
        }

    private:
        friend class CTagIndex;
        explicit ShortNames(const Table& table)
            : m_table(&table), m_homes(table.homes.empty() ? nullptr : table.homes.data()),
              m_multiplier(table.homeMultiplier), m_shift(table.homeShift)
        {}

        const Table* m_table;
        const Slot* m_homes; ///< null: the table is probed cell after cell
        std::uint64_t m_multiplier;
        unsigned m_shift;
    };

private:
    /// The entry of the folded name `key` of at most ShortName::kMaxBytes bytes. By value: a
    /// reference would keep the caller's name in memory on its fast path too.
    [[gnu::noinline]] static Entry Probe(const Table& table, ShortName key)
    {
        if (key.size == 0 || key.size > table.longest)
            return {};
        for (std::size_t i = Hash(table, key);; i = (i + 1) & table.mask) {
            const Slot& slot = table.cells[i];
            if (slot.key == key)
                return {slot.traits, slot.kinds};
            if (slot.key.size == 0)
                return {};
        }
    }

    /// Any name, folded character by character.
    std::uint8_t TraitsOfLong(std::string_view name, PageEncoding enc) const { return EntryOfLong(name, enc).traits; }
    Entry EntryOfLong(std::string_view name, PageEncoding enc) const;
    static ShortName KeyOf(std::string_view folded);
    static Entry Find(const Table& table, std::string_view folded);
    /// The slot of `folded`, added if it is not there yet.
    static Slot& SlotFor(Table& table, const std::string& folded);
    /// Places every name of the table in its own home cell, under a multiplier found by trial,
    /// when one is found; else the table is probed cell after cell.
    static void PlaceDirectly(Table& table);
    static void BuildTable(Table& table, PageEncoding enc, const CTagList& block, const CTagList& fcr,
                           const CTagList& bcr, const CTagList& verbatim);

    /// One table per page encoding, or one for all when no entry has a byte from 0x80 up: such
    /// entries fold alike in every encoding.
    std::vector<Table> m_tables;
    std::array<std::size_t, 3> m_tableOf{};
};

inline CTagIndex::ShortNames CTagIndex::ShortNamesOf(PageEncoding enc) const
{
    return ShortNames(m_tables[m_tableOf[static_cast<std::size_t>(enc)]]);
}

inline std::uint8_t CTagIndex::Traits(const ShortName& folded, PageEncoding enc) const
{
    return ShortNamesOf(enc).Traits(folded, folded.Caseless());
}

} // namespace bf
