// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace bf::ui {

/// The source text of the tool tip of the main window's template control `id` (a label nothing
/// refers to, id 0, by its template text `text`), to be translated in the window's context;
/// empty for a control it does not know.
const char* MainToolTip(int id, std::string_view text);

} // namespace bf::ui
