// SPDX-License-Identifier: MIT
#include "support/LineDiff.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace bf {

namespace {

enum : char
{
    kKeep = ' ',
    kDelete = '-',
    kInsert = '+',
};

/// The lines of `text`, each with its line end.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t size = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, size));
        text.remove_prefix(size);
    }
    return lines;
}

/// The lines of both texts as numbers, one per distinct line: comparing them is cheap.
void NumberLines(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b,
                 std::vector<std::uint32_t>& na, std::vector<std::uint32_t>& nb)
{
    std::unordered_map<std::string_view, std::uint32_t> ids;
    ids.reserve(a.size() + b.size());
    const auto number = [&](const std::vector<std::string_view>& lines, std::vector<std::uint32_t>& out) {
        out.reserve(lines.size());
        for (std::string_view line : lines)
            out.push_back(ids.emplace(line, static_cast<std::uint32_t>(ids.size())).first->second);
    };
    number(a, na);
    number(b, nb);
}

/// The shortest edit from a[0, n) to b[0, m) (Myers' greedy search, keeping each round's
/// furthest reaches to walk back along), as kKeep, kDelete and kInsert steps appended to `ops`.
/// False, `ops` untouched, when it takes more than `maxEdits` steps.
bool ShortestEdit(const std::uint32_t* a, long n, const std::uint32_t* b, long m, std::size_t maxEdits,
                  std::vector<char>& ops)
{
    // trace[d][k + d]: the furthest x reached on diagonal k = x - y with d edits.
    std::vector<std::vector<std::int32_t>> trace;
    long found = -1;
    for (long d = 0; found < 0; ++d) {
        if (static_cast<std::size_t>(d) > maxEdits)
            return false;
        std::vector<std::int32_t> v(static_cast<std::size_t>(2 * d + 1));
        const std::vector<std::int32_t>* prev = d > 0 ? &trace.back() : nullptr;
        for (long k = -d; k <= d; k += 2) {
            long x = 0;
            if (prev) {
                const auto at = [&](long kk) { return (*prev)[static_cast<std::size_t>(kk + d - 1)]; };
                x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
            }
            long y = x - k;
            while (x < n && y < m && a[x] == b[y]) {
                ++x;
                ++y;
            }
            v[static_cast<std::size_t>(k + d)] = static_cast<std::int32_t>(x);
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
        trace.push_back(std::move(v));
    }
    std::vector<char> reversed;
    long x = n, y = m;
    for (long d = found; d > 0; --d) {
        const std::vector<std::int32_t>& prev = trace[static_cast<std::size_t>(d - 1)];
        const auto at = [&](long kk) { return prev[static_cast<std::size_t>(kk + d - 1)]; };
        const long k = x - y;
        const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
        const long prevK = down ? k + 1 : k - 1;
        const long px = at(prevK);
        const long startX = down ? px : px + 1;
        for (; x > startX; --x, --y)
            reversed.push_back(kKeep);
        reversed.push_back(down ? kInsert : kDelete);
        x = px;
        y = px - prevK;
    }
    for (; x > 0; --x)
        reversed.push_back(kKeep);
    ops.insert(ops.end(), reversed.rbegin(), reversed.rend());
    return true;
}

void AppendLine(std::string& out, char mark, std::string_view line)
{
    CDiffLineWriter writer(mark);
    writer.Write(line, out);
    writer.Finish(out);
}

} // namespace

std::string DiffHeader(std::string_view name)
{
    std::string header = "--- a/";
    header += name;
    header += "\n+++ b/";
    header += name;
    header += '\n';
    return header;
}

std::string HunkHeader(std::size_t beforeFirst, std::size_t beforeCount, std::size_t afterFirst, std::size_t afterCount)
{
    // An empty range is named by the line before it; a range of one line by its line alone.
    const auto range = [](std::size_t first, std::size_t count) {
        std::string text = std::to_string(count == 0 ? first : first + 1);
        if (count != 1)
            text += "," + std::to_string(count);
        return text;
    };
    return "@@ -" + range(beforeFirst, beforeCount) + " +" + range(afterFirst, afterCount) + " @@\n";
}

