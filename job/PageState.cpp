// SPDX-License-Identifier: MIT
#include "job/PageState.h"

namespace bf {

namespace {

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

PageState PageState::From(const struct stat& status)
{
    PageState state;
    state.m_device = status.st_dev;
    state.m_inode = status.st_ino;
    state.m_size = status.st_size;
    state.m_modified = status.st_mtim;
    state.m_changed = status.st_ctim;
    return state;
}

bool operator==(const PageState& a, const PageState& b)
{
    // A file renamed onto the name is another inode. The change time moves with every write,
    // touch and chmod of the file itself and cannot be set back; the size and modification time
    // still tell a write apart where the file system's clock is coarse.
    return a.m_device == b.m_device && a.m_inode == b.m_inode && a.m_size == b.m_size &&
           SameTime(a.m_modified, b.m_modified) && SameTime(a.m_changed, b.m_changed);
}

std::optional<PageState> PageStateOf(const std::string& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return PageState::From(status);
}

} // namespace bf
