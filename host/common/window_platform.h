#pragma once

// Which of Qt's window-system platforms the processes start on. In a Wayland session the windows
// are native Wayland clients, with X11 as the fallback where Qt's Wayland platform is not
// installed (Qt 6.4 itself stays on X11 under GNOME's Wayland session, and on a bare compositor
// without XDG_SESSION_TYPE it would look for an X server that is not there). An X11 session, and
// a platform the user chose with QT_QPA_PLATFORM, are left as they are.

#include <QString>

namespace quillane::host {

struct WindowSystemEnvironment {
    QString qpaPlatform;   // QT_QPA_PLATFORM
    QString sessionType;   // XDG_SESSION_TYPE
    QString waylandDisplay;  // WAYLAND_DISPLAY
    QString x11Display;    // DISPLAY

    static WindowSystemEnvironment current();
};

// The platform list to give Qt ("wayland;xcb"), or empty to leave Qt's own choice.
QString chosenWindowPlatform(const WindowSystemEnvironment& environment);

// Sets QT_QPA_PLATFORM before the application object exists, when a choice is due.
void chooseWindowPlatform();

}  // namespace quillane::host
