// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace bf {

/// The files the program needs besides its executable. A build folder or an unpacked copy keeps
/// them all beside the executable; an installed copy keeps each kind in its own folder of the
/// install layout, which the build records relative to the executable's folder, so any prefix
/// (and any staging folder) works.
enum class ProgramPart
{
    kWindowModule,  ///< the window's loadable module
    kShippedData,   ///< the shipped tag lists
    kDocumentation, ///< the README and its pictures
};

/// The folder of `part` in an installed copy, relative to the executable's folder
/// ("../lib/brackenfold", for example; "." when they are the same).
std::string_view InstalledFolderOf(ProgramPart part);

/// Where the file `name` of `part` is: beside the executable when something by that name is
/// there, else in the part's installed folder (whether or not it is there). Empty when the
/// executable's folder cannot be found.
std::string ProgramPartPath(ProgramPart part, std::string_view name);

} // namespace bf
