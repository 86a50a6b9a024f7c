// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace bf {

/// The most pages a folder search lists; a folder with more is cut off there, and no count of
/// checked files has more digits than this.
inline constexpr int kMaxListedPages = 5000;

/// ".html" or ".htm", without regard to case: the extension of a page the program cleans.
bool IsHtmlExtension(std::string_view extension);

/// True for the file name of a page a folder search lists: an HTML extension, and not itself a
/// result file ("~clean_...").
bool IsListedPageName(std::string_view name);

} // namespace bf
