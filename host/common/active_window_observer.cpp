#include "host/common/active_window_observer.h"

#include <QAbstractNativeEventFilter>
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <xcb/xcb.h>

#include <cstring>
#include <optional>

namespace quillane::host {
namespace {

constexpr int kIconSize = 256;

xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
    auto cookie = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The whole value of a window property, or none.
std::optional<std::vector<std::uint8_t>> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t atom,
                                                  xcb_atom_t type, std::uint8_t* format = nullptr) {
    auto cookie = xcb_get_property(connection, 0, window, atom, type, 0, 1 << 24);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
    const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    if (format) *format = reply->format;
    return std::vector<std::uint8_t>(data, data + length);
}

// The largest picture of a _NET_WM_ICON value (width, height, then ARGB pixels, repeated),
// scaled to 256x256 and written as PNG.
std::optional<std::vector<std::uint8_t>> icon_png(const std::vector<std::uint8_t>& raw) {
    const auto* words = reinterpret_cast<const std::uint32_t*>(raw.data());
    const std::size_t count = raw.size() / 4;
    QImage best;
    for (std::size_t at = 0; at + 2 <= count;) {
        const std::size_t width = words[at], height = words[at + 1];
        if (width == 0 || height == 0 || width > 4096 || height > 4096 || at + 2 + width * height > count) break;
        if (best.isNull() || width * height > std::size_t(best.width()) * std::size_t(best.height())) {
            QImage image(int(width), int(height), QImage::Format_ARGB32);
            for (std::size_t y = 0; y < height; ++y)
                std::memcpy(image.scanLine(int(y)), words + at + 2 + y * width, width * 4);
            best = image;
        }
        at += 2 + width * height;
    }
    if (best.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    best.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(&buffer, "PNG");
    return std::vector<std::uint8_t>(png.begin(), png.end());
}

class X11ActiveWindowObserver : public ActiveWindowObserver, public QAbstractNativeEventFilter {
public:
    X11ActiveWindowObserver(xcb_connection_t* connection, Report report) : connection_(connection), report_(std::move(report)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        active_ = intern(connection_, "_NET_ACTIVE_WINDOW");
        icon_ = intern(connection_, "_NET_WM_ICON");
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        qApp->installNativeEventFilter(this);
    }
    ~X11ActiveWindowObserver() override {
        if (qApp) qApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == root_ && notify->atom == active_) report_active();
        return false;
    }

private:
    void report_active() {
        auto value = property(connection_, root_, active_, XCB_ATOM_WINDOW);
        if (!value || value->size() < 4) return;
        xcb_window_t window;
        std::memcpy(&window, value->data(), 4);
        // Nothing in front, or a window that names no application (no class or no icon, as a
        // plain terminal's): an application without a name, so that the one in front before is
        // no longer taken for the one in front now.
        const AppInfo unnamed;
        if (window == XCB_WINDOW_NONE) return report_(unnamed);
        auto wm_class = property(connection_, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        if (!wm_class) return report_(unnamed);
        // "instance\0class\0"
        const std::string text(wm_class->begin(), wm_class->end());
        const std::string instance = text.substr(0, text.find('\0'));
        const std::size_t class_start = instance.size() + 1;
        const std::string name = class_start < text.size() ? text.substr(class_start, text.find('\0', class_start) - class_start) : "";
        auto raw_icon = property(connection_, window, icon_, XCB_ATOM_CARDINAL);
        if (instance.empty() || name.empty() || !raw_icon) return report_(unnamed);
        auto png = icon_png(*raw_icon);
        if (!png) return report_(unnamed);
        report_(AppInfo{name, instance, std::move(*png)});
    }

    xcb_connection_t* connection_;
    Report report_;
    xcb_window_t root_ = 0;
    xcb_atom_t active_ = XCB_ATOM_NONE;
    xcb_atom_t icon_ = XCB_ATOM_NONE;
};

}  // namespace

std::unique_ptr<ActiveWindowObserver> ActiveWindowObserver::start(Report report) {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return nullptr;
    return std::make_unique<X11ActiveWindowObserver>(x11->connection(), std::move(report));
}

}  // namespace quillane::host
