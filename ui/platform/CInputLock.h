// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

namespace bf::ui {

/// While locked, drops the keyboard (and, when asked, mouse-button) input of the widget it is
/// installed on, so that a running job cannot be disturbed; scrolling and painting go on.
class CInputLock : public QObject
{
    Q_OBJECT

public:
    enum Filter
    {
        KeysOnly,
        KeysAndMouseButtons
    };

    /// Installs itself on `target` (and its viewport, for scroll areas).
    CInputLock(QObject* target, Filter filter);

    void Lock() { m_bLocked = true; }
    void Unlock() { m_bLocked = false; }
    bool IsLocked() const { return m_bLocked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Filter m_filter;
    bool m_bLocked = false;
};

} // namespace bf::ui
