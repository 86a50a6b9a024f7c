// SPDX-License-Identifier: MIT
#pragma once

#include "engine/TagListTexts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bf {

/// The largest tag-list file read: a million names of 15 bytes. The shipped lists hold a few
/// hundred bytes, and HTML has some hundred tag names, so no list anyone keeps comes near it;
/// it only keeps a runaway file from filling the memory (each byte of a list costs some tens of
/// bytes of lookup tables).
inline constexpr std::uint64_t kMaxTagListFileBytes = std::uint64_t{16} << 20;

/// "BlockTags_<level>.txt", "FCrTags_<level>.txt" and "BCrTags_<level>.txt", in that order.
std::string BlockTagsFileName(int level);
std::string FCrTagsFileName(int level);
std::string BCrTagsFileName(int level);

/// Reads the tag-list file at `path` as a list of the settings folder is read (see LoadTagLists):
/// its text, or nullopt when it cannot be read (missing, unreadable, not a regular file or larger
/// than kMaxTagListFileBytes).
std::optional<std::string> ReadTagListFile(std::string_view path);

/// The text of the tag-list file `name` of the settings folder, or its shipped copy when the
/// folder has none (SettingsFileToRead), as LoadTagLists reads each; empty when neither can be read.
std::string LoadTagListFile(const std::string& name);

/// Reads the three files of `level` from the settings folder, each missing one from the shipped
/// copy (SettingsFileToRead): the text cut at its first NUL byte, each line end (CR LF, LF or a
/// lone CR) made CR LF. A file missing from both, unreadable, not a regular file or larger than
/// kMaxTagListFileBytes gives an empty text.
TagListTexts LoadTagLists(int level);

/// Writes the three texts to the files of `level` in the settings folder, creating the folder
/// when it is missing, each with every CR dropped and every LF written as CR LF (an empty text
/// gives an empty file). Each file is replaced in one step, so a crash never leaves a part of a
/// list. A file that cannot be written keeps what it held and the others are still written;
/// true when all three were written.
bool SaveTagLists(int level, const TagListTexts& texts);

} // namespace bf
