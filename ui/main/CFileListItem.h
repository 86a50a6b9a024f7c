// SPDX-License-Identifier: MIT
#pragma once

#include <QTreeWidgetItem>

namespace bf::ui {

/// A row of the file list. Rows sort by their names without regard to case, as file names are
/// read, and by case only among names that differ in nothing else.
class CFileListItem : public QTreeWidgetItem
{
public:
    static constexpr int kNameColumn = 0;

    CFileListItem() : QTreeWidgetItem(UserType) {}

    bool operator<(const QTreeWidgetItem& other) const override;
};

} // namespace bf::ui
