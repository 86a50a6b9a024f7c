// SPDX-License-Identifier: MIT
#include "support/LineDiff.h"

#include "tests/common/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace bf::test {
namespace {

/// What `diff -u` says of the two texts, less its two header lines.
std::string SystemDiffHunks(const ScopedTempDir& dir, const std::string& before, const std::string& after)
{
    // Both texts are written byte for byte into the scratch folder, because `diff` reads files and
    // a last line without a line end must reach it unchanged.
    WriteBytes(dir / "before", before);
    WriteBytes(dir / "after", after);
    // `--minimal` asks diff for a smallest set of changes, without which its count of changed
    // lines would be no yardstick for the random texts below.
    const std::string command = "diff --minimal -u " + (dir / "before") + " " + (dir / "after") + " > " + (dir / "out");
    // diff exits with 1 when the files differ, so a nonzero status is normal here; -1 means that
    // no child process could be started.
    EXPECT_NE(std::system(command.c_str()), -1);
    const std::string out = ReadBytes(dir / "out");
    std::size_t start = 0;
    // Each pass puts `start` behind one more line feed, so two passes skip the `---` and `+++`
    // lines, which carry file names and times.
    for (int line = 0; line < 2 && start != std::string::npos; ++line)
        start = out.find('\n', start) + 1;
    // For equal texts diff prints nothing, not even a header, and the result is the empty string.
    return out.empty() ? out : out.substr(start);
}

/// `before` patched with our hunks by `patch`, or "patch failed".
std::string Patched(const ScopedTempDir& dir, const std::string& before, const std::string& after)
{
    WriteBytes(dir / "page", before);
    // UnifiedDiffHunks gives hunks only, so the header `patch` expects is put in front.
    WriteBytes(dir / "diff", DiffHeader("page") + UnifiedDiffHunks(before, after));
    const std::string command = "patch --quiet --binary " + (dir / "page") + " " + (dir / "diff") + " >/dev/null 2>&1";
    // `patch` changes `page` in place and exits with 0 only if every hunk applied. The words
    // returned otherwise can equal none of the random texts, so a failure shows up in the caller's
    // comparison.
    return std::system(command.c_str()) == 0 ? ReadBytes(dir / "page") : "patch failed";
}

std::string Lines(int from, int to, const char* extra = "")
{
    std::string text;
    for (int i = from; i < to; ++i)
        text += "line " + std::to_string(i) + extra + "\n";
    return text;
}

// The hunks can be compared byte for byte only because these edits leave no real choice. Where
// several shortest edits exist, two programs may pick different ones, and the random test below
// compares counts instead.
TEST(LineDiffTest, WritesTheHunksDiffWritesWhereTheShortestEditIsPlain)
{
    struct Case
    {
        const char* what;
        std::string before;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"one line changed in the middle", Lines(0, 20), Lines(0, 9) + "changed\n" + Lines(10, 20)},
        {"lines put in at the start", Lines(0, 10), "new\nnewer\n" + Lines(0, 10)},
        {"lines taken away at the end", Lines(0, 10), Lines(0, 6)},
        {"two changes far apart", Lines(0, 40), Lines(0, 3) + "x\n" + Lines(4, 30) + "y\n" + Lines(31, 40)},
        {"two changes near enough for one hunk", Lines(0, 20),
         Lines(0, 5) + "x\n" + Lines(6, 11) + "y\n" + Lines(12, 20)},
        {"the last line loses its end", Lines(0, 5), Lines(0, 4) + "line 4"},
        {"the last line gains its end", Lines(0, 4) + "line 4", Lines(0, 5)},
        {"from nothing", "", Lines(0, 3)},
        {"to nothing", Lines(0, 3), ""},
        {"CR LF lines", Lines(0, 8, "\r"), Lines(0, 4, "\r") + "other\r\n" + Lines(5, 8, "\r")},
        {"equal", Lines(0, 5), Lines(0, 5)},
    };
    const ScopedTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UnifiedDiffHunks(c.before, c.after), SystemDiffHunks(dir, c.before, c.after));
    }
}

/// How many lines the hunks delete and insert.
std::size_t ChangedLines(const std::string& hunks)
{
    std::size_t changed = 0;
    for (std::size_t at = 0; at < hunks.size(); at = hunks.find('\n', at) + 1) {
        // The first byte of a line tells its kind, so `@@` headers, context lines and the
        // no-newline mark add nothing.
        changed += hunks[at] == '-' || hunks[at] == '+';
        // Without this check a last line lacking its line feed would make `find` return npos, and
        // npos + 1 wraps to 0, starting the count again for ever.
        if (hunks.find('\n', at) == std::string::npos)
            break;
    }
    return changed;
}

