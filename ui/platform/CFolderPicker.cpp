// SPDX-License-Identifier: MIT
#include "ui/platform/CFolderPicker.h"

#include <QFileDialog>

#include <deque>

namespace bf::ui {

namespace {

// A queued nullopt is a Cancel, which differs from an empty queue, where the dialog opens.
std::deque<std::optional<QString>>& Choices()
{
    static std::deque<std::optional<QString>> choices;
    return choices;
}

} // namespace

std::optional<QString> CFolderPicker::Choose(QWidget* owner, const QString& title, const QString& start)
{
    if (!Choices().empty()) {
        // Copied before pop_front, which destroys the entry that front() refers to.
        std::optional<QString> choice = Choices().front();
        Choices().pop_front();
        return choice;
    }
    const QString folder = QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly);
    // QFileDialog returns an empty string when the user cancels.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

void CFolderPicker::SetNextFolder(std::optional<QString> folder)
{
    Choices().push_back(std::move(folder));
}

void CFolderPicker::Reset()
{
    Choices().clear();
}

} // namespace bf::ui
