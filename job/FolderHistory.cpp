// SPDX-License-Identifier: MIT
#include "job/FolderHistory.h"

#include "support/CodePage.h"
#include "support/SmallFileReplace.h"
#include "support/TextFiles.h"

#include <algorithm>

namespace bf {

std::vector<std::string> ReadFolderHistory(std::string_view path)
{
    std::vector<std::string> entries;
    CTextFileReader reader;
    std::string line;
    while (ReadTextLine(reader, path, line)) {
        TrimWhiteSpace(line);
        if (!line.empty() && line != kBrowseItemText)
            entries.push_back(line);
    }
    CloseTextFile(reader);
    return entries;
}

bool WriteFolderHistory(std::string_view path, std::string_view folder, const std::vector<std::string>& boxItems)
{
    const std::string chosen(TrimmedWhiteSpace(folder));
    std::vector<std::string> lines;
    if (!chosen.empty())
        lines.push_back(chosen);
    // The limit counts items, not lines: the chosen folder's old line and the browse item use up
    // their places too, so the file never grows beyond 101 lines.
    const std::size_t count = std::min(boxItems.size(), kMaxFolderHistoryItems);
    for (std::size_t i = 0; i < count; ++i) {
        std::string item(TrimmedWhiteSpace(boxItems[i]));
        if (!item.empty() && item != chosen && item != kBrowseItemText)
            lines.push_back(std::move(item));
    }
    return ReplaceFileLines(path, lines);
}

} // namespace bf
