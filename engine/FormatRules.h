// SPDX-License-Identifier: MIT
// What FormatMachine asks its rules at the points where a mode of the reformatter may differ
// from the default one, at compile time: the default's answers cost nothing in its loop.
#pragma once

#include "engine/FormatState.h"
#include "engine/RenderSafeState.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace bf {

/// Which gaps are free, by what stands on each side: one load where a chain of tests on both
/// sides would take a branch or more per gap.
class FreeGaps
{
public:
    static constexpr std::size_t kSides = static_cast<std::size_t>(SafeNeighbour::TablePart) + 1;

    constexpr bool Of(SafeNeighbour left, SafeNeighbour right) const
    {
        return m_free[static_cast<std::size_t>(left) * kSides + static_cast<std::size_t>(right)];
    }

    /// The gaps for which `free(left, right)` holds.
    template <class Free>
    static constexpr FreeGaps Where(Free free)
    {
        FreeGaps gaps;
        for (std::size_t left = 0; left < kSides; ++left)
            for (std::size_t right = 0; right < kSides; ++right)
                gaps.m_free[left * kSides + right] = free(SafeNeighbour(left), SafeNeighbour(right));
        return gaps;
    }

private:
    std::array<bool, kSides * kSides> m_free{};
};

/// The default rules: what they write between two things (a tag, a run of text, the start or
/// end of the page) is written at once and stays.
struct DefaultRules
{
    static constexpr bool kHoldsGaps = false;
};

/// The render-safe mode's rules on text and on start and end tags whose attributes are quoted
/// values: gaps are held, a tag's side and what it counts come from its one lookup, and the
/// machine keeps the mode's state (RenderSafeValues) in place of the default rules' own. Where
/// the mode reads more than these rules know (other markup, a lone CR, verbatim content, a
/// style attribute, a name the browser ends elsewhere), the machine stops and the mode's own
/// rules (RenderSafeMachine.h) go on from there.
struct RenderSafeTextRules
{
    static constexpr bool kHoldsGaps = true;
    static constexpr bool kRenderSafe = true;
};

/// Whether `Rules` are the render-safe mode's.
template <class Rules>
inline constexpr bool kRulesRenderSafe = requires
{
    requires Rules::kRenderSafe;
};

// Other rules that hold gaps (kHoldsGaps true) also say, as static members:
//   SafeNeighbour SideOf(FormatState&, std::string_view name, std::uint8_t traits)
//     what the tag of `name` (as the rules read it, "/" and all) is beside a gap;
//   bool Free(const FormatState&, SafeNeighbour left, SafeNeighbour right)
//     whether the gap between `left` and `right` keeps what the default rules wrote in it;
//     where it does not, it becomes what the page had there: nothing, one blank, or a line
//     break and the indentation.

} // namespace bf
