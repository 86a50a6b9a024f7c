// SPDX-License-Identifier: MIT
#include "engine/CHtmlFormatter.h"
#include "tests/engine/FormatCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace bf::test {
namespace {

// Large inputs are fed whole and in small pieces; every byte of them crosses many boundaries.
constexpr std::initializer_list<std::size_t> kChunks = {0, 3};

TEST(PathologicalInputTest, DeepNestingIndentsEveryLevel)
{
    constexpr std::size_t kDepth = 2000;
    std::string want;
    for (std::size_t i = 0; i < kDepth; ++i)
        want += std::string(i, '\t') + "<div>\n";
    want += std::string(kDepth, '\t') + "x\n";
    for (std::size_t i = kDepth; i-- > 0;)
        want += std::string(i, '\t') + "</div>\n";
    const std::string in = Repeat("<div>", kDepth) + "x" + Repeat("</div>", kDepth);
    ExpectFormat(ExampleFormatter(), in, want, false, true, kChunks);
    std::erase(want, '\t');
    ExpectFormat(ExampleFormatter(), in, want, false, false, kChunks);
}

TEST(PathologicalInputTest, DepthFarBelowZeroWritesNoTabs)
{
    constexpr std::size_t kStray = 100000;
    ExpectFormat(ExampleFormatter(), Repeat("</DIV>", kStray) + "<div>x", Repeat("</div>\n", kStray) + "<div>\nx",
                 false, true, kChunks);
}

TEST(PathologicalInputTest, LongRunsOfBlanks)
{
    const std::string blanks = Repeat(" \t", 32 * 1024);
    const std::string breaks = Repeat("\n \r\n", 16 * 1024);
    struct Case
    {
        const char* name;
        std::string in, want;
    } cases[] = {
        {"in text", "a" + blanks + "b", "a b"},
        {"at the start", blanks + breaks + "x", "x"},
        {"between lines", "a" + breaks + "b", "a\r\nb"},
        {"in a tag", "<a" + blanks + "href=x" + breaks + ">", "<a href=x >"},
        {"after < at the end", "x<" + blanks, "x<"},
        {"in a block", "<pre>" + blanks + "</pre>", "<pre>" + blanks + "</pre>\n"},
        {"in a comment", "<!--" + blanks + ">", "<!--" + std::string(blanks.size(), ' ') + ">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectFormat(ExampleFormatter(), c.in, c.want, false, true, kChunks);
    }
}

TEST(PathologicalInputTest, TagNameOfMegabytes)
{
    const std::string name(2 << 20, 'Q');
    const std::string small(name.size(), 'q');
    ExpectFormat(ExampleFormatter(), "<" + name + " a>x", "<" + small + " a>x", false, true, kChunks);
    // Still being collected when the page ends: written as it stood.
    ExpectFormat(ExampleFormatter(), "x<" + name, "x<" + name, false, true, kChunks);
}

TEST(PathologicalInputTest, ManyUnfinishedTags)
{
    const std::string in = Repeat("<<>< >", 20000);
    // The second "<" is the name of a tag "<<>".
    ExpectFormat(ExampleFormatter(), in, Repeat("<<><>", 20000), false, true, kChunks);
}

} // namespace
} // namespace bf::test
