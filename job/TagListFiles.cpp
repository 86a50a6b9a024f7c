// SPDX-License-Identifier: MIT
#include "job/TagListFiles.h"

#include "job/SettingsFolder.h"
#include "support/LineEnds.h"
#include "support/SmallFileReplace.h"
#include "support/TextFiles.h"

namespace bf {

namespace {

// Loads and saves the tag lists of a level, held as three text files whose names are built from a
// stem and the level, so level 2 gives "BlockTags_2.txt". Loading may fall back to a shipped copy,
// while saving goes only to the settings folder, so a saved list hides the shipped one from then
// on.
std::string LevelFileName(const char* stem, int level)
{
    return stem + std::to_string(level) + ".txt";
}

bool SaveTagListFile(const std::string& name, std::string_view text)
{
    const std::string path = SettingsFileToWrite(name);
    return !path.empty() && ReplaceFileText(path, text);
}

} // namespace

std::optional<std::string> ReadTagListFile(std::string_view path)
{
    std::optional<std::string> text = ReadWholeTextFile(path, kMaxTagListFileBytes);
    // The size limit applies to the file, not the result: a file of bare LFs doubles in length
    // here.
    if (text)
        *text = ToCrLf(*text);
    return text;
}

std::string LoadTagListFile(const std::string& name)
{
    const std::string path = SettingsFileToRead(name);
    if (path.empty())
        return {};
    // A settings copy that exists but cannot be read gives an empty text, not the shipped list,
    // because the path was already chosen.
    return ReadTagListFile(path).value_or(std::string());
}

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

bool SaveTagLists(int level, const TagListTexts& texts)
{
    // Each file on its own: one that fails must not keep the others from being written.
    const bool block = SaveTagListFile(BlockTagsFileName(level), texts.m_strBlockTags);
    const bool fcr = SaveTagListFile(FCrTagsFileName(level), texts.m_strFCrTags);
    const bool bcr = SaveTagListFile(BCrTagsFileName(level), texts.m_strBCrTags);
    return block && fcr && bcr;
}

} // namespace bf
