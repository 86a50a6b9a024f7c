// SPDX-License-Identifier: MIT
#include "ui/platform/DialogUnits.h"

#include <QFontInfo>

#include <cmath>

namespace bf::ui {

// Scales both axes by one factor taken from the resolved font's pixel size, rounding each value by
// itself: at 12 pixels, 7 units make 10.5, which becomes 11.
DialogUnits::DialogUnits(const QFont& font) : m_unit(QFontInfo(font).pixelSize() / 8.0) {}

int DialogUnits::X(int units) const
{
    return static_cast<int>(std::lround(units * m_unit));
}

int DialogUnits::Y(int units) const
{
    return static_cast<int>(std::lround(units * m_unit));
}

QRect DialogUnits::ToPixels(int x, int y, int cx, int cy) const
{
    return QRect(X(x), Y(y), X(cx), Y(cy));
}

} // namespace bf::ui