TEST(LineDiffTest, PatchTurnsTheFirstTextIntoTheSecondWithTheFewestChangedLines)
{
    // Random edits of texts with many equal lines, where several shortest edits exist.
    std::mt19937 random(42);
    const ScopedTempDir dir;
    for (int round = 0; round < 40; ++round) {
        std::vector<std::string> lines;
        const int count = round % 4 == 0 ? 600 : 60;
        for (int i = 0; i < count; ++i)
            lines.push_back(std::string(1, static_cast<char>('a' + random() % 4)) + "\n");
        std::string before, after;
        for (const std::string& line : lines) {
            before += line;
            // Of six equally likely values, 0 deletes the line, 1 inserts one before it, 2
            // replaces it, perhaps by the same letter, and 3 to 5 keep it.
            switch (random() % 6) {
            case 0:
                break; // taken away
            case 1:
                after += "new\n" + line;
                break;
            case 2:
                after += std::string(1, static_cast<char>('a' + random() % 4)) + "\n";
                break;
            default:
                after += line;
            }
        }
        // `before` always ends in a line feed, so in these rounds the last lines differ at least
        // in their line end.
        if (round % 3 == 0)
            after.pop_back(); // no line end at the end
        SCOPED_TRACE(round);
        // Both checks are needed: hunks that delete every old line and insert every new one would
        // patch correctly, and only the count shows that they are too long.
        EXPECT_EQ(Patched(dir, before, after), after);
        EXPECT_EQ(ChangedLines(UnifiedDiffHunks(before, after)), ChangedLines(SystemDiffHunks(dir, before, after)));
    }
}

TEST(LineDiffTest, PastTheStepBoundOneHunkReplacesTheLinesBetweenTheCommonEnds)
{
    const std::string before = "head\n" + Lines(0, 50) + "tail\n";
    const std::string after = "head\n" + Lines(0, 50, " changed") + "tail\n";
    // The shortest edit here deletes 50 lines and inserts 50, far past the bound of 10. `head` and
    // `tail` stay as context, which makes 52 lines on either side of the hunk header.
    const std::string hunks = UnifiedDiffHunks(before, after, 3, 10);
    EXPECT_EQ(
        hunks, "@@ -1,52 +1,52 @@\n head\n" + [&] {
            std::string body;
            // All deletions come before the first insertion, since the lines in between are
            // replaced as one block.
            for (int i = 0; i < 50; ++i)
                body += "-line " + std::to_string(i) + "\n";
            for (int i = 0; i < 50; ++i)
                body += "+line " + std::to_string(i) + " changed\n";
            return body;
        }() + " tail\n");
    // Within the bound the same texts get the same lines, in hunks of their own.
    EXPECT_EQ(UnifiedDiffHunks(before, after), SystemDiffHunks(ScopedTempDir(), before, after));
}

TEST(LineDiffTest, LineWriterMarksLinesCutAnywhereAndCountsThem)
{
    // The text has 11 bytes: pieces of 1 cut it everywhere, 2 and 5 cut inside lines, and 100
    // passes it whole. The writer has to remember between calls whether it stands at the start of
    // a line.
    for (const std::size_t piece : {1u, 2u, 5u, 100u}) {
        const std::string text = "ab\n\ncd\nlast";
        CDiffLineWriter writer('+');
        CLineCounter counter;
        std::string out;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            writer.Write(std::string_view(text).substr(at, piece), out);
            counter.Add(std::string_view(text).substr(at, piece));
        }
        // Only the end of the text shows that `last` has no line feed, so the mark can be checked
        // only after Finish.
        writer.Finish(out);
        EXPECT_EQ(out, "+ab\n+\n+cd\n+last\n" + std::string(kNoNewlineMark));
        // Three line feeds and the unfinished last line make four.
        EXPECT_EQ(counter.Lines(), 4u);
    }
    // Starts are passed counting from 0 and written counting from 1, and a count of 1 is left out.
    // An empty range names the line before it, so start 5 with count 0 stays `5,0`.
    EXPECT_EQ(HunkHeader(0, 0, 0, 1), "@@ -0,0 +1 @@\n");
    EXPECT_EQ(HunkHeader(4, 2, 5, 0), "@@ -5,2 +5,0 @@\n");
}

} // namespace
} // namespace bf::test
