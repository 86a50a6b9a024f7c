// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bf {

/// How the engine cuts a page's bytes into characters.
enum class PageEncoding : std::uint8_t
{
    /// Every byte from 0x80 up begins a two-byte character (EUC-JP, undeclared pages).
    TwoByte,
    /// As TwoByte, but single bytes 0xA1 to 0xDF are characters of their own (half-width katakana).
    ShiftJis,
    /// A valid UTF-8 lead byte with its continuation bytes is one character; any other byte
    /// from 0x80 up stands alone.
    Utf8,
};

/// Length of the character that starts at `p` (p < end), or 0 when its bytes run past `end`
/// and more input may complete it. Never 0 for a byte below 0x80.
inline std::size_t CharLengthAt(const std::uint8_t* p, const std::uint8_t* end, PageEncoding enc);

/// Length of the character at `p` when nothing follows `end`: a UTF-8 sequence cut off there
/// leaves its lead byte standing alone; for the two-byte rules 0 means the trail byte is missing.
std::size_t CharLengthAtEnd(const std::uint8_t* p, const std::uint8_t* end, PageEncoding enc);

/// An ASCII letter, of either case.
constexpr bool IsAsciiLetter(std::uint8_t b)
{
    return static_cast<std::uint8_t>((b | 0x20) - 'a') < 26;
}

/// Turns the single-byte letters of `text` (read as characters of `enc`) to capitals or small
/// letters; bytes of multi-byte characters never change.
void RecaseTagName(std::string& text, bool upper, PageEncoding enc);
/// The same over the `size` bytes at `p`.
void RecaseTagName(std::uint8_t* p, std::size_t size, bool upper, PageEncoding enc);

/// `text` with its single-byte letters in capitals: two texts are equal without regard to case
/// exactly when their folded forms are equal byte for byte.
std::string FoldTagName(std::string_view text, PageEncoding enc);

/// Equal without regard to case: single-byte letters match their other case, multi-byte
/// characters match whole, and both texts end together.
bool TagNamesEqual(std::string_view a, std::string_view b, PageEncoding enc);

namespace detail {

/// Length of the well-formed UTF-8 sequence at `p` (lead byte 0x80 or above), 1 when the byte
/// cannot begin one or the sequence breaks off, 0 when `end` cuts the sequence short.
inline std::size_t Utf8SequenceLength(const std::uint8_t* p, const std::uint8_t* end)
{
    const std::uint8_t lead = *p;
    std::size_t length;
    std::uint8_t low = 0x80, high = 0xBF; // the valid range of the second byte
    if (lead < 0xC2 || lead > 0xF4)
        return 1;
    if (lead <= 0xDF) {
        length = 2;
    } else if (lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    }
    const std::size_t avail = static_cast<std::size_t>(end - p);
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= avail)
            return 0;
        const std::uint8_t b = p[i];
        if (i == 1 ? (b < low || b > high) : (b & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

} // namespace detail

inline std::size_t CharLengthAt(const std::uint8_t* p, const std::uint8_t* end, PageEncoding enc)
{
    const std::uint8_t b = *p;
    if (b < 0x80)
        return 1;
    switch (enc) {
    case PageEncoding::ShiftJis:
        if (b >= 0xA1 && b <= 0xDF)
            return 1;
        [[fallthrough]];
    case PageEncoding::TwoByte:
        return end - p >= 2 ? 2 : 0;
    case PageEncoding::Utf8:
        return detail::Utf8SequenceLength(p, end);
    }
    return 1;
}

} // namespace bf
