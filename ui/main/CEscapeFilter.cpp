// SPDX-License-Identifier: MIT
#include "ui/main/CEscapeFilter.h"

#include <QApplication>
#include <QKeyEvent>

namespace bf::ui {

bool CEscapeFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        // An open menu or drop-down takes every key, and Escape closes it as it should; the
        // window below it sees none of them.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && QApplication::activePopupWidget() == nullptr)
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace bf::ui
