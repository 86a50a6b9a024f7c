// SPDX-License-Identifier: MIT
#pragma once

#include "job/PageState.h"

#include <optional>
#include <string>

namespace bf {

/// Puts the complete result file `result` in the place of `source` with one atomic rename, so
/// that at every moment `source` holds either its old or its new content. The result first
/// takes the source's permission bits (and, where allowed, its owner). False, with errno set and
/// both files as they were, when the result is missing or either is not a regular file, or the
/// rename fails. A source that changed since its result was made from it is not replaced either
/// (errno ESTALE): the newer content would be lost. `readState` is the source's state taken before
/// it was read for this result; a source no longer in that state has changed. Without one (a result
/// of unknown making, left from before), a source changed after the result was last written has.
bool PutResultInPlace(const std::string& source, const std::string& result, const std::optional<PageState>& readState);

} // namespace bf
