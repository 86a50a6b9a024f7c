// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QStringList>

namespace bf::ui {

/// The font of a dialog drawn for `templateFaces` at `pointSize`: the first of those faces that
/// is installed, else one of the faces with Japanese glyphs that the platform may have, else the
/// default sans-serif face. Every dialog takes its font from here, so that all fall back alike.
QFont DialogFont(const QStringList& templateFaces, int pointSize);

} // namespace bf::ui
