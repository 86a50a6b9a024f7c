// SPDX-License-Identifier: MIT
#include "tests/ui/common/SiteSettings.h"

#include "job/FolderHistory.h"
#include "job/SettingsFile.h"
#include "job/TagListFiles.h"
#include "support/Files.h"
#include "support/SmallFileReplace.h"

#include <filesystem>
#include <system_error>

namespace bf::test {

namespace {

// Prepares a settings folder on which the window starts with the given site. PrepareSettingsFolder
// makes the folder, has the missing tag lists copied in, writes the history and settings files if
// they are absent, and reads both back to see which folder they name. Files already there are
// kept, so a folder can be used again. Both functions return an empty string on success, else what
// went wrong.
std::string CopyMissingTagLists(const std::string& home, const std::string& shippedFolder)
{
    for (int level = 0; level < 3; ++level) {
        for (const std::string& name : {BlockTagsFileName(level), FCrTagsFileName(level), BCrTagsFileName(level)}) {
            if (FileExists(home + "/" + name))
                continue;
            const auto bytes = ReadFileBytes(shippedFolder + "/" + name);
            if (!bytes)
                return "no shipped tag list " + name + " in " + shippedFolder;
            if (!ReplaceFileText(home + "/" + name, *bytes))
                return "cannot write " + home + "/" + name;
        }
    }
    return {};
}

} // namespace

std::string PrepareSettingsFolder(const std::string& home, const std::string& site, const std::string& shippedFolder)
{
    std::error_code ec;
    std::filesystem::create_directories(home, ec);
    // A folder that already exists sets no error, so only ec is tested and not the returned bool.
    if (ec)
        return "cannot make the settings folder " + home + ": " + ec.message();
    if (std::string error = CopyMissingTagLists(home, shippedFolder); !error.empty())
        return error;

    const std::string historyPath = home + "/" + std::string(kFolderHistoryFileName);
    const std::string settingsPath = home + "/" + std::string(kSettingsFileName);
    if (!FileExists(historyPath) && !WriteFolderHistory(historyPath, site, {}))
        return "cannot write " + historyPath;
    AppSettings settings;
    settings.m_strFolderText = site;
    settings.m_bSubFolder = false;
    if (!FileExists(settingsPath) && !WriteSettingsFile(settingsPath, settings))
        return "cannot write " + settingsPath;

    // The folder the window starts on, found as it finds it: the history's first entry, unless
    // the settings name one.
    AppSettings found;
    // The history is read first so that a folder named in the settings can replace its entry.
    if (const auto history = ReadFolderHistory(historyPath); !history.empty())
        found.m_strFolderText = history.front();
    ReadSettingsFile(settingsPath, found);
    // Reached when kept files name another site: they are reported and not overwritten.
    if (found.m_strFolderText != site)
        return "the settings in " + home + " name the folder \"" + found.m_strFolderText + "\", not " + site;
    return {};
}

} // namespace bf::test
