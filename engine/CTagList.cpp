// SPDX-License-Identifier: MIT
#include "engine/CTagList.h"

namespace bf {

namespace {

bool IsTagListBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view TrimTagListLine(std::string_view line)
{
    while (!line.empty() && IsTagListBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && IsTagListBlank(line.back()))
        line.remove_suffix(1);
    return line;
}

} // namespace

bool CTagList::Contains(std::string_view name, PageEncoding enc) const
{
    for (const std::string& entry : m_entries) {
        if (TagNamesEqual(name, entry, enc))
            return true;
    }
    return false;
}

void ParseTagList(CTagList& list, std::string_view text)
{
    list.Clear();
    // An LF byte never ends up inside a multi-byte character of the texts we get, so a plain
    // byte search finds every line end.
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        const std::string_view line = TrimTagListLine(text.substr(0, lf));
        if (!line.empty())
            list.Append(std::string(line));
        if (lf == std::string_view::npos)
            break;
        text.remove_prefix(lf + 1);
    }
}

} // namespace bf
