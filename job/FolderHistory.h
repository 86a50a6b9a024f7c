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

/// The entries of the history file at `path` in file order: every line trimmed of white space at
/// both ends; empty lines and lines that are the browse item are skipped; duplicates are kept and
/// there is no limit. A missing or unreadable file gives no entries.
std::vector<std::string> ReadFolderHistory(std::string_view path);

/// Rewrites the history file at `path` with the trimmed `folder` first (when not empty), followed
/// by the trimmed items among the first 100 of `boxItems` that are not empty, not the browse item
/// and not byte for byte the folder (so a line that differs only in letter case stays). The file
/// is replaced in one step, so it holds either the old history or the new one; false (the old
/// file kept) when the replacement fails.
bool WriteFolderHistory(std::string_view path, std::string_view folder, const std::vector<std::string>& boxItems);

} // namespace bf
