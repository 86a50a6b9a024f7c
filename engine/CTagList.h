// SPDX-License-Identifier: MIT
#pragma once

#include "engine/PageEncoding.h"

#include <string>
#include <string_view>
#include <vector>

namespace bf {

/// An ordered list of tag names (case kept, duplicates allowed) with a case-insensitive lookup.
class CTagList
{
public:
    /// True if some entry equals `name` without regard to case, reading both as characters of `enc`.
    bool Contains(std::string_view name, PageEncoding enc = PageEncoding::TwoByte) const;

    const std::vector<std::string>& Entries() const { return m_entries; }
    void Clear() { m_entries.clear(); }
    void Append(std::string entry) { m_entries.push_back(std::move(entry)); }

private:
    std::vector<std::string> m_entries;
};

/// Empties `list`, then appends one entry per line of `text` (lines cut at LF), each trimmed of
/// space, tab, CR, LF, vertical tab and form feed; empty lines are skipped. Never fails.
void ParseTagList(CTagList& list, std::string_view text);

} // namespace bf
