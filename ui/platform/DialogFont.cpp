// SPDX-License-Identifier: MIT
#include "ui/platform/DialogFont.h"

namespace bf::ui {

// Builds one font whose family list is the caller's faces followed by fixed fallbacks, tried in
// that order; an empty caller list is allowed, since value(0) then yields an empty name.
QFont DialogFont(const QStringList& templateFaces, int pointSize)
{
    QFont font(templateFaces.value(0), pointSize);
    QStringList faces = templateFaces;
    faces << QStringLiteral("Noto Sans CJK JP") << QStringLiteral("Noto Sans JP") << QStringLiteral("IPAGothic")
          << QStringLiteral("sans-serif");
    font.setFamilies(faces);
    return font;
}

} // namespace bf::ui
