// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace bf {

/// Which file a page is (device and inode) and, as far as its size and times tell, what it holds.
/// Taken before a page is read and kept with its result; compared before the result replaces the
/// page. A page saved in between, written in place, touched or replaced under its name, no longer
/// matches: its result was made from older content, and putting it in place would lose the save.
struct PageState
{
    dev_t m_device = 0;
    ino_t m_inode = 0;
    off_t m_size = 0;
    timespec m_modified{};
    timespec m_changed{};

    static PageState From(const struct stat& status);

    friend bool operator==(const PageState& a, const PageState& b);
};

/// The state of the file `path` names, a link followed; none when it has no status (errno set).
std::optional<PageState> PageStateOf(const std::string& path);

} // namespace bf
