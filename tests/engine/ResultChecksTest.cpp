// SPDX-License-Identifier: MIT
#include "fuzz/ResultChecks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

namespace bf::fuzz {
namespace {

using namespace std::string_view_literals;

// The fuzz targets' checks pass over runs that stand alike eight bytes at a time; the cases put
// blanks, case and the difference itself on both sides of such a run's edge.
TEST(ResultChecksTest, SameSkeletonIgnoresBlanksAndLetterCaseOnly)
{
    struct Case
    {
        const char* name;
        // The views carry their own length. In the NUL row the sv suffix keeps all 13 bytes of the
        // first string; a plain literal would stop at the NUL with ten, and the row would still
        // expect false but for the length alone.
        std::string_view a, b;
        bool same;
    } cases[] = {
        {"both empty", "", "", true},
        {"blanks only against nothing", " \t\r\n", "", true},
        {"line break and tabs before a tag, case", "<P>", "\r\n\t\t<p>", true},
        {"long equal run", "0123456789abcdefghij", "0123456789abcdefghij", true},
        {"difference in the eighth byte", "01234567", "0123456X", false},
        {"difference after the first eight", "0123456789", "01234567X9", false},
        {"difference in the last byte of a long run", "0123456789abcdefghij", "0123456789abcdefghiX", false},
        {"case differs past a long run", "0123456789abcdefghij", "0123456789ABCDEFGHIJ", true},
        {"blanks at the edge of a run", "01234567\n\n\t89abcdefgh", "0123456789abcdefgh", true},
        {"blanks shift one side by one", " 0123456789abcdefghij", "0123456789abcdefghiJ", true},
        {"one side longer by a byte", "0123456789abcdefgh", "0123456789abcdefghi", false},
        {"trailing blanks on one side", "0123456789abcdefgh \r\n", "0123456789abcdefgh", true},
        {"a byte moved across a blank", "01234567 89abcdefgh<", "01234567<89abcdefgh", false},
        {"a byte dropped inside a long run", "0123456789abcdefghij", "012345679abcdefghij", false},
        {"only ASCII letters fold", "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8", "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8",
         false},
        {"a NUL is a byte like any other", "0123456789\0ab"sv, "0123456789ab"sv, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A leading blank puts equal bytes at offset 1 on one side and 0 on the other, so runs of
        // eight no longer line up. Order counts too: with the blank dropped, "01234567
        // 89abcdefgh<" has the same bytes as "01234567<89abcdefgh", but the "<" comes last instead
        // of ninth.
        EXPECT_EQ(SameSkeleton(c.a, c.b), c.same);
        // Most uneven rows put the blanks or the extra byte on one side, so the swapped call
        // covers the other argument.
        EXPECT_EQ(SameSkeleton(c.b, c.a), c.same);
    }
}

TEST(ResultChecksTest, LongestTabRunCountsTheLongestRunAnywhere)
{
    struct Case
    {
        std::string_view s;
        std::size_t longest;
    } cases[] = {
        {"", 0},       {"abc", 0},          {"\t", 1},        {"a\t\tb\tc", 2},
        {"\t\t\t", 3}, {"x\ty\t\t\t\t", 4}, {"\t\t\tx\t", 3}, {"\n\t \t\t", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.s));
        // A longer run found first must survive a later short one: three tabs, "x" and one tab
        // give 3. A space ends a run, so "\n\t \t\t" gives 2, not 3, and a run that reaches the
        // end of the string still counts, as the 4 in "x\ty\t\t\t\t" does.
        EXPECT_EQ(LongestTabRun(c.s), c.longest);
    }
}

} // namespace
} // namespace bf::fuzz
