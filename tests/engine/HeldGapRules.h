// SPDX-License-Identifier: MIT
// Rules that hold gaps (FormatRules.h), for the state machine's tests and its bench: each frees a
// different share of the gaps, from where the tag's side comes.
#pragma once

#include "engine/CTagIndex.h"
#include "engine/FormatRules.h"
#include "engine/RenderSafeElements.h"

#include <cstdint>
#include <string_view>

namespace bf::test {

/// Frees every gap: the machine must write what the default rules write.
struct EveryGapFree
{
    static constexpr bool kHoldsGaps = true;
    static SafeNeighbour SideOf(FormatState&, std::string_view, std::uint8_t) { return SafeNeighbour::Shown; }
    static bool Free(const FormatState&, SafeNeighbour, SafeNeighbour) { return true; }
};

/// Frees the gaps at the page's edges and beside the tags that the block list names.
struct GapsFreeBesideBlocks
{
    static constexpr bool kHoldsGaps = true;
    static SafeNeighbour SideOf(FormatState&, std::string_view, std::uint8_t traits)
    {
        return traits & (kTagOpens | kTagCloses) ? SafeNeighbour::Block : SafeNeighbour::Shown;
    }
    /// Free beside a block tag, at the page's edges, and between a table part and another tag.
    static constexpr FreeGaps kFreeGaps = FreeGaps::Where([](SafeNeighbour left, SafeNeighbour right) {
        const auto tag = [](SafeNeighbour n) { return n != SafeNeighbour::Edge && n != SafeNeighbour::Text; };
        return left == SafeNeighbour::Edge || right == SafeNeighbour::Edge || left == SafeNeighbour::Block ||
               right == SafeNeighbour::Block ||
               (tag(left) && tag(right) && (left == SafeNeighbour::TablePart || right == SafeNeighbour::TablePart));
    });
    static bool Free(const FormatState&, SafeNeighbour left, SafeNeighbour right) { return kFreeGaps.Of(left, right); }
};

/// The same, with the side of the tag's element as the render-safe mode knows it, from a lookup of
/// its own after the tag lists' one.
struct GapsFreeBesideElementBlocks : GapsFreeBesideBlocks
{
    static SafeNeighbour SideOf(FormatState&, std::string_view name, std::uint8_t)
    {
        const auto* const p = reinterpret_cast<const std::uint8_t*>(name.data());
        const bool endTag = !name.empty() && name[0] == '/';
        const ShortName element = safe::ElementNameAt(p + (endTag ? 1 : 0), p + name.size());
        return safe::SideOf(endTag ? SafeMarkup::EndTag : SafeMarkup::StartTag, element,
                            safe::kElementKinds.Of(element));
    }
};

} // namespace bf::test
