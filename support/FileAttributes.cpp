// SPDX-License-Identifier: MIT
#include "support/FileAttributes.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <sys/xattr.h>
#include <vector>

namespace bf {

namespace {

/// True for the attributes the system keeps for itself rather than the file's owner: security
/// labels and capabilities, and the trusted.* names only an administrator may see.
bool KeptBySystem(std::string_view name)
{
    return name.starts_with("security.") || name.starts_with("trusted.");
}

/// True when a failure to set or remove `name` only says this process may not do so.
bool MayPassOver(std::string_view name, int error)
{
    return KeptBySystem(name) && (error == EPERM || error == EACCES || error == ENOTSUP);
}

/// Calls `fill(buffer, size)` (an flistxattr or fgetxattr) until the whole answer fits, as it may
/// grow between asking its size and reading it. False with errno on failure.
template <typename Fill>
bool ReadGrowing(std::string& out, Fill fill)
{
    for (;;) {
        const ssize_t size = fill(nullptr, 0);
        if (size < 0)
            return false;
        if (size == 0) { // nothing to read, which most files have
            out.clear();
            return true;
        }
        out.resize(static_cast<std::size_t>(size));
        const ssize_t got = fill(out.data(), out.size());
        if (got >= 0) {
            out.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

/// The attribute names of the open file; none where its file system keeps no attributes.
bool ListNames(int fd, std::vector<std::string>& names)
{
    names.clear();
    std::string list;
    if (!ReadGrowing(list, [fd](char* buffer, std::size_t size) { return ::flistxattr(fd, buffer, size); }))
        return errno == ENOTSUP;
    // The names follow each other, each ended by a NUL byte.
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = std::min(list.find('\0', at), list.size());
        if (end > at)
            names.emplace_back(list, at, end - at);
        at = end + 1;
    }
    return true;
}

} // namespace

bool CopyExtendedAttributes(int fromFd, int toFd)
{
    std::vector<std::string> wanted, present;
    if (!ListNames(fromFd, wanted) || !ListNames(toFd, present))
        return false;
    for (const std::string& name : wanted) {
        std::string value;
        if (!ReadGrowing(value, [fromFd, &name](char* buffer, std::size_t size) {
                return ::fgetxattr(fromFd, name.c_str(), buffer, size);
            })) {
            if (errno == ENODATA)
                continue; // removed since it was listed
            return false;
        }
        if (::fsetxattr(toFd, name.c_str(), value.data(), value.size(), 0) != 0 && !MayPassOver(name, errno))
            return false;
    }
    // A new file may have been given attributes of its own, such as an access control list
    // inherited from its folder's default one; the original had none of them.
    for (const std::string& name : present) {
        if (std::find(wanted.begin(), wanted.end(), name) != wanted.end())
            continue;
        if (::fremovexattr(toFd, name.c_str()) != 0 && errno != ENODATA && !MayPassOver(name, errno))
            return false;
    }
    return true;
}

} // namespace bf
