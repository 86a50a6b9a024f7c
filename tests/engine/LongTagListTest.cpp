// SPDX-License-Identifier: MIT
// Tag lists far longer than anyone keeps: they must cost memory in proportion to their size and
// still give the same answers as short ones.
#include "engine/CHtmlFormatter.h"
#include "tests/engine/FormatCheck.h"
#include "tests/engine/ReferenceFormatter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
// below 64 bytes of memory for every byte of text.
TEST(LongTagListTest, SettingUpListsCostsMemoryInProportionToTheirSize)
{
    if (!kMemoryMeasurable)
        GTEST_SKIP() << "resident memory is not measurable under a sanitizer";
    const std::string block = NumberedNames("N", 50000);
    const long boundKb = static_cast<long>(64 * block.size() / 1024);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::close(report[0]);
        // A list that grows out of bounds ends in bad_alloc here, not in the machine's swap.
        const rlimit space{static_cast<rlim_t>(StatusKb("VmSize") + 1024 * 1024) * 1024,
                           static_cast<rlim_t>(StatusKb("VmSize") + 1024 * 1024) * 1024};
        ::setrlimit(RLIMIT_AS, &space);
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts from here
        const long before = StatusKb("VmHWM");
        long grown = -1;
        try {
            CHtmlFormatter f;
            f.SetTagLists(block, "", "");
            grown = StatusKb("VmHWM") - before;
        } catch (const std::bad_alloc&) {
        }
        const std::string figure = std::to_string(grown);
        (void)!::write(report[1], figure.data(), figure.size());
        ::_exit(0);
    }
    ::close(report[1]);
    char buffer[32] = {};
    const ssize_t n = ::read(report[0], buffer, sizeof buffer - 1);
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended badly";
    ASSERT_GT(n, 0);
    const long grownKb = std::stol(buffer);
    ASSERT_NE(grownKb, -1) << "setting up the lists ran out of memory";
    EXPECT_LE(grownKb, boundKb) << "for a list of " << block.size() / 1024 << " kB";
}

TEST(LongTagListTest, LongListsFindTheirNames)
{
    CHtmlFormatter f;
    f.SetTagLists(NumberedNames("B", 200000) + "DIV\n", NumberedNames("F", 200000),
                  "/P\n" + NumberedNames("A", 200000));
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
    f.SetTagLists(filler + "HTML\nBODY\nDIV\nTABLE\nTR\nZ17\n", "TD\nBR\n" + filler + "Z3000\n", "/TD\n!\n" + filler);
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        const auto want = ReferenceFormat(page, f, false, true);
        ASSERT_TRUE(want.has_value());
        ExpectFormat(f, page, want, false, true);
    }
}

} // namespace
} // namespace bf::test
