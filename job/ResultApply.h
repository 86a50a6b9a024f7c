// SPDX-License-Identifier: MIT
#pragma once

#include "job/PageState.h"
#include "support/PosixIo.h"

#include <optional>
#include <string>

namespace bf {

/// Puts the complete result file `result` in the place of `source` with one atomic rename, so
/// that at every moment `source` holds either its old or its new content. The result first takes
/// what the source's owner set on it: its owner and group, its mode, its access control list and
/// its other extended attributes. False, with errno set and both files as they were, when the
/// result is missing or either is not a regular file, or the rename fails; and where the source
/// cannot be replaced with all it has:
/// - EMLINK: the source has other names (hard links), which would keep the old text;
/// - EACCES (or EROFS): this user could not open the source for writing, as tools that write in
///   place would find;
/// - EPERM: the result cannot be given the source's owner or group (only the superuser may give a
///   file away), or its mode;
/// - ESTALE: the source changed since its result was made from it, and the newer content would be
///   lost. `readState` is the source's state taken before it was read for this result; a source no
///   longer in that state has changed. Without one (a result of unknown making, left from before),
///   a source changed after the result was last written has.
///
/// With `replacedPage`, a replaced source's last descriptor is handed over there: the old page's
/// blocks are freed when the caller closes it, which may wait for the disk. An open `written` is
/// the result's own descriptor, as WriteResultFile left it: used, and closed, in place of opening
/// the result again.
bool PutResultInPlace(const std::string& source, const std::string& result, const std::optional<PageState>& readState,
                      detail::UniqueFd* replacedPage = nullptr, detail::UniqueFd* written = nullptr);

} // namespace bf
