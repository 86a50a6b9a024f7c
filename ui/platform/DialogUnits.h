// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QRect>

namespace bf::ui {

/// Converts dialog units of a dialog font to pixels: x by the average character width / 4,
/// y by the line height / 8.
class DialogUnits
{
public:
    explicit DialogUnits(const QFont& font);
    QRect ToPixels(int x, int y, int cx, int cy) const;
    int X(int units) const;
    int Y(int units) const;

private:
    double m_xUnit;
    double m_yUnit;
};

} // namespace bf::ui
