// SPDX-License-Identifier: MIT
// A settings folder from which the main window lists one site folder.
#pragma once

#include <string>

namespace bf::test {

/// Makes `home` (created if missing) a settings folder from which the window lists `site`.
/// Whatever it lacks is written, each file in one step: the shipped tag lists of every level,
/// copied from `shippedFolder`; "Folder.txt" naming `site`; "Brackenfold.ini" naming `site`
/// without its subfolders, at level 0 with neither capitals nor NOTAB. What it holds is kept.
/// Returns what went wrong, or empty; it is an error too when the history and settings already
/// there would list another folder.
std::string PrepareSettingsFolder(const std::string& home, const std::string& site, const std::string& shippedFolder);

} // namespace bf::test
