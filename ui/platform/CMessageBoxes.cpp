// SPDX-License-Identifier: MIT
#include "ui/platform/CMessageBoxes.h"

#include <QStringList>

namespace bf::ui {

namespace {

std::deque<QMessageBox::StandardButton>& Answers()
{
    static std::deque<QMessageBox::StandardButton> answers;
    return answers;
}

QStringList& Shown()
{
    static QStringList shown;
    return shown;
}

} // namespace

QMessageBox::StandardButton CMessageBoxes::Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                                QMessageBox::StandardButtons buttons)
{
    // Recorded before the answer is looked up, so TakeShownTexts lists a box whether it was shown
    // or answered from the queue.
    Shown().append(text);
    // A queued answer is returned as it is, without a comparison with `buttons`.
    if (!Answers().empty()) {
        const QMessageBox::StandardButton answer = Answers().front();
        Answers().pop_front();
        return answer;
    }
    QMessageBox box(icon, QStringLiteral("Brackenfold"), text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton CMessageBoxes::Question(QWidget* parent, const QString& text, bool withCancel)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    return Show(parent, QMessageBox::Question, text, buttons);
}

void CMessageBoxes::Information(QWidget* parent, const QString& text)
{
    // The result is dropped, but the box still takes one queued answer, so a test that queues
    // several has to count this box too; the same goes for Warning.
    Show(parent, QMessageBox::Information, text, QMessageBox::Ok);
}

void CMessageBoxes::Warning(QWidget* parent, const QString& text)
{
    Show(parent, QMessageBox::Warning, text, QMessageBox::Ok);
}

void CMessageBoxes::SetNextAnswer(QMessageBox::StandardButton answer)
{
    Answers().push_back(answer);
}

QStringList CMessageBoxes::TakeShownTexts()
{
    QStringList texts;
    // The swap hands over the texts and leaves the shared list empty in one step.
    texts.swap(Shown());
    return texts;
}

void CMessageBoxes::Reset()
{
    // Clears both, so that neither answers nor texts left by one test reach the next.
    Answers().clear();
    Shown().clear();
}

} // namespace bf::ui
