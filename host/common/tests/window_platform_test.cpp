/*
 * Checks chosenWindowPlatform against a table of environments. The native list "wayland;xcb" is
 * expected only with a Wayland display, a session type that is Wayland or empty, and no platform
 * set beforehand. The remaining rows expect an empty string.
 */
#include "host/common/window_platform.h"

#include <gtest/gtest.h>

namespace quillane::host {
namespace {

TEST(WindowPlatform, WaylandSessionsGetNativeWindowsWithX11AsTheFallback) {
    struct Case {
        const char* what;
        WindowSystemEnvironment environment;
        const char* expected;
    };
    // The environment's values are, in order, the platform already set, the session type, the
    // Wayland display and the X display. An empty one counts as not set.
    const Case cases[] = {
        {"GNOME on Wayland, XWayland beside it", {"", "wayland", "wayland-0", ":0"}, "wayland;xcb"},
        {"a session type in capitals", {"", "Wayland", "wayland-0", ":0"}, "wayland;xcb"},
        {"a bare compositor without a session type or X server", {"", "", "wayland-1", ""}, "wayland;xcb"},
        {"an X11 session", {"", "x11", "", ":0"}, ""},
        {"a nested compositor inside an X11 session", {"", "x11", "wayland-1", ":0"}, ""},
        {"a Wayland session type without a Wayland display", {"", "wayland", "", ":0"}, ""},
        {"the user's own choice on Wayland", {"xcb", "wayland", "wayland-0", ":0"}, ""},
        {"the tests' offscreen platform", {"offscreen", "", "wayland-0", ""}, ""},
        {"no display at all", {"", "tty", "", ""}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(chosenWindowPlatform(c.environment), QString::fromLatin1(c.expected)) << c.what;
}

}  // namespace
}  // namespace quillane::host
