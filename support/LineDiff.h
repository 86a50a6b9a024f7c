// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bf {

/// What a unified diff says after a line that the text ends without a line end.
inline constexpr std::string_view kNoNewlineMark = "\\ No newline at end of file\n";

/// The "--- a/NAME" and "+++ b/NAME" lines that open the diff of the file `name`.
std::string DiffHeader(std::string_view name);

/// A hunk's "@@ -start,count +start,count @@" line for `beforeCount` lines from line `beforeFirst`
/// (counted from 0) and `afterCount` from `afterFirst`, as diff -u writes it.
std::string HunkHeader(std::size_t beforeFirst, std::size_t beforeCount, std::size_t afterFirst,
                       std::size_t afterCount);

/// The hunks of a unified diff that turns `before` into `after`, compared by lines (each ended by
/// "\n", the last perhaps not), with `context` unchanged lines around each change, in the texts'
/// own bytes. Empty when the texts are equal. The shortest edit is searched for in memory linear
/// in the lines, for up to `maxSteps` steps, which bounds the time (a step is one diagonal of the
/// search, or one line compared); past that the diff is one hunk that replaces every line between
/// the lines the texts begin and end with.
std::string UnifiedDiffHunks(std::string_view before, std::string_view after, std::size_t context = 3,
                             std::size_t maxSteps = 50'000'000);

/// Writes bytes as the lines of a hunk, each behind `mark` ('-', '+' or ' '), piece by piece, for
/// a text too large to hold: the pieces may cut lines anywhere.
class CDiffLineWriter
{
public:
    explicit CDiffLineWriter(char mark) : m_mark(mark) {}

    /// The marked form of `piece`, appended to `out`.
    void Write(std::string_view piece, std::string& out);
    /// Ends the text: the mark for a last line without a line end, appended to `out`.
    void Finish(std::string& out);

private:
    char m_mark;
    bool m_atLineStart = true;
};

/// The number of lines of a text in pieces, as a hunk header counts them: a last line without a
/// line end counts.
class CLineCounter
{
public:
    void Add(std::string_view piece);
    std::size_t Lines() const { return m_lines + (m_open ? 1 : 0); }

private:
    std::size_t m_lines = 0;
    bool m_open = false;
};

} // namespace bf
