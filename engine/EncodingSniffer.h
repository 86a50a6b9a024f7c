// SPDX-License-Identifier: MIT
#pragma once

#include "engine/PageEncoding.h"

#include <cstddef>
#include <string_view>

namespace bf {

/// A page's first bytes are examined as pieces of at most this many bytes, each ending after an LF...
inline constexpr std::size_t kSniffPieceBytes = 1022;
/// ...and at most this many pieces.
inline constexpr std::size_t kSniffMaxPieces = 100;
/// So no more than this many bytes from the start of a page are ever looked at.
inline constexpr std::size_t kSniffPrefixBytes = kSniffPieceBytes * kSniffMaxPieces;

/// What the start of a page says about how to read it and how to write its result.
struct SniffResult
{
    /// Write line breaks as CR LF (an examined piece holds CR LF), else LF.
    bool crlf = false;
    /// The deciding "CHARSET" piece names SHIFT (and the page has no UTF-8 byte-order mark).
    bool shiftJis = false;
    /// The page begins with the UTF-8 byte-order mark EF BB BF.
    bool bom = false;
    PageEncoding encoding = PageEncoding::TwoByte;
};

/// Sniffs a page from its first bytes. `prefix` is either the whole page (`wholePage` true) or
/// at least its first kSniffPrefixBytes bytes.
SniffResult SniffPrefix(std::string_view prefix, bool wholePage);

} // namespace bf
