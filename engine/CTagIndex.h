// SPDX-License-Identifier: MIT
#pragma once

#include "engine/PageEncoding.h"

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

    std::array<Table, 3> m_byEncoding;
};

} // namespace bf
