// SPDX-License-Identifier: MIT
// Tag lists far longer than anyone keeps: they must cost memory in proportion to their size and
// still give the same answers as short ones.
#include "engine/CHtmlFormatter.h"
#include "tests/engine/FormatCheck.h"
#include "tests/engine/ReferenceFormatter.h"
#include "tests/support/SupportTestHelpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace bf::test {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers keep shadow memory and hold freed blocks back: resident memory says little.
constexpr bool kMemoryMeasurable = false;
#else
constexpr bool kMemoryMeasurable = true;
#endif

/// `count` names "N0", "N1", ... one a line.
std::string NumberedNames(const char* stem, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += stem + std::to_string(i) + "\r\n";
    return text;
}

/// A line "Key:   123 kB" of /proc/self/status, in kB; -1 when missing.
long StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// 50,000 names of some 8 bytes each, 390 kB. Setting them up once took 450 MB, as the square of
// their number; now the lists, their lookup tables and what building them needs on the way stay
// below 64 bytes of memory for every byte of text (some 40 today).
TEST(LongTagListTest, SettingUpListsCostsMemoryInProportionToTheirSize)
{
    if (!kMemoryMeasurable)
        GTEST_SKIP() << "resident memory is not measurable under a sanitizer";
    const std::string block = NumberedNames("N", 50000);
    const long boundKb = static_cast<long>(64 * block.size() / 1024);
    EXPECT_EQ(InChildProcess([&]() -> std::string {
                  std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts from here
                  const long before = StatusKb("VmHWM");
                  CHtmlFormatter f;
                  f.SetTagLists({block, "", ""});
                  const long grownKb = StatusKb("VmHWM") - before;
                  if (grownKb > boundKb)
                      return "took " + std::to_string(grownKb) + " kB, bound " + std::to_string(boundKb) + " kB";
                  return "";
              }),
              "");
}

TEST(LongTagListTest, LongListsFindTheirNames)
{
    CHtmlFormatter f;
    f.SetTagLists(
        {NumberedNames("B", 200000) + "DIV\n", NumberedNames("F", 200000), "/P\n" + NumberedNames("A", 200000)});
    const std::string page = "<div><b199999>x</B199999><f0>y<f200000>z<p>w</p><A123456>v</div>";
    const std::string want = "<div>\n\t<b199999>\n\t\tx\n\t</b199999>\n\t<f0>y<f200000>z<p>w</p>\n\t<a123456>\n"
                             "\tv\n</div>\n";
    ExpectFormat(f, page, want, false, true, {0});
}

// Filler names beside the ones the pages use put the lists beyond the size whose names all get a
// lookup cell of their own; the answers must stay those of the plain lists.
TEST(LongTagListTest, LongListsAnswerAsTheReferenceModel)
{
    const std::string filler = NumberedNames("Z", 3000);
    const std::string pages[] = {
        "<html><body><div><p>a<br>b</p><table><tr><td>1</td><TD>2</td></tr></table></div></body></html>",
        "<DIV><pre>  keep <b>  this</pre>\r\n<Z17>q</z2999><z3000>r</Z3000></div>",
        "<!-- c --><title>t</title><script>if (a<b) x();</script><xmp><div></xmp>",
    };
    CHtmlFormatter f;
    f.SetTagLists({filler + "HTML\nBODY\nDIV\nTABLE\nTR\nZ17\n", "TD\nBR\n" + filler + "Z3000\n", "/TD\n!\n" + filler});
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        const auto want = ReferenceFormat(page, f, false, true);
        ASSERT_TRUE(want.has_value());
        ExpectFormat(f, page, want, false, true);
    }
}

} // namespace
} // namespace bf::test
