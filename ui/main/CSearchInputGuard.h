// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

namespace bf::ui {

/// Holds back the user's input to every window of the program while a folder search runs on the
/// user-interface thread, noting an Escape press, which stops the search. Paint and timer events
/// still pass when LetPaintThrough is called. Installed on the application for its lifetime.
class CSearchInputGuard : public QObject
{
    Q_OBJECT

public:
    CSearchInputGuard();
    ~CSearchInputGuard() override;
    CSearchInputGuard(const CSearchInputGuard&) = delete;
    CSearchInputGuard& operator=(const CSearchInputGuard&) = delete;

    /// Whether Escape was pressed since the last call.
    bool TakeEscape();

    /// Runs the pending events (paints, timers) while input stays held back.
    void LetPaintThrough();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_bEscape = false;
};

} // namespace bf::ui
