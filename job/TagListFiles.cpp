// SPDX-License-Identifier: MIT
#include "job/TagListFiles.h"

#include "job/SettingsFile.h"
#include "support/LineEnds.h"
#include "support/TextFiles.h"

namespace bf {

namespace {

std::string LevelFileName(const char* stem, int level)
{
    return stem + std::to_string(level) + ".txt";
}

std::string LoadTagListFile(const std::string& name)
{
    const std::string path = SettingsFilePath(name);
    if (path.empty())
        return {};
    return ToCrLf(ReadTextFile(path));
}

} // namespace

std::string BlockTagsFileName(int level)
{
    return LevelFileName("BlockTags_", level);
}

std::string FCrTagsFileName(int level)
{
    return LevelFileName("FCrTags_", level);
}

std::string BCrTagsFileName(int level)
{
    return LevelFileName("BCrTags_", level);
}

TagListTexts LoadTagLists(int level)
{
    return {LoadTagListFile(BlockTagsFileName(level)), LoadTagListFile(FCrTagsFileName(level)),
            LoadTagListFile(BCrTagsFileName(level))};
}

} // namespace bf
