// SPDX-License-Identifier: MIT
#include "engine/CTagIndex.h"

#include "engine/CTagList.h"

#include <algorithm>

namespace bf {

std::uint32_t CTagIndex::Hash(std::string_view folded)
{
    std::uint32_t h = 2166136261u; // FNV-1a: tag names are short
    for (unsigned char c : folded)
        h = (h ^ c) * 16777619u;
    return h;
}

void CTagIndex::Insert(Table& table, const std::string& folded, std::uint8_t bit)
{
    for (std::size_t i = Hash(folded) & table.mask;; i = (i + 1) & table.mask) {
        if (table.keys[i].empty()) {
            table.keys[i] = folded;
            table.bits[i] = bit;
            return;
        }
        if (table.keys[i] == folded) {
            table.bits[i] |= bit;
            return;
        }
    }
}

std::uint8_t CTagIndex::Bits(const Table& table, std::string_view folded)
{
    if (folded.empty() || folded.size() > table.longest)
        return 0;
    for (std::size_t i = Hash(folded) & table.mask;; i = (i + 1) & table.mask) {
        const std::string& key = table.keys[i];
        if (key.empty())
            return 0;
        if (key == folded)
            return table.bits[i];
    }
}

void CTagIndex::Build(const CTagList& block, const CTagList& fcr, const CTagList& bcr, const CTagList& verbatim)
{
    const std::pair<const CTagList*, Bit> lists[] = {
        {&block, kBlock}, {&fcr, kFcr}, {&bcr, kBcr}, {&verbatim, kVerbatim}};
    std::size_t entries = 0;
    bool ascii = true;
    for (const auto& [list, bit] : lists) {
        entries += list->Entries().size();
        for (const std::string& entry : list->Entries())
            ascii = ascii && std::all_of(entry.begin(), entry.end(), [](char c) { return (c & 0x80) == 0; });
    }
    std::size_t slots = 16;
    while (slots < entries * 2) // at most half full: probes stay short, one slot stays free
        slots *= 2;
    // A name with a byte from 0x80 up folds into one with such a byte in every encoding, so it
    // never equals an ASCII entry: lists of ASCII names give the same answers in all three.
    m_tableOf = ascii ? std::array<std::uint8_t, 3>{0, 0, 0} : std::array<std::uint8_t, 3>{0, 1, 2};
    for (PageEncoding enc : {PageEncoding::TwoByte, PageEncoding::ShiftJis, PageEncoding::Utf8}) {
        const std::size_t at = static_cast<std::size_t>(enc);
        Table& table = m_byEncoding[at];
        if (TableOf(enc) != at) {
            table = Table();
            m_keysByEncoding[at] = CTagKeyTable();
            continue;
        }
        table.keys.assign(slots, std::string());
        table.bits.assign(slots, 0);
        table.mask = slots - 1;
        table.longest = 0;
        for (const auto& [list, bit] : lists) {
            for (const std::string& entry : list->Entries()) {
                Insert(table, FoldTagName(entry, enc), bit);
                table.longest = std::max(table.longest, entry.size());
            }
        }
        BuildKeys(enc, block, {&block, &fcr, &bcr, &verbatim});
    }
}

void CTagIndex::BuildKeys(PageEncoding enc, const CTagList& block, const std::vector<const CTagList*>& lists)
{
    // A name has traits only when it is an entry or "/" and a block entry; the "/" is a single
    // byte in every encoding, so it folds on its own.
    std::vector<std::string> names;
    for (const CTagList* list : lists) {
        for (const std::string& entry : list->Entries())
            names.push_back(FoldTagName(entry, enc));
    }
    for (const std::string& entry : block.Entries())
        names.push_back("/" + FoldTagName(entry, enc));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // Only names that fold byte by byte are looked up by key; under the two-byte rules such a
    // name has no byte from 0x80 up, so it can never equal an entry that has one.
    // The fast way never looks up a name with a byte below 14 either.
    std::erase_if(names, [enc](const std::string& name) {
        return name.size() > CTagKeyTable::kMaxBytes || std::any_of(name.begin(), name.end(), [enc](char c) {
                   const auto b = static_cast<unsigned char>(c);
                   return b < 14 || (b >= 0x80 && enc != PageEncoding::Utf8);
               });
    });
    std::vector<std::pair<TagKey, std::uint8_t>> keyed;
    std::string scratch;
    for (const std::string& name : names) {
        const std::uint8_t bits = Classify(name, enc, scratch);
        if (bits != 0)
            keyed.emplace_back(tagkey::FoldedKeyOf(name.data(), name.size()), bits);
    }
    m_keysByEncoding[TableOf(enc)].Build(keyed);
}

std::uint8_t CTagIndex::ToBits(const TagTraits& traits)
{
    std::uint8_t bits = 0;
    if (traits.block || traits.fcr)
        bits |= kTagBreakBefore;
    if (traits.block || traits.bcr)
        bits |= kTagBreakAfter;
    if (traits.blockOpen)
        bits |= kTagOpens;
    if (traits.blockClose)
        bits |= kTagCloses;
    if (traits.verbatim)
        bits |= kTagVerbatim;
    return bits;
}

TagTraits CTagIndex::Lookup(std::string_view name, PageEncoding enc, std::string& folded) const
{
    const Table& table = m_byEncoding[TableOf(enc)];
    TagTraits traits;
    // Longer than every entry (and than "/" + every entry): matches nothing, so a huge name
    // costs no copy.
    if (name.size() > table.longest + 1)
        return traits;
    folded.assign(name);
    RecaseTagName(folded, true, enc);
    const std::uint8_t whole = Bits(table, folded);
    traits.fcr = (whole & kFcr) != 0;
    traits.bcr = (whole & kBcr) != 0;
    traits.verbatim = (whole & kVerbatim) != 0;
    if (!folded.empty() && folded.front() == '/') {
        // The "/" is a single-byte character in every encoding, so the rest folds the same alone.
        traits.blockClose = (Bits(table, std::string_view(folded).substr(1)) & kBlock) != 0;
        traits.block = traits.blockClose;
    } else {
        traits.blockOpen = (whole & kBlock) != 0;
        traits.block = traits.blockOpen;
    }
    return traits;
}

} // namespace bf
