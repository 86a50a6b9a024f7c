// SPDX-License-Identifier: MIT
#pragma once

#include "job/PageFiles.h" // IsHtmlExtension

#include <string>
#include <string_view>
#include <vector>

namespace bf {

/// True when `path`, exactly as given, names something that exists and has an HTML extension.
bool IsCleanableArgument(std::string_view path);

/// Why IsCleanableArgument refuses `path`, in a few words for a message: "no such file", "a
/// folder", "not a regular file", "not an .html or .htm file", or the system's reason when the path
/// cannot be looked up. Empty when it does not refuse it.
std::string WhyNotCleanable(std::string_view path);

/// Takes each argument, exactly as given (a POSIX name may begin or end with blanks and hold
/// quotes), that names something existing with an HTML extension, in order; the others go to
/// `rejected` when it is given.
void CollectCommandLineFiles(const std::vector<std::string>& args, std::vector<std::string>& files,
                             std::vector<std::string>* rejected = nullptr);

/// The same for a platform that hands the program its command line as one string: the arguments
/// begin after the program's own name (found without regard to case as "BRACKENFOLD.EXE" or one
/// of its short forms "BRACKE~1.EXE" to "BRACKE~4.EXE"), and each ends at a double quote; a last
/// argument with no double quote after it is not taken. Without the program's name nothing is.
void CollectFilesFromCommandLineText(std::string_view commandLine, std::vector<std::string>& files);

} // namespace bf
