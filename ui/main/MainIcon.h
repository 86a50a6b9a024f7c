// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QImage>

namespace bf::ui {

/// The program's icon: a pair of brackets folding over lines of text.
QIcon MainIcon();

/// The icon drawn `size` pixels square on a transparent ground; needs no application object, so
/// the build can write it out as a picture file.
QImage MainIconImage(int size);

} // namespace bf::ui
