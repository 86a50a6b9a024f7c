// SPDX-License-Identifier: MIT
#pragma once

#include "job/PageState.h"

#include <QTreeWidgetItem>

#include <optional>

namespace bf::ui {

/// A row of the file list. Rows sort by their names without regard to case, as file names are
/// read, and by case only among names that differ in nothing else.
class CFileListItem : public QTreeWidgetItem
{
public:
    static constexpr int kNameColumn = 0;

    CFileListItem() : QTreeWidgetItem(UserType) {}

    bool operator<(const QTreeWidgetItem& other) const override;

    /// The state the page was in when the result the row shows was made from it; none for a row
    /// without a result, or with one the window did not make (left from before).
    std::optional<PageState> m_readState;
};

} // namespace bf::ui
