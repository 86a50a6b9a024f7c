// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace bf::ui {

/// Bytes in the system code page (paths, settings, tag lists) as text for a widget.
QString FromLocal8Bit(std::string_view bytes);

/// A widget's text as bytes in the system code page.
std::string ToLocal8Bit(const QString& text);

} // namespace bf::ui
