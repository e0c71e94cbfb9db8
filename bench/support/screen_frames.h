#pragma once

// The frames an X screen shows, seen as a user's eye would: a DAMAGE object on the root window
// reports each time a program's drawing reaches the screen (on Xvfb a window's painting lands in
// the root's framebuffer, so the root's damage holds every window's), and XTEST input sent on the
// same connection, as xdotool sends it. A time from the input to the next damage is the time to
// the painted frame, whatever the program does in between.
#include "bench/support/process_cpu.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include <poll.h>
#include <time.h>
#include <sys/types.h>

namespace bench {

class ScreenFrames {
public:
    // With `everyDrawing`, each drawing request that reaches the screen is reported on its own,
    // stamped by the server when it drew it, also while the reader is away (drawnSinceLastCall
    // then tells each of them, late or not).
    explicit ScreenFrames(const QString& display, bool everyDrawing = false) {
        int screenNumber = 0;
        connection_ = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
        if (xcb_connection_has_error(connection_)) return;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
        const xcb_query_extension_reply_t* test = xcb_get_extension_data(connection_, &xcb_test_id);
        if (!damage || !damage->present || !test || !test->present) return;
        damageNotify_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        std::free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
        if (!screens.rem) return;
        damage_ = xcb_generate_id(connection_);
        xcb_damage_create(connection_, damage_, screens.data->root,
                          everyDrawing ? XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES : XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        sync();
        ready_ = !xcb_connection_has_error(connection_);
    }
    ~ScreenFrames() {
        if (connection_) xcb_disconnect(connection_);
    }
    ScreenFrames(const ScreenFrames&) = delete;
    ScreenFrames& operator=(const ScreenFrames&) = delete;

    bool ready() const { return ready_; }
    // The connection's socket: readable when a report may have come (for a program that waits in
    // its own event loop, as one that times its own window must).
    int fileDescriptor() const { return connection_ ? xcb_get_file_descriptor(connection_) : -1; }

    // Forgets the damage so far: the next report is of drawing after this call.
    void settle() {
        xcb_damage_subtract(connection_, damage_, XCB_NONE, XCB_NONE);
        sync();
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
    }

    // The frames drawn within `ms` with no input: how often the screen changes on its own.
    int framesWithin(int ms) {
        settle();
        int frames = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (nextDamageBefore(end)) {
            ++frames;
            settle();
        }
        return frames;
    }

    // The X server's times (ms) of the drawings that reached the screen since the last call, at
    // most one a read: drawings closer together than the reads count as one. Does not wait. The
    // server stamps by CLOCK_MONOTONIC in whole ms (32 bits): see sinceMs.
    std::vector<std::uint32_t> drawnSinceLastCall() {
        std::vector<std::uint32_t> times;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == damageNotify_)
                times.push_back(reinterpret_cast<xcb_damage_notify_event_t*>(event)->timestamp);
            std::free(event);
        }
        // The next drawing is reported again only once this damage is taken away.
        if (!times.empty()) {
            xcb_damage_subtract(connection_, damage_, XCB_NONE, XCB_NONE);
            xcb_flush(connection_);
        }
        return times;
    }

    // Presses and releases pointer `button` (4 a wheel notch up, 5 down) where the pointer is:
    // the milliseconds until the screen's next drawing; none within `timeoutMs`.
    std::optional<double> notch(int button, int timeoutMs) {
        settle();
        xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        const auto start = std::chrono::steady_clock::now();
        xcb_flush(connection_);
        if (!nextDamageBefore(start + std::chrono::milliseconds(timeoutMs))) return std::nullopt;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // Presses and releases pointer `button` where the pointer is, as a click; does not wait.
    void click(int button = 1) {
        xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(connection_);
    }

    // The key code the server's keyboard map gives `keysym` (unshifted); 0 when none has it.
    std::uint8_t keycodeOf(std::uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map =
            xcb_get_keyboard_mapping_reply(connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr);
        if (!map) return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        std::uint8_t found = 0;
        for (int code = 0; code < count && !found; ++code)
            if (map->keysyms_per_keycode > 0 && syms[code * map->keysyms_per_keycode] == keysym) found = static_cast<std::uint8_t>(setup->min_keycode + code);
        std::free(map);
        return found;
    }

    // Presses and releases the key of `keycode` for the window under the pointer: the
    // milliseconds until the screen's next drawing; none within `timeoutMs`.
    std::optional<double> key(std::uint8_t keycode, int timeoutMs) {
        settle();
        xcb_test_fake_input(connection_, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection_, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        const auto start = std::chrono::steady_clock::now();
        xcb_flush(connection_);
        if (!nextDamageBefore(start + std::chrono::milliseconds(timeoutMs))) return std::nullopt;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // CLOCK_MONOTONIC now, in ms.
    static double nowMs() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }
    // The ms from `fromMs` (CLOCK_MONOTONIC) to the server's stamp `stamp`, to the stamp's whole ms.
    static double sinceMs(std::uint32_t stamp, double fromMs) {
        const auto whole = static_cast<std::uint32_t>(static_cast<std::uint64_t>(fromMs));
        return double(static_cast<std::int32_t>(stamp - whole)) - (fromMs - std::floor(fromMs));
    }

    // Input that does not wait for its frame (for a program that waits in its own event loop, as
    // click does): the pointer moved to a point of the screen, a key pressed and released.
    void pointerAt(int x, int y) {
        xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root->root, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
        xcb_flush(connection_);
    }
    void press(std::uint8_t keycode) {
        xcb_test_fake_input(connection_, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection_, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(connection_);
    }

private:
    // A round trip: every event the server sent before it has arrived.
    void sync() {
        xcb_flush(connection_);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    bool nextDamageBefore(std::chrono::steady_clock::time_point end) {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool damaged = (event->response_type & 0x7f) == damageNotify_;
                std::free(event);
                if (damaged) return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0 || xcb_connection_has_error(connection_)) return false;
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(left));
        }
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_damage_damage_t damage_ = 0;
    std::uint8_t damageNotify_ = 0;
    bool ready_ = false;
};

}  // namespace bench
