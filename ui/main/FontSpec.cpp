// SPDX-License-Identifier: MIT
#include "ui/main/FontSpec.h"

#include <initializer_list>

namespace bf::ui {

namespace {

bool HasAny(const QString& text, std::initializer_list<const char*> keywords)
{
    for (const char* keyword : keywords) {
        if (text.contains(QString::fromUtf8(keyword)))
            return true;
    }
    return false;
}

} // namespace

FontStyle ParseFontStyle(const QString& style)
{
    // The keyword search is case-sensitive, so the Latin keywords below must be in capitals: "Bold
    // Italic" becomes "BOLD ITALIC" and sets both weight and slant.
    const QString text = style.toUpper();
    FontStyle result;
    if (HasAny(text, {"太字", "ボールド", "BOLD"}))
        result.weight = 700;
    result.italic = HasAny(text, {"イタリック", "斜体", "ITALIC"});
    result.underline = HasAny(text, {"下線", "アンダーライン", "UNDERLINE"});
    result.strikeOut = HasAny(text, {"取り消し線", "取消線", "取消し線", "STRIKEOUT"});
    return result;
}

std::optional<QFont> CreateFontFromSpec(const QString& face, int size, const QString& style)
{
    // The limit counts bytes in the local encoding, not characters, so a Japanese name reaches it
    // with fewer characters than a Latin one.
    const qsizetype faceBytes = face.toLocal8Bit().size();
    if (faceBytes == 0 || faceBytes > kMaxFaceBytes || size <= 0)
        return std::nullopt;
    const FontStyle s = ParseFontStyle(style);
    QFont font(face);
    // The size comes in tenths of a point: 105 gives 10.5 points.
    font.setPointSizeF(size / 10.0);
    // A weight of 0 means the style asked for none.
    font.setWeight(s.weight == 0 ? QFont::Normal : static_cast<QFont::Weight>(s.weight));
    font.setItalic(s.italic);
    font.setUnderline(s.underline);
    font.setStrikeOut(s.strikeOut);
    return font;
}

} // namespace bf::ui
