// SPDX-License-Identifier: MIT
#include "engine/CTagIndex.h"

#include "engine/CTagList.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace bf {

namespace {

using FoldedSet = std::set<std::string, std::less<>>;

FoldedSet FoldedEntries(const CTagList& list, PageEncoding enc)
{
    FoldedSet folded;
    for (const std::string& entry : list.Entries())
        folded.insert(FoldTagName(entry, enc));
    return folded;
}

/// The traits of a folded name, from the folded entries of the four lists.
std::uint8_t TraitsOf(std::string_view name, const FoldedSet& block, const FoldedSet& fcr, const FoldedSet& bcr,
                      const FoldedSet& verbatim)
{
    const bool closing = name.starts_with('/');
    const bool isBlock = block.contains(closing ? name.substr(1) : name);
    std::uint8_t traits = 0;
    if (isBlock || fcr.contains(name))
        traits |= kTagBreakBefore;
    if (isBlock || bcr.contains(name))
        traits |= kTagBreakAfter;
    if (isBlock)
        traits |= closing ? kTagCloses : kTagOpens;
    if (verbatim.contains(name))
        traits |= kTagVerbatim;
    return traits;
}

} // namespace

CTagIndex::Slot CTagIndex::KeyOf(std::string_view folded)
{
    unsigned char bytes[16] = {};
    std::memcpy(bytes, folded.data(), std::min<std::size_t>(folded.size(), sizeof bytes));
    Slot key;
    std::memcpy(&key.lo, bytes, 8);
    std::memcpy(&key.hi, bytes + 8, 8);
    key.size = static_cast<std::uint32_t>(folded.size());
    return key;
}

std::size_t CTagIndex::Hash(const Slot& key)
{
    const std::uint64_t h = (key.lo * 0x9E3779B97F4A7C15ull) ^ (key.hi * 0xC2B2AE3D27D4EB4Full) ^ key.size;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

void CTagIndex::BuildTable(Table& table, PageEncoding enc, const CTagList& block, const CTagList& fcr,
                           const CTagList& bcr, const CTagList& verbatim)
{
    const FoldedSet blocks = FoldedEntries(block, enc), fcrs = FoldedEntries(fcr, enc), bcrs = FoldedEntries(bcr, enc),
                    verbatims = FoldedEntries(verbatim, enc);
    // A name has traits only when it is an entry, or "/" and a block entry; the "/" is a single
    // byte in every encoding, so it folds on its own.
    FoldedSet names = blocks;
    for (const FoldedSet* set : {&fcrs, &bcrs, &verbatims})
        names.insert(set->begin(), set->end());
    for (const std::string& name : blocks)
        names.insert("/" + name);
    std::size_t cells = 16;
    while (cells < names.size() * 4) // at most a quarter full: probes stay short, a slot stays free
        cells *= 2;
    table.cells.assign(cells, Slot());
    table.arena.clear();
    table.mask = cells - 1;
    table.longest = 0;
    for (const std::string& name : names) {
        Slot key = KeyOf(name);
        key.traits = TraitsOf(name, blocks, fcrs, bcrs, verbatims);
        if (key.traits == 0)
            continue;
        key.offset = static_cast<std::uint32_t>(table.arena.size());
        table.arena += name;
        table.longest = std::max(table.longest, name.size());
        std::size_t i = Hash(key) & table.mask;
        while (table.cells[i].size != 0)
            i = (i + 1) & table.mask;
        table.cells[i] = key;
    }
}

void CTagIndex::Build(const CTagList& block, const CTagList& fcr, const CTagList& bcr, const CTagList& verbatim)
{
    for (PageEncoding enc : {PageEncoding::TwoByte, PageEncoding::ShiftJis, PageEncoding::Utf8})
        BuildTable(m_byEncoding[static_cast<std::size_t>(enc)], enc, block, fcr, bcr, verbatim);
}

std::uint8_t CTagIndex::Find(const Table& table, std::string_view folded)
{
    const Slot key = KeyOf(folded);
    for (std::size_t i = Hash(key) & table.mask;; i = (i + 1) & table.mask) {
        const Slot& slot = table.cells[i];
        if (slot.size == 0)
            return 0;
        if (slot.size == key.size && slot.lo == key.lo && slot.hi == key.hi &&
            (key.size <= 16 || table.arena.compare(slot.offset + 16, key.size - 16, folded.substr(16)) == 0))
            return slot.traits;
    }
}

std::uint8_t CTagIndex::Traits(std::string_view name, PageEncoding enc) const
{
    const Table& table = m_byEncoding[static_cast<std::size_t>(enc)];
    // Longer than every name with traits: a huge name costs no copy.
    if (name.empty() || name.size() > table.longest)
        return 0;
    // Nearly every name is short ASCII, or UTF-8, whose characters of several bytes never change
    // case: such a name folds byte by byte.
    char folded[64];
    if (name.size() <= sizeof folded) {
        bool bytewise = true;
        for (std::size_t i = 0; i < name.size(); ++i) {
            const auto b = static_cast<unsigned char>(name[i]);
            bytewise = bytewise && (b < 0x80 || enc == PageEncoding::Utf8);
            folded[i] = static_cast<char>(static_cast<unsigned>(b - 'a') < 26 ? b - 0x20 : b);
        }
        if (bytewise)
            return Find(table, std::string_view(folded, name.size()));
    }
    return Find(table, FoldTagName(name, enc));
}

} // namespace bf
