// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace bf {

// Paths are bytes in the current code page (support/CodePage.h) and use its separator. Every scan
// for a separator, quote or dot walks whole characters. The routines that take a path by view work
// on their own normalised copy and never change the caller's string. None throws or prints.

/// True where paths follow the Windows rules (the Shift_JIS code page, whose separator is '\\'):
/// there double quotes and blanks at either end are no part of a path. False on POSIX, where a
/// quote, a blank, a tab or a line break is an ordinary byte of a name.
bool WindowsPathRules();

/// The part of `text` that names a path: trimmed of white space at both ends under the Windows
/// rules, all of it on POSIX.
std::string_view PathTextOf(std::string_view text);

/// Cleans `path` in place: turns each run of separators into one. Under the Windows rules it also
/// trims white space at both ends, drops every double quote, then trims again; on POSIX quotes and
/// blanks are kept. A trailing separator, "..", and letter case are kept. Returns true (false is
/// kept for network paths on other platforms).
bool NormalizePath(std::string& path);

/// A normalised copy of `path`; empty when `path` cleans down to nothing or memory runs out.
std::string NormalizedPath(std::string_view path);

/// NormalizedPath without one trailing separator, as a folder is named ("/" gives "").
std::string NormalizedFolderPath(std::string_view path);

/// `name` = the text after the last separator of the normalised path, or all of it if there is
/// none. False (name empty) for an empty path or one that ends in a separator.
bool GetFileNamePart(std::string_view path, std::string& name);

/// `folder` = the text before the last separator of the normalised path, without that separator.
/// False (folder empty) when there is no separator or nothing before it ("/file").
bool GetFolderPart(std::string_view path, std::string& folder);

/// `extension` = the file-name part from its last dot to the end, dot included (".html"). False
/// (extension empty) when the file-name part is empty or has no dot; a dot in a folder never counts.
bool GetExtensionPart(std::string_view path, std::string& extension);

/// GetFolderPart as a value; empty on failure.
std::string FolderOf(std::string_view path);
/// GetFileNamePart as a value; empty on failure.
std::string FileNameOf(std::string_view path);
/// GetExtensionPart as a value; empty on failure.
std::string ExtensionOf(std::string_view path);

/// `folder`, a separator and `name`, normalised (so a folder ending in a separator gives one
/// separator between them); empty on failure.
std::string JoinPath(std::string_view folder, std::string_view name);

/// `longPath` = the normalised path without a trailing separator, once every component of it has
/// been found on disk (a symbolic link counts as found, even when it dangles). False (longPath
/// empty) when a component is missing, the path is empty, or it is longer than PATH_MAX bytes or
/// has a component longer than NAME_MAX bytes.
bool GetLongPath(std::string_view path, std::string& longPath);

/// `path` = the full path of the running program (empty `module`) or of the loaded shared object
/// whose full path or file name is `module`, normalised and checked by GetLongPath. False (path
/// empty) when no such object is loaded or its path cannot be read.
bool GetModulePath(std::string_view module, std::string& path);

/// GetModulePath, then GetFolderPart of it. False (folder empty) if either fails.
bool GetModuleFolder(std::string_view module, std::string& folder);

/// GetModuleFolder as a value; empty on failure. For an empty `module` the environment variable
/// BRACKENFOLD_HOME, when set and not empty, names the folder instead (normalised, one trailing
/// separator dropped). The settings folder itself is chosen in job/SettingsFolder.h.
std::string ModuleFolderOf(std::string_view module);

} // namespace bf
