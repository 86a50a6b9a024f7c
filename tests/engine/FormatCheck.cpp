// SPDX-License-Identifier: MIT
#include "tests/engine/FormatCheck.h"

#include "tests/engine/ReferenceFormatter.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace bf::test {
namespace {

// Runs a page through the engine and the reference model and turns any difference from the
// expected result into a readable message. `ExpectFormat` leads: it formats in pieces of each
// given size, then with each scanner the processor has, then with the model. An empty optional
// stands for a failed run throughout, and an empty text from `Mismatch` for agreement. The small
// text builders at the end make pages for the tests.
std::string Escaped(std::string_view s)
{
    std::string out;
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (b < 0x20 || b >= 0x7F || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string Around(const std::string& s, std::size_t at)
{
    // Guards the unsigned subtraction near the start. For `at` 100 the excerpt covers bytes 76 to
    // 139; `at` may equal the size, which `substr` accepts.
    const std::size_t from = at > 24 ? at - 24 : 0;
    return "\"" + Escaped(std::string_view(s).substr(from, 64)) + "\"";
}

} // namespace

CHtmlFormatter ExampleFormatter()
{
    CHtmlFormatter f;
    f.SetTagLists(
        {"HTML\r\nHEAD\r\nBODY\r\nTABLE\r\nTR\r\nDIV\r\n", "TD\r\nBR\r\n", "BR\r\n/TD\r\nTITLE\r\n/TITLE\r\n"});
    return f;
}

std::optional<std::string> EngineFormat(const CHtmlFormatter& formatter, std::string_view source, bool upper,
                                        bool indent, std::size_t chunk, ScanLanes lanes)
{
    return EngineFormat(formatter, source, CleanOptions::FromFlags(upper, indent), chunk, lanes);
}

std::optional<std::string> EngineFormat(const CHtmlFormatter& formatter, std::string_view source,
                                        const CleanOptions& options, std::size_t chunk, ScanLanes lanes)
{
    std::string result;
    // Drops whatever was written before the failure, so a failed run differs from one that gives
    // an empty page.
    if (!formatter.FormatBytes(source, result, options, chunk, lanes))
        return std::nullopt;
    return result;
}

std::string Mismatch(const std::optional<std::string>& got, const std::optional<std::string>& want)
{
    // Two failed runs are equal too, so past this line at most one side lacks a value.
    if (got == want)
        return {};
    if (!got || !want)
        return std::string(got ? "succeeded" : "failed") + ", expected " + (want ? "success" : "failure");
    std::size_t at = 0;
    // Stops at the shorter end if one text begins the other: "ab" against "abc" differs at 2.
    while (at < got->size() && at < want->size() && (*got)[at] == (*want)[at])
        ++at;
    return "sizes " + std::to_string(got->size()) + " vs " + std::to_string(want->size()) + ", first difference at " +
           std::to_string(at) + ":\n  got  " + Around(*got, at) + "\n  want " + Around(*want, at);
}

void ExpectFormat(const CHtmlFormatter& formatter, std::string_view source, const std::optional<std::string>& want,
                  bool upper, bool indent, std::initializer_list<std::size_t> chunks)
{
    for (const std::size_t chunk : chunks) {
        const std::string why = Mismatch(EngineFormat(formatter, source, upper, indent, chunk), want);
        EXPECT_TRUE(why.empty()) << "engine, chunk " << chunk << ": " << why;
    }
    // Every scanner the processor can run, not only the widest.
    for (const ScanLanes lanes : {ScanLanes::Scalar, ScanLanes::Sse2, ScanLanes::Avx2}) {
        // Code for a set the processor lacks would crash the test program.
        if (!LanesAvailable(lanes))
            continue;
        const std::string why = Mismatch(EngineFormat(formatter, source, upper, indent, 0, lanes), want);
        EXPECT_TRUE(why.empty()) << "engine, scanner " << static_cast<int>(lanes) << ": " << why;
    }
    // If engine and model both miss `want` in the same way, the expectation itself is the likelier
    // error.
    const std::string why = Mismatch(ReferenceFormat(source, formatter, upper, indent), want);
    EXPECT_TRUE(why.empty()) << "reference model: " << why;
}

std::string Repeat(std::string_view s, std::size_t n)
{
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// Expects text with bare LF ends: a CR LF already there would become CR CR LF.
std::string ToCrLf(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace bf::test
