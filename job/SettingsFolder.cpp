// SPDX-License-Identifier: MIT
#include "job/SettingsFolder.h"

#include "job/TagListFiles.h"
#include "support/CodePage.h"
#include "support/Files.h"
#include "support/Paths.h"
#include "support/ProgramParts.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace bf {

namespace {

// Picks the one folder that holds the settings files and turns file names into paths there.
// CurrentSettingsFolderInputs gathers the environment and file-system facts, and
// ChooseSettingsFolder ranks them without looking at the environment or the disk itself. The path
// functions go through SettingsFolder, which works the choice out afresh on each call, so nothing
// is cached here. An empty string means "no folder" all the way up, and callers must test for it
// before using a path.
constexpr std::string_view kFolderName = "brackenfold";

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

/// $HOME, or the password database's home folder when HOME is unset or empty.
std::string HomeFolder()
{
    std::string home = Environment("HOME");
    if (!home.empty())
        return home;
    // The entry's strings live in this buffer, so pw_dir is copied into home before the buffer
    // goes. A return of 0 with found still null means the user has no entry, and home then stays
    // empty.
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        home = found->pw_dir;
    return home;
}

} // namespace

std::string ChooseSettingsFolder(const SettingsFolderInputs& inputs)
{
    const std::string home = NormalizedFolderPath(inputs.m_strBrackenfoldHome);
    if (!home.empty())
        return home;
    if (!inputs.m_strProgramFolder.empty() && inputs.m_bShippedDataBesideProgram && inputs.m_bProgramFolderWritable)
        return inputs.m_strProgramFolder;
    const std::string config = NormalizedPath(inputs.m_strXdgConfigHome);
    // The empty test must come first, as front() needs a character. A relative value such as
    // "conf" is passed over, and HOME=/home/u then gives /home/u/.config/brackenfold.
    if (!config.empty() && config.front() == PathSeparator())
        return JoinPath(config, kFolderName);
    const std::string userHome = NormalizedPath(inputs.m_strHome);
    if (userHome.empty())
        return {};
    return JoinPath(JoinPath(userHome, ".config"), kFolderName);
}

SettingsFolderInputs CurrentSettingsFolderInputs()
{
    SettingsFolderInputs inputs;
    inputs.m_strBrackenfoldHome = Environment("BRACKENFOLD_HOME");
    inputs.m_strXdgConfigHome = Environment("XDG_CONFIG_HOME");
    inputs.m_strHome = HomeFolder();
    if (GetModuleFolder("", inputs.m_strProgramFolder)) {
        // The level 0 block list, BlockTags_0.txt, is the marker for shipped data beside the
        // executable.
        inputs.m_bShippedDataBesideProgram = FileExists(JoinPath(inputs.m_strProgramFolder, BlockTagsFileName(0)));
        inputs.m_bProgramFolderWritable = ::access(inputs.m_strProgramFolder.c_str(), W_OK) == 0;
    }
    return inputs;
}

std::string SettingsFolder()
{
    return ChooseSettingsFolder(CurrentSettingsFolderInputs());
}

std::string SettingsFilePath(std::string_view name)
{
    const std::string folder = SettingsFolder();
    return folder.empty() ? std::string() : JoinPath(folder, name);
}

std::string SettingsFileToRead(std::string_view name)
{
    std::string path = SettingsFilePath(name);
    if (!path.empty() && FileExists(path))
        return path;
    std::string shipped = ProgramPartPath(ProgramPart::kShippedData, name);
    // With neither file present the settings path is returned, which is empty when there is no
    // folder.
    return !shipped.empty() && FileExists(shipped) ? shipped : path;
}

std::string SettingsFileToWrite(std::string_view name)
{
    const std::string folder = SettingsFolder();
    if (folder.empty())
        return {};
    MakeFolderTree(folder);
    return JoinPath(folder, name);
}

} // namespace bf
