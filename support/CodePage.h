// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bf {

/// The narrow encodings that paths and settings texts can be held in.
enum class CodePage
{
    /// UTF-8, the system code page on Linux; the path separator is '/'.
    Utf8,
    /// Japanese Shift_JIS (code page 932): lead bytes 0x81-0x9F and 0xE0-0xFC, any trail byte.
    /// Its path separator is '\', which can also be the trail byte of a character (0x5C).
    ShiftJis,
};

/// The code page path and text scans use: UTF-8 unless a ScopedCodePage overrides it.
CodePage CurrentCodePage();

/// Makes `page` the current code page of the process while alive, then restores the previous one.
/// Meant for tests; do not switch while other threads scan paths.
class ScopedCodePage
{
public:
    explicit ScopedCodePage(CodePage page);
    ~ScopedCodePage();
    ScopedCodePage(const ScopedCodePage&) = delete;
    ScopedCodePage& operator=(const ScopedCodePage&) = delete;

private:
    CodePage m_previous;
};

/// The path separator of the current code page: '/' for UTF-8, '\' for Shift_JIS.
char PathSeparator();

/// True if `byte` starts a multibyte character in the current code page.
bool IsLeadByte(unsigned char byte);

/// Length in bytes of the character that starts at `pos` of `text` (1 for a single-byte one,
/// 0 at or past the end). Never reaches past the end of `text`. In UTF-8 only real continuation
/// bytes belong to a character, so an ASCII byte after a broken sequence stays a character of its own.
std::size_t CharLength(std::string_view text, std::size_t pos);

/// Position of the last occurrence of the single-byte character `c` in `text`, walking whole
/// characters so that a trail byte is never taken for `c`; npos if there is none.
std::size_t FindLastChar(std::string_view text, char c);

/// True for the ASCII white-space bytes: space, tab, LF, vertical tab, form feed, CR.
bool IsWhiteSpace(unsigned char byte);

/// Removes white space at the end, then at the start of `text`. Bytes inside a multibyte
/// character are never white space, so a character is never cut. Never fails.
void TrimWhiteSpace(std::string& text);

/// The part of `text` that TrimWhiteSpace would leave.
std::string_view TrimmedWhiteSpace(std::string_view text);

/// `text` with the letters a to z in capitals; every other byte as it is.
std::string AsciiUpper(std::string_view text);

} // namespace bf
