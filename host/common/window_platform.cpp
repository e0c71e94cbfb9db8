#include "host/common/window_platform.h"

#include <QtGlobal>

namespace quillane::host {

WindowSystemEnvironment WindowSystemEnvironment::current() {
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("XDG_SESSION_TYPE"),
            qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("DISPLAY")};
}

QString chosenWindowPlatform(const WindowSystemEnvironment& environment) {
    if (!environment.qpaPlatform.isEmpty()) return {};
    if (environment.waylandDisplay.isEmpty()) return {};
    // A Wayland display beside an X11 one in a session that calls itself X11 is a nested
    // compositor the user started: the windows stay where the session is.
    const bool waylandSession = environment.sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
    if (!waylandSession && !environment.x11Display.isEmpty()) return {};
    return QStringLiteral("wayland;xcb");
}

void chooseWindowPlatform() {
    const QString platform = chosenWindowPlatform(WindowSystemEnvironment::current());
    if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform.toUtf8());
}

}  // namespace quillane::host