std::string UnifiedDiffHunks(std::string_view before, std::string_view after, std::size_t context, std::size_t maxEdits)
{
    const std::vector<std::string_view> a = SplitLines(before), b = SplitLines(after);
    std::vector<std::uint32_t> na, nb;
    NumberLines(a, b, na, nb);

    // The lines both begin and end with are kept; the search runs between them.
    std::size_t head = 0;
    while (head < na.size() && head < nb.size() && na[head] == nb[head])
        ++head;
    std::size_t tail = 0;
    while (tail < na.size() - head && tail < nb.size() - head && na[na.size() - 1 - tail] == nb[nb.size() - 1 - tail])
        ++tail;
    if (head == na.size() && head == nb.size())
        return {};
    std::vector<char> ops(head, kKeep);
    const long n = static_cast<long>(na.size() - head - tail), m = static_cast<long>(nb.size() - head - tail);
    if (!ShortestEdit(na.data() + head, n, nb.data() + head, m, maxEdits, ops)) {
        ops.insert(ops.end(), static_cast<std::size_t>(n), kDelete);
        ops.insert(ops.end(), static_cast<std::size_t>(m), kInsert);
    }
    ops.insert(ops.end(), tail, kKeep);

    // The line of each text at each step.
    std::vector<std::size_t> lineA(ops.size() + 1), lineB(ops.size() + 1);
    for (std::size_t t = 0; t < ops.size(); ++t) {
        lineA[t + 1] = lineA[t] + (ops[t] != kInsert ? 1 : 0);
        lineB[t + 1] = lineB[t] + (ops[t] != kDelete ? 1 : 0);
    }

    std::string out;
    std::size_t t = 0;
    for (;;) {
        std::size_t change = t;
        while (change < ops.size() && ops[change] == kKeep)
            ++change;
        if (change == ops.size())
            break;
        const std::size_t start = std::max(t, change >= context ? change - context : 0);
        // The hunk goes on over runs of kept lines short enough to be the context of both sides.
        std::size_t lastChange = change;
        for (std::size_t u = change + 1; u < ops.size();) {
            if (ops[u] != kKeep) {
                lastChange = u++;
                continue;
            }
            std::size_t runEnd = u;
            while (runEnd < ops.size() && ops[runEnd] == kKeep)
                ++runEnd;
            if (runEnd == ops.size() || runEnd - u > 2 * context)
                break;
            u = runEnd;
        }
        const std::size_t end = std::min(ops.size(), lastChange + 1 + context);
        out += HunkHeader(lineA[start], lineA[end] - lineA[start], lineB[start], lineB[end] - lineB[start]);
        for (std::size_t u = start; u < end;) {
            if (ops[u] == kKeep) {
                AppendLine(out, kKeep, a[lineA[u]]);
                ++u;
                continue;
            }
            // Within a change, its deleted lines come first, then its inserted ones.
            std::size_t runEnd = u;
            while (runEnd < end && ops[runEnd] != kKeep)
                ++runEnd;
            for (std::size_t i = lineA[u]; i < lineA[runEnd]; ++i)
                AppendLine(out, kDelete, a[i]);
            for (std::size_t i = lineB[u]; i < lineB[runEnd]; ++i)
                AppendLine(out, kInsert, b[i]);
            u = runEnd;
        }
        t = end;
    }
    return out;
}

void CDiffLineWriter::Write(std::string_view piece, std::string& out)
{
    while (!piece.empty()) {
        if (m_atLineStart)
            out += m_mark;
        const std::size_t end = piece.find('\n');
        const std::size_t size = end == std::string_view::npos ? piece.size() : end + 1;
        out.append(piece.data(), size);
        m_atLineStart = end != std::string_view::npos;
        piece.remove_prefix(size);
    }
}

void CDiffLineWriter::Finish(std::string& out)
{
    if (m_atLineStart)
        return;
    out += '\n';
    out += kNoNewlineMark;
    m_atLineStart = true;
}

void CLineCounter::Add(std::string_view piece)
{
    if (piece.empty())
        return;
    m_lines += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
    m_open = piece.back() != '\n';
}

} // namespace bf
