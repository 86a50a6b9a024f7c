// SPDX-License-Identifier: MIT
#include "job/CommandLine.h"

#include "support/CodePage.h"
#include "support/Files.h"
#include "support/Paths.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace bf {

namespace {

// Sorts command-line arguments into pages that can be cleaned and others, and words the reason for
// a refusal. IsCleanableArgument is the one test behind both collectors and WhyNotCleanable, so
// what is accepted and what is explained cannot drift apart.
std::size_t SkipQuotesAndSpaces(std::string_view s, std::size_t pos)
{
    while (pos < s.size() && (s[pos] == '"' || s[pos] == ' '))
        ++pos;
    return pos;
}

} // namespace

bool IsCleanableArgument(std::string_view path)
{
    return !path.empty() && FileExists(path) && IsHtmlExtension(ExtensionOf(path));
}

std::string WhyNotCleanable(std::string_view path)
{
    if (IsCleanableArgument(path))
        return {};
    const std::string copy(path);
    struct stat st;
    if (copy.empty() || copy.find('\0') != std::string::npos)
        return "no such file";
    // stat follows links, so ENOENT can also mean that the link exists and its target does not;
    // lstat then succeeds on the link itself.
    if (::stat(copy.c_str(), &st) != 0) {
        // Saved at once, since the lstat below may overwrite errno.
        const int error = errno;
        struct stat link;
        if (error == ENOENT && ::lstat(copy.c_str(), &link) == 0)
            return "a link to a missing file";
        return error == ENOENT ? "no such file" : std::strerror(error);
    }
    if (S_ISDIR(st.st_mode))
        return "a folder";
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    // The path exists and is a regular file, so the extension is the remaining reason.
    return "not an .html or .htm file";
}

void CollectCommandLineFiles(const std::vector<std::string>& args, std::vector<std::string>& files,
                             std::vector<std::string>* rejected)
{
    for (const std::string& arg : args) {
        if (IsCleanableArgument(arg))
            files.push_back(arg);
        else if (rejected)
            rejected->push_back(arg);
    }
}

void CollectFilesFromCommandLineText(std::string_view commandLine, std::vector<std::string>& files)
{
    const std::string upper = AsciiUpper(commandLine);
    std::size_t start = std::string::npos;
    // The names are tried in this order and the first one found wins, even if another stands
    // earlier in the text. Its offset is then used in the original text, so upper-casing must keep
    // positions.
    for (std::string_view name : {"BRACKENFOLD.EXE", "BRACKE~1.EXE", "BRACKE~2.EXE", "BRACKE~3.EXE", "BRACKE~4.EXE"}) {
        const std::size_t at = upper.find(name);
        if (at != std::string::npos) {
            start = at + name.size();
            break;
        }
    }
    if (start == std::string::npos)
        return;
    std::size_t pos = SkipQuotesAndSpaces(commandLine, start);
    std::size_t tokenStart = pos;
    // After `BRACKENFOLD.EXE" "a.html" "b.html"` the scan starts at a.html, takes it at its
    // closing quote, skips quote, blank and quote, and goes on at b.html. Blanks inside a name do
    // not split it.
    while (pos < commandLine.size()) {
        if (commandLine[pos] != '"') {
            ++pos;
            continue;
        }
        // A Windows command line pads its arguments with blanks that are no part of them.
        const std::string_view token = TrimmedWhiteSpace(commandLine.substr(tokenStart, pos - tokenStart));
        if (IsCleanableArgument(token))
            files.emplace_back(token);
        pos = SkipQuotesAndSpaces(commandLine, pos);
        tokenStart = pos;
    }
}

} // namespace bf
