// Starts the active-window observer on an X server, then plays another application: makes a
// window with a class and an icon and marks it active on the root window, as a window manager
// does. Prints what the observer reported and exits 0, or exits 2 when nothing came in time.
// With --stay it prints the same and keeps its window (the application in front) until it is
// ended.
#include "host/common/active_window_observer.h"

#include <QGuiApplication>
#include <QImage>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t out = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const bool stay = QCoreApplication::arguments().contains(QStringLiteral("--stay"));
    bool reported = false;
    auto observer = quillane::host::ActiveWindowObserver::start([stay, &reported](const quillane::host::AppInfo& info) {
        if (info.bundleId.empty()) return;  // a window that names no application
        const QImage icon = QImage::fromData(info.icon.data(), int(info.icon.size()), "PNG");
        std::printf("ACTIVE %s %s %dx%d\n", info.name.c_str(), info.bundleId.c_str(), icon.width(), icon.height());
        std::fflush(stdout);
        reported = true;
        if (!stay) QCoreApplication::exit(0);
    });
    if (!observer) return 3;

    int screen_number = 0;
    xcb_connection_t* other = xcb_connect(nullptr, &screen_number);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    const xcb_window_t window = xcb_generate_id(other);
    xcb_create_window(other, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    const char wm_class[] = "probe\0Probe";
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wm_class, wm_class);
    const std::uint32_t icon[] = {2, 2, 0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff};
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, window, atom(other, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32, 6, icon);
    QTimer::singleShot(200, [&] {
        xcb_change_property(other, XCB_PROP_MODE_REPLACE, screen->root, atom(other, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW,
                            32, 1, &window);
        xcb_flush(other);
    });
    QTimer::singleShot(10000, [&reported] {
        if (!reported) QCoreApplication::exit(2);
    });
    const int status = app.exec();
    xcb_disconnect(other);
    return status;
}
