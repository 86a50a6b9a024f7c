// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace bf {

// The reasons the batch gives for a page it leaves as it is, each saying which file is at fault:
// the page, or its result `result`. Both look at the files as they are after the failure. Empty
// where the error's own text says it (the page's content, a change while it was cleaned).

/// An error's own text for a page left as it is: the engine's codes (the page changed or ends
/// inside a two-byte character) in words, else the system's text.
std::string ReasonOfError(int error);

/// Why `source` could not be cleaned into `result` (the errno of writing it): what stands in the
/// result's way, or whether the page could not be read or its result not written.
std::string WhyNotWritten(int error, const std::string& source, const std::string& result);

/// Why the result, written whole, did not take the place of `source` (the errno of
/// PutResultInPlace): the page's other names, its writability, its owner, or the result's fault.
std::string WhyNotReplaced(int error, const std::string& source, const std::string& result);

} // namespace bf
