// SPDX-License-Identifier: MIT
#include "job/DisplayCheck.h"

#include <gtest/gtest.h>

namespace bf::test {
namespace {

// A non-empty X or Wayland display is enough, even with xcb named as the platform. With both
// empty, the platform text decides: entries are separated by semicolons, options after a colon are
// ignored, and one entry that needs no display suffices. So "xcb;offscreen" passes, while
// "offscreenx" fails because the name must match whole.
TEST(CanShowWindowTest, NeedsADisplayOrAPlatformThatDrawsWithoutOne)
{
    struct Case
    {
        const char* what;
        // Initialised in the order X display, Wayland display, platform.
        DisplayEnvironment env;
        bool want;
    } cases[] = {
        {"nothing set", {"", "", ""}, false},
        {"X display", {":0", "", ""}, true},
        {"Wayland display", {"", "wayland-0", ""}, true},
        {"offscreen", {"", "", "offscreen"}, true},
        {"offscreen with options", {"", "", "offscreen:fontengine=freetype"}, true},
        {"minimal", {"", "", "minimal"}, true},
        {"framebuffer", {"", "", "linuxfb:fb=/dev/fb0"}, true},
        {"xcb without a display", {"", "", "xcb"}, false},
        {"wayland without a display", {"", "", "wayland"}, false},
        {"a list, the second needs none", {"", "", "xcb;offscreen"}, true},
        {"a list that needs a display", {"", "", "wayland;xcb"}, false},
        {"a name that only begins like one", {"", "", "offscreenx"}, false},
        {"xcb with a display", {":1", "", "xcb"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CanShowWindow(c.env), c.want);
    }
}

} // namespace
} // namespace bf::test
