// SPDX-License-Identifier: MIT
#include "job/BatchReasons.h"

#include "job/ResultFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bf {

namespace {

/// The file name of `path` as its bytes are: a name may hold blanks or quotes.
std::string NameIn(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

/// What stands under the result's name where no result can be written, as words for a message;
/// empty when nothing does. Asked after a failure: an older result of this user's is gone by then.
std::string WhatIsInTheWay(const std::string& source, const std::string& result)
{
    struct stat there;
    if (::lstat(result.c_str(), &there) != 0)
        return {};
    if (S_ISDIR(there.st_mode))
        return "a folder is in the way under that name";
    if (S_ISLNK(there.st_mode))
        return "a symbolic link is in the way under that name";
    if (S_ISFIFO(there.st_mode))
        return "a named pipe is in the way under that name";
    if (S_ISSOCK(there.st_mode))
        return "a socket is in the way under that name";
    if (!S_ISREG(there.st_mode))
        return "a device is in the way under that name";
    if (!IsResultFileOf(there, source)) // a regular file, so the page's own
        return "it is another name (hard link) of the page itself";
    struct stat folder;
    if (there.st_uid != ::geteuid() && ::stat(FolderToOpen(result).c_str(), &folder) == 0 &&
        (folder.st_mode & S_ISVTX) != 0 && folder.st_uid != ::geteuid())
        return "a file of that name belongs to another user, and the folder's sticky bit lets only them remove it";
    return {};
}

/// True when this user may give a new file the owner and group of `file`.
bool OursToGive(const struct stat& file)
{
    if (::geteuid() == 0)
        return true;
    if (file.st_uid != ::geteuid())
        return false;
    if (file.st_gid == ::getegid())
        return true;
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    groups.resize(static_cast<std::size_t>(std::max(count, 0)));
    return std::find(groups.begin(), groups.end(), file.st_gid) != groups.end();
}

/// "user:group" of a file, by name where the system knows them.
std::string OwnerOf(const struct stat& file)
{
    const passwd* user = ::getpwuid(file.st_uid);
    const group* grp = ::getgrgid(file.st_gid);
    return (user ? std::string(user->pw_name) : std::to_string(file.st_uid)) + ":" +
           (grp ? std::string(grp->gr_name) : std::to_string(file.st_gid));
}

} // namespace

std::string ReasonOfError(int error)
{
    switch (error) {
    case ENODATA:
        return "the file changed while it was read";
    case ESTALE:
        return "the file changed while it was cleaned; it is left as it now is";
    case EILSEQ:
        return "the file ends inside a two-byte character";
    case EINVAL:
        return "not a regular file";
    default:
        return std::strerror(error);
    }
}

std::string WhyNotWritten(int error, const std::string& source, const std::string& result)
{
    const std::string resultName = "its result " + NameIn(result);
    const std::string obstacle = WhatIsInTheWay(source, result);
    if (!obstacle.empty())
        return resultName + " cannot be written: " + obstacle;
    switch (error) {
    case ENODATA:
    case EILSEQ:
    case EINVAL:
    case EISDIR:
        return {}; // the page's own: its error says it
    default:
        break;
    }
    // Both reading the page and writing its result fail alike (permission, a vanished file); the
    // page tells which it was.
    const int page = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (page < 0)
        return std::string("it cannot be read: ") + std::strerror(errno);
    ::close(page);
    return resultName + " cannot be written: " + std::strerror(error);
}

std::string WhyNotReplaced(int error, const std::string& source, const std::string& result)
{
    const std::string kept = ", so it is left as it is";
    struct stat page;
    const bool known = ::lstat(source.c_str(), &page) == 0;
    switch (error) {
    case EMLINK:
        if (known && page.st_nlink > 1)
            return "it has " + std::to_string(page.st_nlink) + " names (hard links), and replacing it would leave " +
                   (page.st_nlink == 2 ? std::string("the other")
                                       : "the " + std::to_string(page.st_nlink - 1) + " others") +
                   " with the old text" + kept;
        break;
    // The rename may fail alike; the page tells which it was.
    case EACCES:
    case EROFS:
        if (::faccessat(AT_FDCWD, source.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
            return std::string("it cannot be opened for writing (") + std::strerror(error) + ")" + kept;
        break;
    case EPERM:
        if (known && !OursToGive(page))
            return "it belongs to " + OwnerOf(page) + ", and the cleaned copy cannot be given that owner and group" +
                   kept;
        break;
    case ESTALE:
        return {};
    case EINVAL: {
        const std::string obstacle = WhatIsInTheWay(source, result);
        return obstacle.empty() ? std::string()
                                : "its result " + NameIn(result) + " cannot take its place: " + obstacle;
    }
    default:
        break;
    }
    return "its result " + NameIn(result) + " cannot take its place: " + std::strerror(error);
}

} // namespace bf
