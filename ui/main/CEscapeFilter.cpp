// SPDX-License-Identifier: MIT
#include "ui/main/CEscapeFilter.h"

#include <QKeyEvent>

namespace bf::ui {

bool CEscapeFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace bf::ui
