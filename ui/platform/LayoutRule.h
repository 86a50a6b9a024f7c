// SPDX-License-Identifier: MIT
#pragma once

#include <climits>
#include <initializer_list>

class QWidget;

namespace bf::ui {

/// Marks a coordinate that a layout rule leaves as the control has it.
inline constexpr int kKeep = INT_MIN;

/// Where one control goes when its window changes size. Each coordinate is a new value or kKeep;
/// a right or bottom edge makes the width or height run from the (new or kept) left or top edge
/// to it, and wins over a width or height.
struct LayoutRule
{
    QWidget* w;
    int left = kKeep;
    int top = kKeep;
    int width = kKeep;
    int height = kKeep;
    int right = kKeep;
    int bottom = kKeep;
};

/// Moves every control of `rules` by its rule; a size that would be negative becomes 0.
void ApplyLayoutRules(std::initializer_list<LayoutRule> rules);

} // namespace bf::ui
