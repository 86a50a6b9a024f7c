// SPDX-License-Identifier: MIT
#include "job/ResultApply.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bf {

namespace {

/// True when `page` changed after `result` was last written. The page's change time, not its
/// modification time: the latter may be set to anything (an unpacked archive's pages can lie in
/// the future), the former is always the clock's.
bool ChangedAfter(const struct stat& page, const struct stat& result)
{
    return page.st_ctim.tv_sec > result.st_mtim.tv_sec ||
           (page.st_ctim.tv_sec == result.st_mtim.tv_sec && page.st_ctim.tv_nsec > result.st_mtim.tv_nsec);
}

} // namespace

bool PutResultInPlace(const std::string& source, const std::string& result, const std::optional<PageState>& readState)
{
    // lstat: the rename below would put the result in the place of a link, not of its target.
    struct stat src;
    if (::lstat(source.c_str(), &src) != 0)
        return false;
    if (!S_ISREG(src.st_mode)) {
        errno = EINVAL;
        return false;
    }
    const int fd = ::open(result.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat res;
    if (::fstat(fd, &res) != 0 || !S_ISREG(res.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    if (readState ? PageState::From(src) != *readState : ChangedAfter(src, res)) {
        ::close(fd);
        errno = ESTALE;
        return false;
    }
    // Owner first: changing it may clear set-id bits, which the mode then restores. Only the
    // superuser may give a file away, so a failed chown just leaves the file ours.
    if (res.st_uid != src.st_uid || res.st_gid != src.st_gid)
        (void)!::fchown(fd, src.st_uid, src.st_gid);
    const bool moded = ::fchmod(fd, src.st_mode & 07777) == 0;
    const int error = errno;
    ::close(fd);
    if (!moded) {
        errno = error;
        return false;
    }
    return std::rename(result.c_str(), source.c_str()) == 0;
}

} // namespace bf
