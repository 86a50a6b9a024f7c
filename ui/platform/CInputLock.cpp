// SPDX-License-Identifier: MIT
#include "ui/platform/CInputLock.h"

#include <QAbstractScrollArea>
#include <QEvent>

namespace bf::ui {

// The target is also the QObject parent, so it deletes the lock along with itself.
CInputLock::CInputLock(QObject* target, Filter filter) : QObject(target), m_filter(filter)
{
    target->installEventFilter(this);
    // A scroll area's mouse events arrive at its viewport, so a filter on the area alone would
    // miss the clicks.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(target))
        area->viewport()->installEventFilter(this);
}

bool CInputLock::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_bLocked)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
        // True ends the event here, before the widget sees it.
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return m_filter == KeysAndMouseButtons;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace bf::ui
