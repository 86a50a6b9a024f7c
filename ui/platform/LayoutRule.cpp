// SPDX-License-Identifier: MIT
#include "ui/platform/LayoutRule.h"

#include <QWidget>

#include <algorithm>

namespace bf::ui {

// Applies the rules in list order, reading each control's geometry just before moving it, so a
// second rule for the same control starts from the first one's result.
void ApplyLayoutRules(std::initializer_list<LayoutRule> rules)
{
    for (const LayoutRule& r : rules) {
        const QRect g = r.w->geometry();
        const int left = r.left == kKeep ? g.left() : r.left;
        const int top = r.top == kKeep ? g.top() : r.top;
        int width = r.width == kKeep ? g.width() : r.width;
        int height = r.height == kKeep ? g.height() : r.height;
        // The edge is exclusive: left 10 and right 110 give a width of 100.
        if (r.right != kKeep)
            width = r.right - left;
        if (r.bottom != kKeep)
            height = r.bottom - top;
        r.w->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
    }
}

} // namespace bf::ui
