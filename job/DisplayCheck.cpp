// SPDX-License-Identifier: MIT
#include "job/DisplayCheck.h"

#include <cstdlib>

namespace bf {

namespace {

// Decides from three environment values whether a window can be shown. A named X or Wayland
// display settles it at once; otherwise the platform list is walked entry by entry, and one entry
// that draws without a display is enough.
bool NeedsNoDisplay(std::string_view platform)
{
    for (std::string_view name : {"offscreen", "minimal", "minimalegl", "eglfs", "linuxfb", "vnc", "vkkhrdisplay"}) {
        if (platform == name)
            return true;
    }
    return false;
}

std::string_view Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

bool CanShowWindow(const DisplayEnvironment& env)
{
    if (!env.m_strDisplay.empty() || !env.m_strWaylandDisplay.empty())
        return true;
    std::string_view rest = env.m_strPlatform;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const std::string_view entry = rest.substr(0, end);
        // Without a ':' find gives npos and substr takes the whole entry; "vnc:size=800x600" is
        // cut to "vnc", which matches.
        if (NeedsNoDisplay(entry.substr(0, entry.find(':'))))
            return true;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return false;
}

bool CanShowWindowHere()
{
    return CanShowWindow({Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"), Variable("QT_QPA_PLATFORM")});
}

} // namespace bf
