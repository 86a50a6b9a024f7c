// SPDX-License-Identifier: MIT
// The path routines that only look at the text of a path.
#include "support/Paths.h"

#include "support/CodePage.h"
#include "support/NoThrow.h"

namespace bf {

using detail::NoThrow;

bool WindowsPathRules()
{
    // Shift_JIS paths are Windows paths (support/CodePage.h), where a command line or a settings
    // line may wrap a path in quotes and pad it with blanks. A POSIX name is exactly its bytes.
    return PathSeparator() == '\\';
}

std::string_view PathTextOf(std::string_view text)
{
    return WindowsPathRules() ? TrimmedWhiteSpace(text) : text;
}

bool NormalizePath(std::string& path)
{
    const bool windows = WindowsPathRules();
    if (windows)
        TrimWhiteSpace(path);

    // The output is never longer than the input, so the path is compacted in place: nothing is
    // allocated and nothing can fail. `out` never passes `in`, and the bytes from `in` on are
    // still the input's.
    const char sep = PathSeparator();
    std::size_t out = 0;
    char previous = '\0';
    for (std::size_t in = 0; in < path.size();) {
        const std::size_t len = CharLength(path, in);
        const char c = path[in];
        // A byte that was dropped still counts as the previous one, so a separator after a
        // dropped quote survives: a\"\b keeps both separators.
        const bool drop = len == 1 && ((windows && c == '"') || (c == sep && previous == sep));
        if (!drop) {
            for (std::size_t k = 0; k < len; ++k)
                path[out++] = path[in + k];
        }
        previous = c;
        in += len;
    }
    path.resize(out);

    // White space that sat inside the quotes is now at the ends.
    if (windows)
        TrimWhiteSpace(path);
    return true;
}

std::string NormalizedPath(std::string_view path)
{
    return NoThrow([&] {
        std::string copy(path);
        NormalizePath(copy);
        return copy;
    });
}

std::string NormalizedFolderPath(std::string_view path)
{
    std::string folder = NormalizedPath(path);
    if (!folder.empty() && FindLastChar(folder, PathSeparator()) == folder.size() - 1)
        folder.pop_back();
    return folder;
}

bool GetFileNamePart(std::string_view path, std::string& name)
{
    name.clear();
    return NoThrow([&] {
        const std::string copy = NormalizedPath(path);
        if (copy.empty())
            return false;
        const std::size_t sep = FindLastChar(copy, PathSeparator());
        name.assign(copy, sep == std::string::npos ? 0 : sep + 1);
        return !name.empty();
    });
}

bool GetFolderPart(std::string_view path, std::string& folder)
{
    folder.clear();
    return NoThrow([&] {
        const std::string copy = NormalizedPath(path);
        const std::size_t sep = FindLastChar(copy, PathSeparator());
        if (sep == std::string::npos)
            return false;
        folder.assign(copy, 0, sep);
        return !folder.empty();
    });
}

bool GetExtensionPart(std::string_view path, std::string& extension)
{
    extension.clear();
    return NoThrow([&] {
        std::string name;
        if (!GetFileNamePart(path, name))
            return false;
        const std::size_t dot = FindLastChar(name, '.');
        if (dot == std::string::npos)
            return false;
        extension.assign(name, dot);
        return true;
    });
}

std::string FolderOf(std::string_view path)
{
    std::string folder;
    GetFolderPart(path, folder);
    return folder;
}

std::string FileNameOf(std::string_view path)
{
    std::string name;
    GetFileNamePart(path, name);
    return name;
}

std::string ExtensionOf(std::string_view path)
{
    std::string extension;
    GetExtensionPart(path, extension);
    return extension;
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    return NoThrow([&] {
        std::string joined;
        joined.reserve(folder.size() + 1 + name.size());
        joined.append(folder).append(1, PathSeparator()).append(name);
        if (!NormalizePath(joined))
            return std::string();
        return joined;
    });
}

} // namespace bf
