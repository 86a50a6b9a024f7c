// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

namespace bf::ui {

/// The program's icon: a pair of brackets folding over lines of text.
QIcon MainIcon();

} // namespace bf::ui
