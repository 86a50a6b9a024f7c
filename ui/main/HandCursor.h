// SPDX-License-Identifier: MIT
#pragma once

#include <QBitmap>
#include <QCursor>

#include <array>
#include <string_view>

namespace bf::ui {

/// The hand's picture in the cursor's top-left corner, row by row: 'X' black, 'o' white,
/// '.' transparent. Every pixel outside it is transparent.
inline constexpr int kHandWidth = 16;
inline constexpr int kHandHeight = 17;
inline constexpr std::array<std::string_view, kHandHeight> kHandPicture = {
    "..XXX...........", //
    "..XooX..........", //
    "..XooX..........", //
    "..XooX..........", //
    "..XooXX.........", //
    "..XooooXX.......", //
    "..XooooooX......", //
    "XXXooooooooX....", //
    "XoXooooooooX....", //
    "XoXooooooooX....", //
    "XooooooooooX....", //
    "XooooooooooX....", //
    ".XoooooooooX....", //
    "..XXooooooXX....", //
    "...XXooooXX.....", //
    "..XooooooooX....", //
    "..XXXXXXXXXX....", //
};

/// The cursor size the hand is drawn into, as the desktop's standard cursors have it.
inline constexpr int kCursorSize = 32;

/// A cursor's two masks as QCursor takes them: `bitmap` set for black, `mask` set for every
/// pixel that is drawn (black or white); neither set is transparent.
struct CursorMasks
{
    QBitmap bitmap;
    QBitmap mask;
};

/// The masks of the hand in a width x height cursor; the picture is cut where the cursor is
/// smaller than it.
CursorMasks HandCursorMasks(int width = kCursorSize, int height = kCursorSize);

/// The hand cursor with its hot spot at the top-left corner: made on first use, then kept for
/// the rest of the process.
const QCursor& HandCursor();

} // namespace bf::ui
