// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace bf {

/// Every result file is named this prefix followed by its source's file name, beside it.
inline constexpr std::string_view kResultPrefix = "~clean_";

/// The file name of the result of a page named `name`: "~clean_" + the name.
std::string ResultNameOf(std::string_view name);

/// The result file of `source`: "~clean_" + its name in its folder ("/a.htm" gives "/~clean_a.htm");
/// empty when the path has no folder (a bare name) or no file-name part.
std::string ResultPathOf(std::string_view source);

/// The folder of the file `path` as the system takes it, its bytes as they are: "." for a bare
/// name, "/" for a file in the root.
std::string FolderToOpen(const std::string& path);

/// True for a file name that is itself a result ("~clean_..."), which is never listed as a source.
bool IsResultFileName(std::string_view name);

/// True when what stands under a result's name, `there` (as lstat or fstat gives it), may be
/// taken as a result of the page `source`: a regular file (no folder, link, pipe or device), and
/// not another name (hard link) of the page itself, which a result written or moved over it would
/// destroy. The page is looked up through links, as it is cleaned.
bool IsResultFileOf(const struct stat& there, const std::string& source);

/// IsResultFileOf for a page whose status `page` is already at hand.
bool IsResultFileOf(const struct stat& there, const struct stat& page);

/// A byte count for the size columns: commas between groups of three digits ("12,345,678"),
/// and an empty text from 1,000,000,000 up.
std::string FormatSizeText(std::int64_t n);

} // namespace bf
