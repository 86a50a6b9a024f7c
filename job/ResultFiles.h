// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bf {

/// Every result file is named this prefix followed by its source's file name, beside it.
inline constexpr std::string_view kResultPrefix = "~clean_";

/// The result file of `source`: "~clean_" + its name in its folder ("/a.htm" gives "/~clean_a.htm");
/// empty when the path has no folder (a bare name) or no file-name part.
std::string ResultPathOf(std::string_view source);

/// True for a file name that is itself a result ("~clean_..."), which is never listed as a source.
bool IsResultFileName(std::string_view name);

/// A byte count for the size columns: commas between groups of three digits ("12,345,678"),
/// and an empty text from 1,000,000,000 up.
std::string FormatSizeText(std::int64_t n);

} // namespace bf
