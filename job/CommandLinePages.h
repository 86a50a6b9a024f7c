// SPDX-License-Identifier: MIT
#pragma once

#include "job/CommandLineRun.h"

#include <cstdio>
#include <string>
#include <vector>

namespace bf {

/// The pages of a folder tree as the window's folder search picks them (IsListedPageName: an
/// HTML extension in any case, no result file), in it and in every folder below it, symbolic
/// links to folders not followed, with no limit on their number; sorted by the bytes of their
/// paths, so that a run over a tree goes in the same order wherever it is made. A folder in the
/// tree that cannot be listed goes to `refused` with the system's reason, and the walk goes on.
void AddPagesBelow(const std::string& folder, std::vector<std::string>& pages, std::vector<RefusedArgument>& refused);

/// Adds what one FILE or FOLDER argument, exactly as given, stands for: itself when it is a page
/// to clean (IsCleanableArgument); with `recursive` the pages below a folder (AddPagesBelow);
/// else a refusal that says why (WhyNotCleanable, and for a folder that -r would take it).
void AddArgumentPages(const std::string& argument, bool recursive, std::vector<std::string>& pages,
                      std::vector<RefusedArgument>& refused);

/// Reads a list of arguments from `file` to its end: one a line (each ended by LF, the last one
/// maybe not), or each ended by a NUL byte with `nulSeparated`. Each is its bytes exactly, a
/// CR or blanks included; empty ones name nothing and are passed over. False, with errno set,
/// when the file cannot be read to its end; the arguments read until then stay in `arguments`.
bool ReadArgumentList(std::FILE* file, bool nulSeparated, std::vector<std::string>& arguments);

} // namespace bf
