// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace bf::ui {

/// Drops the user's input to every window of the program while the user-interface thread is busy:
/// while a folder search runs on it (noting an Escape press, which stops the search) and while
/// it waits for a stopped run's worker. Input that came meanwhile is thrown away, never carried
/// out once the guard has gone, and the busy window cannot be closed. Installed on the
/// application for its lifetime.
class CBusyInputGuard : public QObject
{
    Q_OBJECT

public:
    /// `window` is the window whose thread is busy; null for none.
    explicit CBusyInputGuard(QWidget* window);
    ~CBusyInputGuard() override;
    CBusyInputGuard(const CBusyInputGuard&) = delete;
    CBusyInputGuard& operator=(const CBusyInputGuard&) = delete;

    /// Whether Escape was pressed since the last call.
    bool TakeEscape();

    /// Runs the pending events: paints, timers and queued calls go through, input that waits in
    /// the queue is dropped. Call it last before the guard goes, so that no input outlives it.
    void DropPendingInput();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_pWindow;
    bool m_bEscape = false;
};

} // namespace bf::ui
