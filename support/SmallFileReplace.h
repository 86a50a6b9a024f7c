// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bf {

// Rewriting a small settings file so that it is never lost: the new content goes into a temporary
// copy, "~" + the file's name in the same folder, which then takes the file's place in one atomic
// rename. Readers see the old file or the new one, never a part of either.

/// Replaces the file at `path` (normalised first; created if missing) by `text` with CR LF line
/// ends. A left-over temporary copy is thrown away first. False when the temporary copy cannot be
/// made, written, flushed to disk or renamed; the file at `path` is then exactly as it was and no
/// temporary copy made by this call is left behind.
bool ReplaceFileText(std::string_view path, std::string_view text);

/// ReplaceFileText with `lines`, each given without its line end and written with CR LF.
bool ReplaceFileLines(std::string_view path, const std::vector<std::string>& lines);

} // namespace bf
