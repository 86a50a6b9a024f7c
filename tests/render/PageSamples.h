// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace bf::test {

/// A page made for the browser check, and what it is.
struct SamplePage
{
    std::string name;
    std::string bytes;
};

/// `count` pages built from `seed`: pieces where the default rules change what a browser shows
/// (inline tags and the blanks between them, attributes with blanks and ">", text areas,
/// comments, scripts, tables, SVG with CDATA, preformatted text, Japanese text), mixed, in
/// UTF-8, Shift_JIS and EUC-JP in turn, with LF or CR LF line ends.
std::vector<SamplePage> GeneratedPages(unsigned seed, int count);

} // namespace bf::test
