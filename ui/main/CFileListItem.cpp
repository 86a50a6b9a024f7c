// SPDX-License-Identifier: MIT
#include "ui/main/CFileListItem.h"

namespace bf::ui {

// Sorts "a.htm" before "B.htm"; "A.htm" and "a.htm" tie when folded, and the case-sensitive
// comparison then puts "A.htm" first.
bool CFileListItem::operator<(const QTreeWidgetItem& other) const
{
    const QString mine = text(kNameColumn);
    const QString theirs = other.text(kNameColumn);
    const int folded = mine.compare(theirs, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : mine.compare(theirs, Qt::CaseSensitive) < 0;
}

} // namespace bf::ui
