// SPDX-License-Identifier: MIT
#include "support/LineEnds.h"

#include <gtest/gtest.h>

#include <string>

namespace bf {
namespace {

// Runs ToCrLf over a table of texts: a lone LF gains a CR, an existing CR LF stays, and a CR
// without an LF right behind it is dropped.
TEST(LineEndsTest, ToCrLfWritesEveryLineEndAsCrLf)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string want;
    };
    // The lengths 4 and 5 are given because a plain literal would end at its leading NUL.
    const Case cases[] = {
        {"empty", "", ""},
        {"lone LF", "x\ny", "x\r\ny"},
        {"CR LF stays", "a\r\nb", "a\r\nb"},
        {"lone CR is dropped", "a\rb", "ab"},
        {"CR CR LF", "a\r\r\n", "a\r\n"},
        {"only line ends", "\n\n", "\r\n\r\n"},
        {"trailing LF", "line\n", "line\r\n"},
        {"other bytes untouched", std::string("\0\xff\x81\n", 4), std::string("\0\xff\x81\r\n", 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToCrLf(c.text), c.want);
    }
}

} // namespace
} // namespace bf
