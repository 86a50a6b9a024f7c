// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bf {

/// The history of chosen folders, one per line, the most recent first, in the settings folder.
inline constexpr std::string_view kFolderHistoryFileName = "Folder.txt";

/// The fixed last item of the folder box, which opens the folder picker; never a history entry.
inline constexpr std::string_view kBrowseItemText = "参照...";

/// The most history lines written: the chosen folder and this many of the box's items.
inline constexpr std::size_t kMaxFolderHistoryItems = 100;

/// The entries of the history file at `path` in file order: every line as it stands (a POSIX
/// folder may begin or end with blanks; Windows folders are trimmed, PathTextOf); blank lines and
/// lines that are the browse item are skipped; duplicates are kept and there is no limit. A
/// missing or unreadable file gives no entries.
std::vector<std::string> ReadFolderHistory(std::string_view path);

/// Rewrites the history file at `path` with `folder` first, followed by the items among the first
/// 100 of `boxItems` that are not byte for byte the folder (so a line that differs only in letter
/// case stays); each taken as PathTextOf gives it. A blank folder or item, the browse item, and
/// one holding a line break (it cannot be one line) are not written. The file is replaced in one
/// step, so it holds either the old history or the new one; false (the old file kept) when the
/// replacement fails.
bool WriteFolderHistory(std::string_view path, std::string_view folder, const std::vector<std::string>& boxItems);

} // namespace bf
