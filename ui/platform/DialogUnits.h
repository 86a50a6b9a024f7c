// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QRect>

namespace bf::ui {

/// Converts a template's dialog units to pixels for a dialog font: an eighth of the font's em
/// both ways. That is what the units come to in the face the templates were drawn for, whose
/// average character is half an em wide and whose lines are an em high; taking the average
/// width and line height of a fallback face instead would stretch the template away from the
/// pixel rules that place its movable controls.
class DialogUnits
{
public:
    explicit DialogUnits(const QFont& font);
    QRect ToPixels(int x, int y, int cx, int cy) const;
    int X(int units) const;
    int Y(int units) const;

private:
    double m_unit;
};

} // namespace bf::ui
