// SPDX-License-Identifier: MIT
#include "job/ResultWrite.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bf {

namespace {

enum class Outcome
{
    Written,
    Failed,
    NoNamelessFiles
};

/// Writes the result into a nameless file of the result's folder and links it in when whole.
Outcome WriteNameless(const CHtmlFormatter& formatter, const std::string& source, const std::string& result,
                      bool upperCaseTags, bool indent, std::int64_t* sourceSize, std::int64_t* resultSize)
{
    const std::size_t slash = result.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : result.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? Outcome::NoNamelessFiles : Outcome::Failed;
    if (!formatter.ReformatInto(source.c_str(), fd, sourceSize, resultSize, upperCaseTags, indent)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return Outcome::Failed;
    }
    // Linking through /proc needs no privilege, unlike AT_EMPTY_PATH. The older result goes first:
    // a link never replaces a name.
    ::unlink(result.c_str());
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, result.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return error == ENOENT || error == EPERM || error == EXDEV ? Outcome::NoNamelessFiles : Outcome::Failed;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(result.c_str());
        errno = error;
        return Outcome::Failed;
    }
    return Outcome::Written;
}

/// Writes the result under its partial name and renames it into place when whole.
bool WriteThroughPartialFile(const CHtmlFormatter& formatter, const std::string& source, const std::string& result,
                             bool upperCaseTags, bool indent, std::int64_t* sourceSize, std::int64_t* resultSize)
{
    // A partial file left by a killed run is written over: the engine never opens it through a link.
    const std::string partial = PartialResultPathOf(result);
    if (formatter.Reformat(source.c_str(), partial.c_str(), sourceSize, resultSize, upperCaseTags, indent) &&
        std::rename(partial.c_str(), result.c_str()) == 0)
        return true;
    const int error = errno;
    ::unlink(partial.c_str());
    errno = error;
    return false;
}

} // namespace

std::string PartialResultPathOf(const std::string& result)
{
    return result + ".part";
}

bool WriteResultFile(const CHtmlFormatter& formatter, const std::string& source, const std::string& result,
                     bool upperCaseTags, bool indent, std::int64_t* sourceSize, std::int64_t* resultSize)
{
    struct stat old;
    const bool existed = ::lstat(result.c_str(), &old) == 0;
    if (existed) {
        struct stat src;
        if (!S_ISREG(old.st_mode) ||
            (::stat(source.c_str(), &src) == 0 && src.st_dev == old.st_dev && src.st_ino == old.st_ino)) {
            errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
            return false;
        }
    }
    const Outcome outcome = WriteNameless(formatter, source, result, upperCaseTags, indent, sourceSize, resultSize);
    if (outcome == Outcome::Written ||
        (outcome == Outcome::NoNamelessFiles &&
         WriteThroughPartialFile(formatter, source, result, upperCaseTags, indent, sourceSize, resultSize)))
        return true;
    const int error = errno;
    if (existed)
        ::unlink(result.c_str()); // an older result must not pass for this one
    errno = error;
    return false;
}

} // namespace bf
