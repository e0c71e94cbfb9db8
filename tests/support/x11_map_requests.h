#pragma once

// A stand-in window manager on a private X server, for tests of what a window shows a manager.

#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <poll.h>
#include <thread>
#include <vector>

namespace quillane::testing {

// Plays the part of a window manager that decides on the focus when a window maps: it takes the
// top-level windows' map requests, notes each window's _NET_WM_USER_TIME at that moment (what a
// manager that prevents focus stealing compares with the last input of the focused window), and
// maps them; size and place requests are granted as asked.
class MapRequests {
public:
    explicit MapRequests(const char* display) : connection_(xcb_connect(display, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const char name[] = "_NET_WM_USER_TIME";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
        userTime_ = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        const std::uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_generic_error_t* error =
            xcb_request_check(connection_, xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &redirect));
        taken_ = error == nullptr;
        std::free(error);
        if (taken_) thread_ = std::thread([this] { serve(); });
    }
    ~MapRequests() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        xcb_disconnect(connection_);
    }
    bool taken() const { return taken_; }
    // The user times the window had at its map requests so far (0: it had none).
    std::vector<std::uint32_t> userTimesOf(xcb_window_t window) {
        std::lock_guard lock(mutex_);
        return seen_[window];
    }

private:
    void serve() {
        pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
        while (!stop_) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (!event) {
                poll(&readable, 1, 20);
                continue;
            }
            const std::uint8_t kind = event->response_type & ~0x80;
            if (kind == XCB_MAP_REQUEST) {
                const xcb_window_t window = reinterpret_cast<xcb_map_request_event_t*>(event)->window;
                const std::uint32_t time = userTimeOn(window);
                {
                    std::lock_guard lock(mutex_);
                    seen_[window].push_back(time);
                }
                xcb_map_window(connection_, window);
            } else if (kind == XCB_CONFIGURE_REQUEST) {
                const auto* request = reinterpret_cast<xcb_configure_request_event_t*>(event);
                std::vector<std::uint32_t> values;
                const std::uint16_t mask = request->value_mask;
                if (mask & XCB_CONFIG_WINDOW_X) values.push_back(std::uint32_t(std::int32_t(request->x)));
                if (mask & XCB_CONFIG_WINDOW_Y) values.push_back(std::uint32_t(std::int32_t(request->y)));
                if (mask & XCB_CONFIG_WINDOW_WIDTH) values.push_back(request->width);
                if (mask & XCB_CONFIG_WINDOW_HEIGHT) values.push_back(request->height);
                if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values.push_back(request->border_width);
                if (mask & XCB_CONFIG_WINDOW_SIBLING) values.push_back(request->sibling);
                if (mask & XCB_CONFIG_WINDOW_STACK_MODE) values.push_back(request->stack_mode);
                xcb_configure_window(connection_, request->window, mask, values.data());
            } else if (kind == XCB_CIRCULATE_REQUEST) {
                const auto* request = reinterpret_cast<xcb_circulate_request_event_t*>(event);
                xcb_circulate_window(connection_, request->place, request->window);
            }
            std::free(event);
            xcb_flush(connection_);
        }
        const std::uint32_t none = 0;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &none);
        xcb_flush(connection_);
    }
    std::uint32_t userTimeOn(xcb_window_t window) {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, userTime_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::uint32_t time = 0;
        if (reply && xcb_get_property_value_length(reply) == 4) time = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return time;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_atom_t userTime_ = XCB_ATOM_NONE;
    bool taken_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::map<xcb_window_t, std::vector<std::uint32_t>> seen_;
};

}  // namespace quillane::testing
