// SPDX-License-Identifier: MIT
#include "job/ResultFiles.h"

#include "support/CodePage.h"
#include "support/Paths.h"

#include <cstdio>

namespace bf {

std::string ResultNameOf(std::string_view name)
{
    // No check for an existing prefix: the result of a page already named "~clean_a.htm" would be
    // "~clean_~clean_a.htm".
    return std::string(kResultPrefix) + std::string(name);
}

std::string ResultPathOf(std::string_view source)
{
    const std::string name = FileNameOf(source);
    if (name.empty())
        return {};
    const std::string folder = FolderOf(source);
    // A file directly in the root ("/a.htm") has no folder part, yet its result belongs beside it.
    const std::string path = NormalizedPath(source);
    // For "/a.htm" the path has 6 characters and the name 5, so the separator is all that precedes
    // the name; a bare "a.htm" has 5 and fails the test.
    const bool inRoot = path.size() == name.size() + 1 && path.front() == PathSeparator();
    if (folder.empty() && !inRoot)
        return {};
    return JoinPath(folder, ResultNameOf(name));
}

std::string FolderToOpen(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // A slash at 0 needs its own case, since substr(0, 0) would give an empty name; "/a/b.htm"
    // gives "/a".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool IsResultFileName(std::string_view name)
{
    return name.starts_with(kResultPrefix);
}

bool IsResultFileOf(const struct stat& there, const std::string& source)
{
    if (!S_ISREG(there.st_mode))
        return false;
    struct stat page;
    // A page that cannot be looked up counts as a different file, so a regular file under the
    // result's name is still accepted.
    return ::stat(source.c_str(), &page) != 0 || IsResultFileOf(there, page);
}

bool IsResultFileOf(const struct stat& there, const struct stat& page)
{
    // Inode numbers are unique only within one device, so both numbers must match before the two
    // are the same file.
    return S_ISREG(there.st_mode) && (page.st_dev != there.st_dev || page.st_ino != there.st_ino);
}

std::string FormatSizeText(std::int64_t n)
{
    char text[32];
    const long long v = n;
    // Negative counts also end here, without commas. Later groups are zero-padded: 1005 gives
    // "1,005".
    if (v < 1000)
        std::snprintf(text, sizeof text, "%lld", v);
    else if (v < 1000000)
        std::snprintf(text, sizeof text, "%lld,%03lld", v / 1000, v % 1000);
    else if (v < 1000000000)
        std::snprintf(text, sizeof text, "%lld,%03lld,%03lld", v / 1000000, (v / 1000) % 1000, v % 1000);
    else
        return {};
    return text;
}

} // namespace bf
