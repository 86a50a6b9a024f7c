// SPDX-License-Identifier: MIT
#include "engine/CTagIndex.h"

#include "engine/CTagList.h"
#include "engine/RenderSafeElements.h"

#include <algorithm>
#include <cstring>

namespace bf {

namespace {

// Which lists hold a folded name, while the table is built: the block list also marks "/" and
// the entry, the name of its closing tag.
enum Member : std::uint8_t
{
    kInBlock = 1,
    kInFcr = 2,
    kInBcr = 4,
    kInVerbatim = 8,
    kClosesBlock = 16,
};

/// The traits of a folded name from the lists that hold it.
std::uint8_t TraitsOf(std::string_view name, std::uint8_t member)
{
    const bool closing = name.starts_with('/');
    const bool isBlock = (member & (closing ? kClosesBlock : kInBlock)) != 0;
    std::uint8_t traits = 0;
    if (isBlock || (member & kInFcr))
        traits |= kTagBreakBefore;
    if (isBlock || (member & kInBcr))
        traits |= kTagBreakAfter;
    if (isBlock)
        traits |= closing ? kTagCloses : kTagOpens;
    if (member & kInVerbatim)
        traits |= kTagVerbatim;
    return traits;
}

/// The most names placed in their home cells: the cells of 32 bytes take at most 32 times as
/// many bytes as the names.
constexpr std::size_t kMostPlacedNames = 256;

/// The multipliers of the hash to try, one after another: odd, with their bits well mixed.
std::uint64_t Multiplier(std::uint64_t n)
{
    std::uint64_t z = (n + 1) * 0x9E3779B97F4A7C15ull; // SplitMix64
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return (z ^ (z >> 31)) | 1;
}

} // namespace

ShortName CTagIndex::KeyOf(std::string_view folded)
{
    // A longer name keeps its first bytes in the key, and its whole size.
    ShortName key = ShortName::Copy(folded.data(), std::min(folded.size(), ShortName::kMaxBytes));
    key.size = static_cast<std::uint32_t>(folded.size());
    return key;
}

CTagIndex::Slot& CTagIndex::SlotFor(Table& table, const std::string& folded)
{
    const ShortName key = KeyOf(folded);
    for (std::size_t i = Hash(table, key);; i = (i + 1) & table.mask) {
        Slot& slot = table.cells[i];
        if (slot.key.size == 0) {
            slot.key = key;
            slot.offset = static_cast<std::uint32_t>(table.arena.size());
            table.arena += folded;
            table.longest = std::max(table.longest, folded.size());
            return slot;
        }
        if (slot.key == key && table.arena.compare(slot.offset, key.size, folded) == 0)
            return slot;
    }
}

void CTagIndex::BuildTable(Table& table, PageEncoding enc, const CTagList& block, const CTagList& fcr,
                           const CTagList& bcr, const CTagList& verbatim)
{
    const std::pair<const CTagList*, Member> lists[] = {
        {&block, kInBlock}, {&fcr, kInFcr}, {&bcr, kInBcr}, {&verbatim, kInVerbatim}};
    // The closing tags of the block tags too, and each element of the render-safe mode's lists
    // as a start and an end tag.
    std::size_t names = block.Entries().size();
    safe::EachElementList([&names](const auto& elements, std::uint8_t) {
        names += 2 * elements.size();
        return true;
    });
    for (const auto& [list, member] : lists)
        names += list->Entries().size();
    unsigned bits = 4;
    while ((std::size_t{1} << bits) < names * 4) // at most a quarter full: probes stay short, a cell stays free
        ++bits;
    table.cells.assign(std::size_t{1} << bits, Slot());
    table.arena.clear();
    table.mask = table.cells.size() - 1;
    table.shift = 64 - bits;
    table.multiplier = Multiplier(0);
    table.longest = 0;
    // The cells gather which lists hold each name first, in their traits; then the traits are
    // worked out. The "/" is a single byte in every encoding, so it folds on its own.
    std::string folded;
    for (const auto& [list, member] : lists) {
        for (const std::string& entry : list->Entries()) {
            folded = FoldTagName(entry, enc);
            SlotFor(table, folded).traits |= member;
            if (member == kInBlock)
                SlotFor(table, "/" + folded).traits |= kClosesBlock;
        }
    }
    safe::EachElementList([&](const auto& elements, std::uint8_t kind) {
        for (const std::string_view element : elements) {
            folded = FoldTagName(element, enc);
            SlotFor(table, folded).kinds |= kind;
            SlotFor(table, "/" + folded).kinds |= kind;
        }
        return true;
    });
    for (Slot& slot : table.cells) {
        if (slot.key.size != 0)
            slot.traits = TraitsOf(std::string_view(table.arena).substr(slot.offset, slot.key.size), slot.traits);
    }
    PlaceDirectly(table);
}

void CTagIndex::PlaceDirectly(Table& table)
{
    table.homes.clear();
    std::vector<const Slot*> names;
    for (const Slot& slot : table.cells) {
        if (slot.key.size != 0)
            names.push_back(&slot);
    }
    // Long lists would not stay in the nearest cache either way: they are probed as they are.
    if (names.size() > kMostPlacedNames)
        return;
    // Eight times as many cells as names leave most multipliers free of shared cells; twice and
    // four times as many are tried when a few dozen all fail. Two long names may share their key
    // (their first bytes and their size): such a table is never direct. Only the cells of the
    // names a page uses are read, so the cache holds few of them.
    unsigned bits = 4;
    while ((std::size_t{1} << bits) < names.size() * 8)
        ++bits;
    std::vector<Slot> homes;
    for (const unsigned last = bits + 2; bits <= last; ++bits) {
        table.homeShift = 64 - bits;
        for (std::uint64_t attempt = 0; attempt < 64; ++attempt) {
            table.homeMultiplier = Multiplier(attempt);
            homes.assign(std::size_t{1} << bits, Slot());
            bool clash = false;
            for (std::size_t i = 0; i < names.size() && !clash; ++i) {
                Slot& cell = homes[Hash(names[i]->key.Caseless(), table.homeMultiplier, table.homeShift)];
                clash = cell.key.size != 0;
                cell = *names[i];
            }
            if (!clash) {
                table.homes = std::move(homes);
                return;
            }
        }
    }
}

void CTagIndex::Build(const CTagList& block, const CTagList& fcr, const CTagList& bcr, const CTagList& verbatim)
{
    bool ascii = true;
    for (const CTagList* list : {&block, &fcr, &bcr, &verbatim}) {
        for (const std::string& entry : list->Entries())
            ascii = ascii && std::all_of(entry.begin(), entry.end(), [](char c) { return (c & 0x80) == 0; });
    }
    m_tables.resize(ascii ? 1 : 3);
    for (PageEncoding enc : {PageEncoding::TwoByte, PageEncoding::ShiftJis, PageEncoding::Utf8}) {
        const auto i = static_cast<std::size_t>(enc);
        m_tableOf[i] = ascii ? 0 : i;
        if (!ascii || i == 0)
            BuildTable(m_tables[m_tableOf[i]], enc, block, fcr, bcr, verbatim);
    }
}

CTagIndex::Entry CTagIndex::Find(const Table& table, std::string_view folded)
{
    const ShortName key = KeyOf(folded);
    if (folded.size() <= ShortName::kMaxBytes)
        return Probe(table, key);
    for (std::size_t i = Hash(table, key);; i = (i + 1) & table.mask) {
        const Slot& slot = table.cells[i];
        if (slot.key.size == 0)
            return {};
        if (slot.key == key && table.arena.compare(slot.offset, key.size, folded) == 0)
            return {slot.traits, slot.kinds};
    }
}

CTagIndex::Entry CTagIndex::EntryOfLong(std::string_view name, PageEncoding enc) const
{
    const Table& table = m_tables[m_tableOf[static_cast<std::size_t>(enc)]];
    // Longer than every name the table holds: a huge name costs no copy.
    if (name.empty() || name.size() > table.longest)
        return {};
    return Find(table, FoldTagName(name, enc));
}

} // namespace bf
