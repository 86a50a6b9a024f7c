// SPDX-License-Identifier: MIT
#pragma once

#include <QMessageBox>
#include <QString>

#include <deque>

class QWidget;

namespace bf::ui {

/// The program's message boxes, all captioned "Brackenfold". Tests queue the answers of the
/// next boxes instead of a user clicking them; each queued answer is taken by one box, which is
/// then not shown at all.
class CMessageBoxes
{
public:
    /// Yes and No (and Cancel when `withCancel`), question icon.
    static QMessageBox::StandardButton Question(QWidget* parent, const QString& text, bool withCancel = false);
    /// OK, information icon.
    static void Information(QWidget* parent, const QString& text);
    /// OK, warning icon.
    static void Warning(QWidget* parent, const QString& text);

    static void SetNextAnswer(QMessageBox::StandardButton answer);
    /// Texts of the boxes shown or answered since the last call, oldest first; then forgotten.
    static QStringList TakeShownTexts();
    static void Reset();

private:
    static QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                            QMessageBox::StandardButtons buttons);
};

} // namespace bf::ui
