// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CTagKeyTable.h"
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

    /// The TagBit set of the name whose folded key is `key`, for a name of at most
    /// CTagKeyTable::kMaxBytes bytes that folds byte by byte: ASCII only, or read as UTF-8 (whose
    /// multi-byte characters never change case).
    std::uint8_t ClassifyKey(const TagKey& key, PageEncoding enc) const { return KeyFinder(enc).Find(key); }

    /// The same lookups for a loop that keeps the table's fields at hand.
    CTagKeyTable::Finder KeyFinder(PageEncoding enc) const { return m_keysByEncoding[TableOf(enc)].MakeFinder(); }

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

    static std::uint32_t Hash(std::string_view folded);
    static std::uint8_t Bits(const Table& table, std::string_view folded);
    static void Insert(Table& table, const std::string& folded, std::uint8_t bit);

    void BuildKeys(PageEncoding enc, const CTagList& block, const std::vector<const CTagList*>& lists);

    std::size_t TableOf(PageEncoding enc) const { return m_tableOf[static_cast<std::size_t>(enc)]; }

    std::array<Table, 3> m_byEncoding;
    /// Every short name with a nonzero TagBit set, by key.
    std::array<CTagKeyTable, 3> m_keysByEncoding;
    /// Which of the tables serve each encoding: lists of ASCII names fold alike in all three, so
    /// one table serves them all.
    std::array<std::uint8_t, 3> m_tableOf = {0, 1, 2};
};

} // namespace bf
