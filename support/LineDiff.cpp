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

/// The shortest edit between two runs of numbered lines by Myers' search from both ends for the
/// middle of the edit, in space linear in the lines: steps appended to `ops` in order. Gives up,
/// returning false, once the search has taken `budget` steps in all.
class CShortestEdit
{
public:
    CShortestEdit(const std::uint32_t* a, const std::uint32_t* b, std::size_t size, std::size_t budget,
                  std::vector<char>& ops)
        : m_a(a), m_b(b), m_forward(2 * size + 4), m_backward(2 * size + 4), m_budget(budget), m_ops(ops)
    {}

    bool Run(long aLo, long aHi, long bLo, long bHi)
    {
        long head = 0, tail = 0;
        while (aLo + head < aHi && bLo + head < bHi && m_a[aLo + head] == m_b[bLo + head])
            ++head;
        m_ops.insert(m_ops.end(), static_cast<std::size_t>(head), kKeep);
        aLo += head;
        bLo += head;
        while (aLo < aHi - tail && bLo < bHi - tail && m_a[aHi - 1 - tail] == m_b[bHi - 1 - tail])
            ++tail;
        aHi -= tail;
        bHi -= tail;
        if (aLo == aHi) {
            m_ops.insert(m_ops.end(), static_cast<std::size_t>(bHi - bLo), kInsert);
        } else if (bLo == bHi) {
            m_ops.insert(m_ops.end(), static_cast<std::size_t>(aHi - aLo), kDelete);
        } else {
            long x0, y0, x1, y1;
            if (!MiddleSnake(aLo, aHi, bLo, bHi, x0, y0, x1, y1) || !Run(aLo, x0, bLo, y0))
                return false;
            m_ops.insert(m_ops.end(), static_cast<std::size_t>(x1 - x0), kKeep);
            if (!Run(x1, aHi, y1, bHi))
                return false;
        }
        m_ops.insert(m_ops.end(), static_cast<std::size_t>(tail), kKeep);
        return true;
    }

private:
    /// The snake (x0, y0) to (x1, y1) in the middle of a shortest edit of a[aLo, aHi) into
    /// b[bLo, bHi), both of them not empty.
    bool MiddleSnake(long aLo, long aHi, long bLo, long bHi, long& x0, long& y0, long& x1, long& y1)
    {
        const long n = aHi - aLo, m = bHi - bLo, delta = n - m, most = (n + m + 1) / 2;
        const bool odd = (delta & 1) != 0;
        // Furthest x reached on each diagonal k = x - y, from the start and from the end.
        const long offset = most + 1;
        const auto fw = [&](long k) -> std::int32_t& { return m_forward[static_cast<std::size_t>(k + offset)]; };
        const auto bw = [&](long k) -> std::int32_t& { return m_backward[static_cast<std::size_t>(k + offset)]; };
        fw(1) = 0;
        bw(1) = 0;
        for (long d = 0; d <= most; ++d) {
            for (long k = -d; k <= d; k += 2) {
                long x = (k == -d || (k != d && fw(k - 1) < fw(k + 1))) ? fw(k + 1) : fw(k - 1) + 1;
                long y = x - k;
                const long sx = x, sy = y;
                while (x < n && y < m && m_a[aLo + x] == m_b[bLo + y])
                    ++x, ++y;
                fw(k) = static_cast<std::int32_t>(x);
                if (!Spend(x - sx))
                    return false;
                const long kb = delta - k;
                if (odd && kb >= -(d - 1) && kb <= d - 1 && x + bw(kb) >= n) {
                    x0 = aLo + sx, y0 = bLo + sy, x1 = aLo + x, y1 = bLo + y;
                    return true;
                }
            }
            for (long k = -d; k <= d; k += 2) {
                long x = (k == -d || (k != d && bw(k - 1) < bw(k + 1))) ? bw(k + 1) : bw(k - 1) + 1;
                long y = x - k;
                const long sx = x, sy = y;
                while (x < n && y < m && m_a[aHi - 1 - x] == m_b[bHi - 1 - y])
                    ++x, ++y;
                bw(k) = static_cast<std::int32_t>(x);
                if (!Spend(x - sx))
                    return false;
                const long kf = delta - k;
                if (!odd && kf >= -d && kf <= d && x + fw(kf) >= n) {
                    x0 = aHi - x, y0 = bHi - y, x1 = aHi - sx, y1 = bHi - sy;
                    return true;
                }
            }
        }
        return false; // not reached: the two searches meet by then
    }

    /// One diagonal searched, with `compared` lines along it; false once the budget is spent.
    bool Spend(long compared)
    {
        const std::size_t steps = 1 + static_cast<std::size_t>(compared);
        if (steps > m_budget)
            return false;
        m_budget -= steps;
        return true;
    }

    const std::uint32_t* m_a;
    const std::uint32_t* m_b;
    std::vector<std::int32_t> m_forward;
    std::vector<std::int32_t> m_backward;
    std::size_t m_budget;
    std::vector<char>& m_ops;
};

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

std::string UnifiedDiffHunks(std::string_view before, std::string_view after, std::size_t context, std::size_t maxSteps)
{
    const std::vector<std::string_view> a = SplitLines(before), b = SplitLines(after);
    std::vector<std::uint32_t> na, nb;
    NumberLines(a, b, na, nb);

    std::vector<char> ops;
    ops.reserve(na.size() + nb.size());
    CShortestEdit search(na.data(), nb.data(), na.size() + nb.size(), maxSteps, ops);
    if (!search.Run(0, static_cast<long>(na.size()), 0, static_cast<long>(nb.size()))) {
        // The lines both begin and end with are kept; every line between them is replaced.
        std::size_t head = 0, tail = 0;
        while (head < na.size() && head < nb.size() && na[head] == nb[head])
            ++head;
        while (tail < na.size() - head && tail < nb.size() - head &&
               na[na.size() - 1 - tail] == nb[nb.size() - 1 - tail])
            ++tail;
        ops.assign(head, kKeep);
        ops.insert(ops.end(), na.size() - head - tail, kDelete);
        ops.insert(ops.end(), nb.size() - head - tail, kInsert);
        ops.insert(ops.end(), tail, kKeep);
    }
    if (std::find_if(ops.begin(), ops.end(), [](char op) { return op != kKeep; }) == ops.end())
        return {};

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
