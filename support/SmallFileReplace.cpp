// SPDX-License-Identifier: MIT
#include "support/SmallFileReplace.h"

#include "support/CodePage.h"
#include "support/LineEnds.h"
#include "support/NoThrow.h"
#include "support/Paths.h"
#include "support/PosixIo.h"

#include <cstdio>
#include <fcntl.h>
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

bool ReplaceWithBytes(const std::string& file, std::string_view bytes)
{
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
