// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CHtmlFormatter.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace bf::test {

/// The lists of the documented examples: block HTML, HEAD, BODY, TABLE, TR, DIV; line break before
/// TD, BR; line break after BR, /TD, TITLE, /TITLE.
CHtmlFormatter ExampleFormatter();

/// The engine's result for `source` fed in pieces of `chunk` bytes (0: at once), with the scanner
/// of `lanes`; empty on failure.
std::optional<std::string> EngineFormat(const CHtmlFormatter& formatter, std::string_view source, bool upper,
                                        bool indent, std::size_t chunk = 0, ScanLanes lanes = ScanLanes::Best);

/// The same under every option, the render-safe mode among them.
std::optional<std::string> EngineFormat(const CHtmlFormatter& formatter, std::string_view source,
                                        const CleanOptions& options, std::size_t chunk = 0,
                                        ScanLanes lanes = ScanLanes::Best);

/// Where `got` first differs from `want`, with a little escaped context; empty when they are equal.
/// Keeps failure messages readable for results of megabytes.
std::string Mismatch(const std::optional<std::string>& got, const std::optional<std::string>& want);

/// The feeding sizes that cut characters and line ends at every kind of place.
inline constexpr std::initializer_list<std::size_t> kAllChunks = {0, 1, 2, 3, 7};

/// Expects `want` (empty: failure) from the engine in every chunk size given and from the
/// reference model.
void ExpectFormat(const CHtmlFormatter& formatter, std::string_view source, const std::optional<std::string>& want,
                  bool upper, bool indent, std::initializer_list<std::size_t> chunks = kAllChunks);

/// `s` written `n` times in a row.
std::string Repeat(std::string_view s, std::size_t n);

/// `text` with every LF turned into CR LF.
std::string ToCrLf(std::string_view text);

} // namespace bf::test
