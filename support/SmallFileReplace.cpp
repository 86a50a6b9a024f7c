// SPDX-License-Identifier: MIT
#include "support/SmallFileReplace.h"

#include "support/CodePage.h"
#include "support/LineEnds.h"
#include "support/NoThrow.h"
#include "support/Paths.h"
#include "support/PosixIo.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bf {

namespace {

// "~" + the file name, in the file's folder; empty when the path has no file name.
std::string TemporaryPathOf(const std::string& file)
{
    const std::size_t sep = FindLastChar(file, PathSeparator());
    const std::size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
    if (nameStart >= file.size())
        return std::string();
    std::string temp = file;
    temp.insert(nameStart, 1, '~');
    return temp;
}

// The file a symbolic link at `path` leads to, through any chain of links; `path` itself when it
// is no link. The file need not exist: a dangling link names the file to create. Empty for a
// chain of more than 40 links (as the system follows), and for a link to anything but a regular
// file: a link to a device must not see the device replaced by a file.
std::string ThroughLinks(std::string path)
{
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            return path;
        if (!S_ISLNK(st.st_mode))
            return hops == 0 || S_ISREG(st.st_mode) ? path : std::string();
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size())
            return std::string();
        target.resize(static_cast<std::size_t>(n));
        if (target.front() == PathSeparator()) {
            path = std::move(target);
            continue;
        }
        // A relative target counts from the link's own folder.
        const std::size_t sep = FindLastChar(path, PathSeparator());
        path = sep == std::string::npos ? target : path.substr(0, sep + 1) + target;
    }
    return std::string();
}

bool ReplaceWithBytes(const std::string& path, std::string_view bytes)
{
    if (!detail::IsSystemPath(path))
        return false;
    // A settings file that is a link keeps being one: the file it leads to is replaced, through
    // a copy beside that file, so the rename stays within one folder.
    const std::string file = ThroughLinks(path);
    const std::string temp = TemporaryPathOf(file);
    if (!detail::IsSystemPath(temp))
        return false;
    ::unlink(temp.c_str()); // a copy left over from an earlier attempt
    // O_EXCL: if the left-over copy could not be removed (a folder of that name, say), this call
    // did not make what is there and must neither write into it nor delete it.
    detail::UniqueFd out = detail::OpenFile(temp, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (!out.IsOpen())
        return false;
    // The copy must be complete on disk before it takes the file's name, or a crash could leave
    // an empty or partial file under it. rename(2) then swaps the names in one step, so there is
    // never a moment without the file.
    if (detail::WriteAndClose(out, bytes, true) && ::rename(temp.c_str(), file.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

} // namespace

bool ReplaceFileText(std::string_view path, std::string_view text)
{
    return detail::NoThrow([&] {
        std::string bytes;
        detail::AppendCrLf(bytes, text);
        return ReplaceWithBytes(NormalizedPath(path), bytes);
    });
}

bool ReplaceFileLines(std::string_view path, const std::vector<std::string>& lines)
{
    return detail::NoThrow([&] {
        std::string bytes;
        for (const std::string& line : lines) {
            detail::AppendCrLf(bytes, line);
            bytes.append("\r\n");
        }
        return ReplaceWithBytes(NormalizedPath(path), bytes);
    });
}

} // namespace bf
