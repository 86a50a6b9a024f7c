// SPDX-License-Identifier: MIT
#include "support/ProgramParts.h"

#include "support/Files.h"
#include "support/Paths.h"

namespace bf {

// Finds a companion file by trying the executable's own folder first, then a folder fixed at build
// time and joined to it.
std::string_view InstalledFolderOf(ProgramPart part)
{
    // The build passes each folder relative to the installed executable's folder.
    switch (part) {
    case ProgramPart::kWindowModule:
        return BRACKENFOLD_INSTALLED_MODULE_DIR;
    case ProgramPart::kShippedData:
        return BRACKENFOLD_INSTALLED_DATA_DIR;
    case ProgramPart::kDocumentation:
        return BRACKENFOLD_INSTALLED_DOC_DIR;
    }
    return ".";
}

std::string ProgramPartPath(ProgramPart part, std::string_view name)
{
    std::string folder;
    if (!GetModuleFolder("", folder))
        return {};
    std::string beside = JoinPath(folder, name);
    if (FileExists(beside))
        return beside;
    // ".." is not resolved: "/opt/bin" with "../lib" gives "/opt/bin/../lib/" and the name, which
    // the system follows on opening.
    return JoinPath(JoinPath(folder, InstalledFolderOf(part)), name);
}

} // namespace bf
