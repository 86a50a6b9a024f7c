// SPDX-License-Identifier: MIT
#include "ui/main/CFileListDelegate.h"

#include <QPainter>

namespace bf::ui {

// Paints the cell as the base class does, then rules its bottom and right edges on top.
void CFileListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // Saved and restored so that the pen does not carry over.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Midlight));
    const QRect& r = option.rect;
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->restore();
}

} // namespace bf::ui
