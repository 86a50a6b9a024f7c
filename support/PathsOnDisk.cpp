// SPDX-License-Identifier: MIT
// The path routines that look at the disk or at the running program.
#include "support/NoThrow.h"
#include "support/Paths.h"
#include "support/PosixIo.h"

#include <climits>
#include <cstdlib>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bf {

using detail::NoThrow;

namespace {

struct ModuleSearch
{
    std::string_view want;
    std::string found;
    bool ok = false;
};

int MatchLoadedObject(dl_phdr_info* info, std::size_t, void* data) noexcept
{
    auto& search = *static_cast<ModuleSearch*>(data);
    const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
    if (name.empty())
        return 0; // the program itself, asked for with an empty module name instead
    // The loader reports POSIX paths, whatever code page the program scans paths in.
    const std::size_t slash = name.rfind('/');
    const std::string_view fileName = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (name != search.want && fileName != search.want)
        return 0;
    try {
        search.found.assign(name);
        search.ok = true;
    } catch (const std::exception&) {
    }
    return 1;
}

bool ReadProgramPath(std::string& raw)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // A result that fills the whole buffer may have been cut short.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer)
        return false;
    raw.assign(buffer, static_cast<std::size_t>(n));
    return true;
}

} // namespace

bool GetLongPath(std::string_view path, std::string& longPath)
{
    longPath.clear();
    return NoThrow([&] {
        std::string copy = NormalizedFolderPath(path);
        // PATH_MAX counts the terminating NUL. A component longer than NAME_MAX is refused by
        // lstat itself (ENAMETOOLONG).
        if (!detail::IsSystemPath(copy) || copy.size() >= PATH_MAX)
            return false;
        // lstat walks every folder of the path, so it succeeds only when all of them exist; the
        // last component may be a symbolic link, even a dangling one. The names need no
        // rebuilding: POSIX file systems have no short aliases.
        struct stat st;
        if (::lstat(copy.c_str(), &st) != 0)
            return false;
        longPath = std::move(copy);
        return true;
    });
}

bool GetModulePath(std::string_view module, std::string& path)
{
    path.clear();
    return NoThrow([&] {
        std::string raw;
        if (module.empty()) {
            if (!ReadProgramPath(raw))
                return false;
        } else {
            ModuleSearch search{module, {}, false};
            ::dl_iterate_phdr(MatchLoadedObject, &search);
            if (!search.ok)
                return false;
            raw = std::move(search.found);
        }
        if (!NormalizePath(raw))
            return false;
        return GetLongPath(raw, path);
    });
}

bool GetModuleFolder(std::string_view module, std::string& folder)
{
    folder.clear();
    std::string path;
    return GetModulePath(module, path) && GetFolderPart(path, folder);
}

std::string ModuleFolderOf(std::string_view module)
{
    return NoThrow([&] {
        if (module.empty()) {
            const char* home = std::getenv("BRACKENFOLD_HOME");
            std::string homeFolder = NormalizedFolderPath(home ? home : "");
            if (!homeFolder.empty())
                return homeFolder;
        }
        std::string folder;
        GetModuleFolder(module, folder);
        return folder;
    });
}

} // namespace bf
