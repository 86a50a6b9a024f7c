// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

namespace bf::ui {

/// Installed on the application: the Escape key never reaches any window of the program, so it
/// can close neither the main window nor any dialog; it still closes an open menu or drop-down
/// list. (A folder search installs its own filter above this one and still sees the key.)
class CEscapeFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace bf::ui
