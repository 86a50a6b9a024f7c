// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace bf {

/// Puts the complete result file `result` in the place of `source` with one atomic rename, so
/// that at every moment `source` holds either its old or its new content. The result first
/// takes the source's permission bits (and, where allowed, its owner). False, with errno set and
/// both files as they were, when the result is missing or either is not a regular file, or the
/// rename fails. A source changed after its result was written is not replaced either (errno
/// ESTALE): the result was made from older content, and the newer would be lost.
bool PutResultInPlace(const std::string& source, const std::string& result);

} // namespace bf
