// SPDX-License-Identifier: MIT
#include "job/FolderHistory.h"

#include "support/CodePage.h"
#include "support/Paths.h"
#include "support/SmallFileReplace.h"
#include "support/TextFiles.h"

#include <algorithm>

namespace bf {

namespace {

/// True for a line that names a folder: not blank, not the browse item.
bool IsFolderLine(std::string_view line)
{
    const std::string_view text = TrimmedWhiteSpace(line);
    return !text.empty() && text != kBrowseItemText;
}

/// True for a folder the history can hold: a line break would split it into other folders.
bool CanRemember(std::string_view folder)
{
    return IsFolderLine(folder) && FitsOnOneLine(folder);
}

} // namespace

std::vector<std::string> ReadFolderHistory(std::string_view path)
{
    std::vector<std::string> entries;
    CTextFileReader reader;
    std::string line;
    while (ReadTextLine(reader, path, line)) {
        if (IsFolderLine(line))
            entries.emplace_back(PathTextOf(line));
    }
    CloseTextFile(reader);
    return entries;
}

bool WriteFolderHistory(std::string_view path, std::string_view folder, const std::vector<std::string>& boxItems)
{
    const std::string chosen(PathTextOf(folder));
    std::vector<std::string> lines;
    if (CanRemember(chosen))
        lines.push_back(chosen);
    // The limit counts items, not lines: the chosen folder's old line and the browse item use up
    // their places too, so the file never grows beyond 101 lines.
    const std::size_t count = std::min(boxItems.size(), kMaxFolderHistoryItems);
    for (std::size_t i = 0; i < count; ++i) {
        std::string item(PathTextOf(boxItems[i]));
        if (CanRemember(item) && item != chosen)
            lines.push_back(std::move(item));
    }
    return ReplaceFileLines(path, lines);
}

} // namespace bf
