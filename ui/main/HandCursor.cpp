// SPDX-License-Identifier: MIT
#include "ui/main/HandCursor.h"

#include <QImage>

#include <algorithm>

namespace bf::ui {

namespace {

// A one-bit image whose pixel 1 is color1, which QBitmap takes as a set bit.
QImage BlankMask(int width, int height)
{
    QImage image(width, height, QImage::Format_MonoLSB);
    image.setColorTable({QColor(Qt::white).rgb(), QColor(Qt::black).rgb()});
    image.fill(0);
    return image;
}

} // namespace

CursorMasks HandCursorMasks(int width, int height)
{
    QImage bitmap = BlankMask(width, height);
    QImage mask = BlankMask(width, height);
    // Both the picture and the requested size limit the loops: 32 x 32 stops at 17 rows and 16
    // columns, the end of kHandPicture, while 8 x 8 copies only the first 8 of each.
    const int rows = std::min(kHandHeight, height);
    const int columns = std::min(kHandWidth, width);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const char pixel = kHandPicture[y][x];
            if (pixel == '.')
                continue;
            // Set for 'o' as well as 'X'; an 'o' leaves its bitmap bit clear, which QCursor draws
            // as white.
            mask.setPixel(x, y, 1);
            if (pixel == 'X')
                bitmap.setPixel(x, y, 1);
        }
    }
    return {QBitmap::fromImage(bitmap), QBitmap::fromImage(mask)};
}

const QCursor& HandCursor()
{
    // QBitmap needs the application object, so the first call has to come after that is created.
    static const QCursor cursor = [] {
        const CursorMasks masks = HandCursorMasks();
        return QCursor(masks.bitmap, masks.mask, 0, 0);
    }();
    return cursor;
}

} // namespace bf::ui
