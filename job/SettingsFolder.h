// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace bf {

/// What the choice of the settings folder depends on.
struct SettingsFolderInputs
{
    std::string m_strBrackenfoldHome;         ///< BRACKENFOLD_HOME; empty when unset
    std::string m_strXdgConfigHome;           ///< XDG_CONFIG_HOME; empty when unset
    std::string m_strHome;                    ///< the user's home folder; empty when unknown
    std::string m_strProgramFolder;           ///< the executable's folder; empty when unknown
    bool m_bShippedDataBesideProgram = false; ///< a self-contained copy: build folder or unpacked
    bool m_bProgramFolderWritable = false;
};

/// The settings folder the inputs give: BRACKENFOLD_HOME when it names a folder (normalised, one
/// trailing separator dropped); else the program's folder when it is a self-contained copy that
/// can be written; else "brackenfold" in the user's configuration folder, XDG_CONFIG_HOME when it
/// is an absolute path, else ".config" in the home folder. Empty when none of these is known.
/// An installed copy is never self-contained, so it never writes beside its executable.
std::string ChooseSettingsFolder(const SettingsFolderInputs& inputs);

/// The inputs of this process: its environment, its executable's folder and what is there.
SettingsFolderInputs CurrentSettingsFolderInputs();

/// The folder of the settings and tag-list files: ChooseSettingsFolder of this process.
std::string SettingsFolder();

/// `name` in the settings folder; empty when that folder cannot be found.
std::string SettingsFilePath(std::string_view name);

/// The file to read for `name`: the one in the settings folder, or the shipped copy in the data
/// folder when the settings folder has none and the shipped one exists, so a new user starts
/// with the shipped tag lists. Otherwise SettingsFilePath(name).
std::string SettingsFileToRead(std::string_view name);

/// SettingsFilePath(name) after creating the settings folder when it is missing (see
/// MakeFolderTree); empty when that folder cannot be found. Every settings file is written here.
std::string SettingsFileToWrite(std::string_view name);

} // namespace bf
