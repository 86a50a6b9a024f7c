// SPDX-License-Identifier: MIT
#include "ui/platform/Text.h"

namespace bf::ui {

// Converts between byte strings and QString, passing explicit lengths both ways, so a zero byte
// does not end the text.
QString FromLocal8Bit(std::string_view bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToLocal8Bit(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace bf::ui
