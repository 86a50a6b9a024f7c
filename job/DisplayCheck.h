// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace bf {

/// What the window needs of the environment: the values of DISPLAY, WAYLAND_DISPLAY and
/// QT_QPA_PLATFORM (empty when unset).
struct DisplayEnvironment
{
    std::string_view m_strDisplay;
    std::string_view m_strWaylandDisplay;
    std::string_view m_strPlatform;
};

/// True when a window can be shown: an X or Wayland display is named, or QT_QPA_PLATFORM lists a
/// platform that draws without one (offscreen, minimal, minimalegl, eglfs, linuxfb, vnc,
/// vkkhrdisplay; each entry of its ";"-separated list may carry ":options").
bool CanShowWindow(const DisplayEnvironment& env);

/// CanShowWindow for this process's environment.
bool CanShowWindowHere();

} // namespace bf
