// SPDX-License-Identifier: MIT
#include "ui/main/CBusyInputGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace bf::ui {

CBusyInputGuard::CBusyInputGuard(QWidget* window) : m_pWindow(window)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

CBusyInputGuard::~CBusyInputGuard()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool CBusyInputGuard::TakeEscape()
{
    return std::exchange(m_bEscape, false);
}

void CBusyInputGuard::DropPendingInput()
{
    QCoreApplication::processEvents();
}

bool CBusyInputGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            m_bEscape = true;
        return true;
    case QEvent::ShortcutOverride:
        // Claimed, so that no shortcut fires; the key press that follows is then held back.
        event->accept();
        return true;
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    case QEvent::Close:
        // Closing the busy window would tear down what its thread works on. Other windows close
        // as ever: a box the program answers or ends goes the same way as one the user closes.
        if (m_pWindow != nullptr && (watched == m_pWindow || watched == m_pWindow->windowHandle())) {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace bf::ui
