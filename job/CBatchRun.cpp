// SPDX-License-Identifier: MIT
#include "job/CBatchRun.h"

#include "job/ResultApply.h"
#include "job/ResultFiles.h"
#include "job/ResultWrite.h"
#include "job/SettingsFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bf {

namespace {

std::string ReasonOf(int error)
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

/// The file name of `path` and its folder, as the bytes are: a name may hold blanks or quotes.
std::string NameIn(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}
std::string FolderIn(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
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
    struct stat page;
    if (::stat(source.c_str(), &page) == 0 && page.st_dev == there.st_dev && page.st_ino == there.st_ino)
        return "it is another name (hard link) of the page itself";
    struct stat folder;
    if (there.st_uid != ::geteuid() && ::stat(FolderIn(result).c_str(), &folder) == 0 &&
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

/// Why `source` could not be cleaned into its result: the page's fault or the result's, saying which.
std::string WriteFailureReason(int error, const std::string& source, const std::string& result)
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
        return ReasonOf(error);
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

/// Why the result of `source`, written whole, did not take its place.
std::string ApplyFailureReason(int error, const std::string& source, const std::string& result)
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
        return ReasonOf(error);
    case EINVAL: {
        const std::string obstacle = WhatIsInTheWay(source, result);
        return obstacle.empty() ? ReasonOf(error)
                                : "its result " + NameIn(result) + " cannot take its place: " + obstacle;
    }
    default:
        break;
    }
    return "its result " + NameIn(result) + " cannot take its place: " + std::strerror(error);
}

/// The real path of the file that `path` names, so that a link is cleaned through and kept.
std::string ResolvedPath(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

/// True while `path` is still the file `earlier` describes, with the same content as far as its
/// size and times tell.
bool SameFileState(const std::string& path, const struct stat& earlier)
{
    struct stat now;
    return ::stat(path.c_str(), &now) == 0 && now.st_dev == earlier.st_dev && now.st_ino == earlier.st_ino &&
           now.st_size == earlier.st_size && now.st_mtim.tv_sec == earlier.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == earlier.st_mtim.tv_nsec && now.st_ctim.tv_sec == earlier.st_ctim.tv_sec &&
           now.st_ctim.tv_nsec == earlier.st_ctim.tv_nsec;
}

} // namespace

CBatchRun::CBatchRun(const TagListTexts& texts, const CleanOptions& options) : m_options(options)
{
    m_formatter.SetTagLists(texts.m_strBlockTags, texts.m_strFCrTags, texts.m_strBCrTags);
}

CBatchRun CBatchRun::FromSavedSettings()
{
    AppSettings settings;
    const std::string path = SettingsFilePath(kSettingsFileName);
    if (!path.empty())
        ReadSettingsFile(path, settings);
    CleanOptions options;
    options.m_bUpper = settings.m_bUpper;
    options.m_bNoTab = settings.m_bNoTab;
    return CBatchRun(LoadTagLists(settings.m_nLevel), options);
}

BatchFileOutcome CBatchRun::CleanInPlace(const std::string& path) const
{
    BatchFileOutcome outcome;
    const std::string source = ResolvedPath(path);
    if (source.empty()) {
        outcome.m_strReason = ReasonOf(errno);
        return outcome;
    }
    const std::string result = ResultPathOf(source);
    if (result.empty()) {
        outcome.m_strReason = "no place for its result";
        return outcome;
    }
    struct stat before;
    if (::stat(source.c_str(), &before) != 0) {
        outcome.m_strReason = ReasonOf(errno);
        return outcome;
    }
    if (!WriteResultFile(m_formatter, source, result, m_options.m_bUpper, !m_options.m_bNoTab, &outcome.m_nBefore,
                         &outcome.m_nAfter)) {
        outcome.m_strReason = WriteFailureReason(errno, source, result);
        return outcome;
    }
    // Someone who saved the file while it was being cleaned would lose that change to the rename.
    if (!SameFileState(source, before)) {
        outcome.m_strReason = ReasonOf(ESTALE);
        ::unlink(result.c_str());
        return outcome;
    }
    if (!PutResultInPlace(source, result)) {
        outcome.m_strReason = ApplyFailureReason(errno, source, result);
        ::unlink(result.c_str());
        return outcome;
    }
    outcome.m_bCleaned = true;
    return outcome;
}

} // namespace bf
