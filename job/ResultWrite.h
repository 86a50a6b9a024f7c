// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CHtmlFormatter.h"

#include <cstdint>
#include <string>

namespace bf {

/// The file a result is written into, where a file system cannot hold a nameless one, before it
/// takes its name: the result's path followed by ".part". Not an HTML name, so a folder walk never
/// lists one.
std::string PartialResultPathOf(const std::string& result);

/// Cleans `source` into `result` so that a file under the result's name is always a complete
/// result, even when the process is killed half-way: the result is written into a file with no
/// name yet, which is linked under the result's name once it is whole (or, where the file system
/// has no such files, written under PartialResultPathOf and renamed). A folder, link or other
/// non-regular file under the result's name, or a second name of the source, is left alone and
/// the file is not cleaned. On failure no partial file and no older result is left, and errno says
/// why. The sizes are those the engine reports.
bool WriteResultFile(const CHtmlFormatter& formatter, const std::string& source, const std::string& result,
                     bool upperCaseTags, bool indent, std::int64_t* sourceSize, std::int64_t* resultSize);

} // namespace bf
