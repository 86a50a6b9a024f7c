// SPDX-License-Identifier: MIT
#include "ui/platform/DialogUnits.h"

#include <QFontMetricsF>

#include <cmath>

namespace bf::ui {

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetricsF metrics(font);
    // The average width of the 52 Latin letters, as the dialog template's units are defined.
    const double average =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    m_xUnit = average / 4.0;
    m_yUnit = metrics.height() / 8.0;
}

int DialogUnits::X(int units) const
{
    return static_cast<int>(std::lround(units * m_xUnit));
}

int DialogUnits::Y(int units) const
{
    return static_cast<int>(std::lround(units * m_yUnit));
}

QRect DialogUnits::ToPixels(int x, int y, int cx, int cy) const
{
    return QRect(X(x), Y(y), X(cx), Y(cy));
}

} // namespace bf::ui
