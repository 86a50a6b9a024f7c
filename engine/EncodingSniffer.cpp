// SPDX-License-Identifier: MIT
#include "engine/EncodingSniffer.h"

#include "support/CodePage.h"

#include <algorithm>
#include <string>

namespace bf {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool Holds(std::string_view text, std::string_view word)
{
    // string_view::find compares bytes, so a NUL inside the piece is an ordinary byte.
    return text.find(word) != std::string_view::npos;
}

/// Holds(AsciiUpper(text), word) for a word in capitals that starts with a letter, without the
/// copy: most pieces hold no "CHARSET", and a page's first hundred lines would each be copied.
/// Only where the word's first letter stands, in either case, is the rest compared: those places
/// are found a block of bytes at a time, where comparing at every byte costs a small page more
/// than the rest of its sniffing.
bool HoldsCaseless(std::string_view text, std::string_view word)
{
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    const auto rest = word.substr(1);
    for (const char first : {word[0], static_cast<char>(word[0] - 'A' + 'a')}) {
        for (std::size_t at = text.find(first); at != std::string_view::npos && at + word.size() <= text.size();
             at = text.find(first, at + 1)) {
            std::size_t n = 0;
            while (n < rest.size() && upper(text[at + 1 + n]) == rest[n])
                ++n;
            if (n == rest.size())
                return true;
        }
    }
    return false;
}

/// The examined bytes are well-formed UTF-8 with at least one multi-byte sequence. A sequence
/// cut off by the end of the examined bytes counts when the page goes on after them.
bool LooksLikeUtf8(std::string_view bytes, bool pageGoesOn)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto* end = p + bytes.size();
    bool multibyte = false;
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const std::size_t n = detail::Utf8SequenceLength(p, end);
        if (n == 1)
            return false;
        if (n == 0)
            return pageGoesOn;
        multibyte = true;
        p += n;
    }
    return multibyte;
}

} // namespace

SniffResult SniffPrefix(std::string_view prefix, bool wholePage)
{
    SniffResult result;
    result.bom = prefix.starts_with(kUtf8Bom);

    std::size_t pos = 0;
    std::string_view deciding;
    bool decided = false;
    for (std::size_t piece = 0; piece < kSniffMaxPieces && pos < prefix.size(); ++piece) {
        const std::size_t limit = std::min(kSniffPieceBytes, prefix.size() - pos);
        const std::size_t lf = prefix.substr(pos, limit).find('\n');
        const std::string_view bytes = prefix.substr(pos, lf == std::string_view::npos ? limit : lf + 1);
        pos += bytes.size();
        if (!result.crlf && Holds(bytes, "\r\n"))
            result.crlf = true;
        if (HoldsCaseless(bytes, "CHARSET")) {
            deciding = bytes;
            decided = true;
            break;
        }
    }

    if (result.bom) {
        result.encoding = PageEncoding::Utf8;
    } else if (decided) {
        if (HoldsCaseless(deciding, "SHIFT")) {
            result.shiftJis = true;
            result.encoding = PageEncoding::ShiftJis;
        } else if (HoldsCaseless(deciding, "UTF-8") || HoldsCaseless(deciding, "UTF8")) {
            result.encoding = PageEncoding::Utf8;
        }
    } else if (LooksLikeUtf8(prefix.substr(0, pos), pos < prefix.size() || !wholePage)) {
        result.encoding = PageEncoding::Utf8;
    }
    return result;
}

} // namespace bf
