// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace bf::ui {

/// The folder chooser. Tests queue the next choice (a folder, or nullopt for Cancel) instead of
/// a user picking it; a queued choice is taken by one call, which then shows nothing.
class CFolderPicker
{
public:
    /// The chosen folder, or nullopt when the user cancels.
    static std::optional<QString> Choose(QWidget* owner, const QString& title, const QString& start = {});

    static void SetNextFolder(std::optional<QString> folder);
    static void Reset();
};

} // namespace bf::ui
