// SPDX-License-Identifier: MIT
#include "support/CodePage.h"

#include <atomic>

namespace bf {

namespace {

// The code page is a property of the process, like the system code page it stands for.
std::atomic<CodePage> g_codePage{CodePage::Utf8};

bool IsUtf8Continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Bytes a UTF-8 character starting with `lead` claims, 1 for ASCII and for bytes that cannot
// start a sequence (stray continuation bytes, 0xF8-0xFF).
std::size_t Utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    return 1;
}

} // namespace

CodePage CurrentCodePage()
{
    return g_codePage.load(std::memory_order_relaxed);
}

ScopedCodePage::ScopedCodePage(CodePage page) : m_previous(g_codePage.exchange(page)) {}

ScopedCodePage::~ScopedCodePage()
{
    g_codePage.store(m_previous);
}

char PathSeparator()
{
    // Shift_JIS paths come from Windows, where the separator is the backslash; that is the one
    // case where a trail byte can look like a separator, so the scans below must skip it.
    return CurrentCodePage() == CodePage::ShiftJis ? '\\' : '/';
}

bool IsLeadByte(unsigned char byte)
{
    if (CurrentCodePage() == CodePage::ShiftJis)
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    return Utf8SequenceLength(byte) > 1;
}

std::size_t CharLength(std::string_view text, std::size_t pos)
{
    if (pos >= text.size())
        return 0;
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (!IsLeadByte(lead))
        return 1;
    const std::size_t left = text.size() - pos;
    if (CurrentCodePage() == CodePage::ShiftJis)
        return left >= 2 ? 2 : 1;
    // A broken UTF-8 sequence ends at the first byte that is not a continuation byte, so that a
    // separator, quote or dot after it is still seen.
    const std::size_t want = Utf8SequenceLength(lead);
    std::size_t len = 1;
    while (len < want && len < left && IsUtf8Continuation(static_cast<unsigned char>(text[pos + len])))
        ++len;
    return len;
}

std::size_t FindLastChar(std::string_view text, char c)
{
    std::size_t found = std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t len = CharLength(text, pos);
        if (len == 1 && text[pos] == c)
            found = pos;
        pos += len;
    }
    return found;
}

bool IsWhiteSpace(unsigned char byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

std::string_view TrimmedWhiteSpace(std::string_view text)
{
    // Walk forward by characters: the white space at the end starts after the last character
    // that is not white space, and a trail byte is never mistaken for one.
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t len = CharLength(text, pos);
        if (!IsWhiteSpace(static_cast<unsigned char>(text[pos])))
            end = pos + len;
        pos += len;
    }
    text = text.substr(0, end);

    // A white-space byte is never a lead byte, so stepping over them one by one stays on
    // character boundaries.
    std::size_t start = 0;
    while (start < text.size() && IsWhiteSpace(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

void TrimWhiteSpace(std::string& text)
{
    const std::string_view trimmed = TrimmedWhiteSpace(text);
    const std::size_t start = static_cast<std::size_t>(trimmed.data() - text.data());
    text.erase(start + trimmed.size());
    text.erase(0, start);
}

std::string AsciiUpper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

} // namespace bf
