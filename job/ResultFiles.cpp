// SPDX-License-Identifier: MIT
#include "job/ResultFiles.h"

#include "support/Paths.h"

#include <cstdio>

namespace bf {

std::string ResultPathOf(std::string_view source)
{
    const std::string folder = FolderOf(source);
    const std::string name = FileNameOf(source);
    if (folder.empty() || name.empty())
        return {};
    return JoinPath(folder, std::string(kResultPrefix) + name);
}

bool IsResultFileName(std::string_view name)
{
    return name.starts_with(kResultPrefix);
}

std::string FormatSizeText(std::int64_t n)
{
    char text[32];
    const long long v = n;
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
