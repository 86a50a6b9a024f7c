// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CHtmlFormatter.h"
#include "engine/CleanOptions.h"
#include "support/PosixIo.h"

#include <cstdint>
#include <string>

namespace bf {

/// Cleans `source` into `result` so that a file under the result's name is always a complete
/// result, even when the process is killed half-way: the result is written into a file with no
/// name yet, which is linked under the result's name once it is whole. Where the file system has
/// no such files, it is written into a new file of its own, "~clean_NAME.XXXXXX.part" with six
/// random letters, created exclusively, and renamed; a run killed then leaves that file behind,
/// which no later run lists, follows or reuses. A folder, link or other non-regular file under the
/// result's name, or a second name of the source, is left alone and the file is not cleaned. On
/// failure no partial file and no older result is left, and errno says why. The sizes are those
/// the engine reports. With `unchanged`, a result equal to its source byte for byte is dropped
/// before it gets a name: true is returned, `*unchanged` set, and no result, older or new, is
/// left. With `written`, a result written into a nameless file keeps that file open there, for the
/// caller to close (and to count a failed close as a result not written); a result written through
/// a partial file leaves it not open.
bool WriteResultFile(const CHtmlFormatter& formatter, const std::string& source, const std::string& result,
                     const CleanOptions& options, std::int64_t* sourceSize, std::int64_t* resultSize,
                     bool* unchanged = nullptr, detail::UniqueFd* written = nullptr);

} // namespace bf
