// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>

#include <optional>

namespace bf::ui {

/// What a style text asks of a font.
struct FontStyle
{
    int weight = 0; ///< 0: the face's default weight; 700: bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const FontStyle&) const = default;
};

/// The longest face name a font takes, in bytes of the system code page.
inline constexpr int kMaxFaceBytes = 31;

/// Reads a style text: each keyword, English (in any case) or Japanese, counts wherever it
/// stands; nothing else in the text means anything, separators included.
///   bold:          太字, ボールド, BOLD
///   italic:        イタリック, 斜体, ITALIC
///   underline:     下線, アンダーライン, UNDERLINE
///   strike-out:    取り消し線, 取消線, 取消し線, STRIKEOUT
FontStyle ParseFontStyle(const QString& style);

/// A font of `face` at `size` tenths of a point with the decorations of ParseFontStyle(style);
/// nullopt when the face is empty or longer than kMaxFaceBytes, or the size is not positive.
std::optional<QFont> CreateFontFromSpec(const QString& face, int size, const QString& style);

} // namespace bf::ui
