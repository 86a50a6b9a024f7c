// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace bf {

/// A copy of `text` in which every CR is dropped and every LF is written as CR LF, so CR LF and
/// a lone LF both become CR LF and a lone CR disappears. Empty if memory runs out.
std::string ToCrLf(std::string_view text);

namespace detail {

/// Appends `text` to `out` converted as ToCrLf does. May throw std::bad_alloc, for callers that
/// must tell a failed conversion from an empty text.
void AppendCrLf(std::string& out, std::string_view text);

} // namespace detail

} // namespace bf
