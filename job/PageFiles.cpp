// SPDX-License-Identifier: MIT
#include "job/PageFiles.h"

#include "job/ResultFiles.h"
#include "support/CodePage.h"
#include "support/Paths.h"

#include <string>

namespace bf {

bool IsHtmlExtension(std::string_view extension)
{
    // Only the single-byte letters fold; the extension is compared whole.
    const std::string upper = AsciiUpper(extension);
    return upper == ".HTML" || upper == ".HTM";
}

bool IsListedPageName(std::string_view name)
{
    return IsHtmlExtension(ExtensionOf(name)) && !IsResultFileName(name);
}

} // namespace bf
