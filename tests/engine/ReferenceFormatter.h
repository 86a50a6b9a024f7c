// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CHtmlFormatter.h"

#include <optional>
#include <string>
#include <string_view>

namespace bf::test {

/// A deliberately plain model of the reformatter: the rules applied one character at a time to
/// a page held whole in memory, with every list lookup done by `CTagList::Contains`. It shares
/// nothing with the engine's pass but the sniffing and the lists, so the two can be compared on
/// any input. Empty when the page ends inside a two-byte character.
std::optional<std::string> ReferenceFormat(std::string_view source, const CHtmlFormatter& lists, bool upperCaseTags,
                                           bool indent);

/// The same under every option, the render-safe mode among them: only changes that a browser
/// does not show (the rules are stated at the model's class).
std::optional<std::string> ReferenceFormat(std::string_view source, const CHtmlFormatter& lists,
                                           const CleanOptions& options);

} // namespace bf::test
