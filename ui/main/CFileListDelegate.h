// SPDX-License-Identifier: MIT
#pragma once

#include <QStyledItemDelegate>

namespace bf::ui {

/// Draws the file list's cells with thin grid lines between rows and columns, and lends the list
/// the option its check boxes are hit-tested with.
class CFileListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The option for drawing `index`, filled as for painting and hit tests.
    void InitOption(QStyleOptionViewItem* option, const QModelIndex& index) const { initStyleOption(option, index); }
};

} // namespace bf::ui
