// SPDX-License-Identifier: MIT
#include "job/ResultApply.h"

#include "job/ResultFiles.h"
#include "support/FileAttributes.h"
#include "support/PosixIo.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace bf {

namespace {

/// Gives the result open at `resultFd` what the page's owner set on it: its owner and group, its
/// mode, and its extended attributes with its access control list. False with errno EPERM when the
/// owner or group cannot be given or the mode not kept, and with the errno of any other failure.
bool KeepPageAttributes(int resultFd, const struct stat& result, int pageFd, const struct stat& page)
{
    // Owner first: changing it may clear set-id bits, which the mode then restores. Only the
    // superuser may give a file away, and a user may only give it a group of their own: a page
    // that would change hands is not replaced.
    const uid_t owner = result.st_uid == page.st_uid ? static_cast<uid_t>(-1) : page.st_uid;
    const gid_t group = result.st_gid == page.st_gid ? static_cast<gid_t>(-1) : page.st_gid;
    if ((owner != static_cast<uid_t>(-1) || group != static_cast<gid_t>(-1)) && ::fchown(resultFd, owner, group) != 0)
        return false;
    const mode_t mode = page.st_mode & 07777;
    if (::fchmod(resultFd, mode) != 0 || !CopyExtendedAttributes(pageFd, resultFd))
        return false;
    // Setting the access control list drops a set-group-ID bit the user may not set. A second
    // chmod, which leaves the list alone since it agrees with the page's mode, restores what it
    // may; a mode that still differs is not the page's.
    struct stat now;
    if (::fstat(resultFd, &now) != 0)
        return false;
    if ((now.st_mode & 07777) != mode && (::fchmod(resultFd, mode) != 0 || ::fstat(resultFd, &now) != 0))
        return false;
    if ((now.st_mode & 07777) != mode) {
        errno = EPERM;
        return false;
    }
    return true;
}

/// True when `page` changed after `result` was last written. The page's change time, not its
/// modification time: the latter may be set to anything (an unpacked archive's pages can lie in
/// the future), the former is always the clock's.
bool ChangedAfter(const struct stat& page, const struct stat& result)
{
    return page.st_ctim.tv_sec > result.st_mtim.tv_sec ||
           (page.st_ctim.tv_sec == result.st_mtim.tv_sec && page.st_ctim.tv_nsec > result.st_mtim.tv_nsec);
}

} // namespace

bool PutResultInPlace(const std::string& source, const std::string& result, const std::optional<PageState>& readState,
                      detail::UniqueFd* replacedPage, detail::UniqueFd* written)
{
    // lstat: the rename below would put the result in the place of a link, not of its target.
    struct stat src;
    if (::lstat(source.c_str(), &src) != 0)
        return false;
    if (!S_ISREG(src.st_mode)) {
        errno = EINVAL;
        return false;
    }
    // The page's other names would keep the old text: a rename gives the new one a name of its own.
    if (src.st_nlink > 1) {
        errno = EMLINK;
        return false;
    }
    // A rename needs only the folder's permission; a page that tools writing in place could not
    // open for writing is not replaced either.
    if (::faccessat(AT_FDCWD, source.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != EROFS)
            errno = EACCES;
        return false;
    }
    detail::UniqueFd opened;
    if (!written || !written->IsOpen())
        opened = detail::OpenFile(result, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    detail::UniqueFd& resultFile = opened.IsOpen() || !written ? opened : *written;
    if (!resultFile.IsOpen())
        return false;
    const int fd = resultFile.Get();
    struct stat res;
    if (::fstat(fd, &res) != 0 || !IsResultFileOf(res, src)) {
        errno = EINVAL;
        return false;
    }
    // A rename over a file makes some file systems (ext4) write the new file's data out at once,
    // while the folder is locked against every other page's rename there; started now, that
    // writing is under way before the lock is taken. Only a start: nothing waits for the disk.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    // Held open past the rename: the rename then only takes the page's name, and the page's
    // blocks are freed when this descriptor closes, with its folder no longer locked. Freeing
    // them may wait for the disk (a disk that discards freed blocks at once), and with the folder
    // locked every other rename and new name in it would wait too.
    detail::UniqueFd page = detail::OpenFile(source, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (!page.IsOpen() || !KeepPageAttributes(fd, res, page.Get(), src))
        return false;
    // A failed close may be the first word of a write that did not arrive: such a result is not
    // whole.
    if (!resultFile.Close())
        return false;
    // The page is judged last, as it stands now, so that a save made while its attributes were
    // copied is not lost either.
    struct stat now;
    if (::lstat(source.c_str(), &now) != 0)
        return false;
    if (readState ? PageState::From(now) != *readState : ChangedAfter(now, res)) {
        errno = ESTALE;
        return false;
    }
    if (std::rename(result.c_str(), source.c_str()) != 0)
        return false;
    if (replacedPage)
        *replacedPage = std::move(page);
    return true;
}

} // namespace bf
