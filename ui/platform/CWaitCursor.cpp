// SPDX-License-Identifier: MIT
#include "ui/platform/CWaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace bf::ui {

CWaitCursor::CWaitCursor()
{
    // Pushes onto Qt's stack of override cursors; the destructor pops one entry, leaving an outer
    // object's cursor.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

CWaitCursor::~CWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace bf::ui
