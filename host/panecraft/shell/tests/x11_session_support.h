#pragma once

// The shell on a real X server: a private Xvfb started before the application object (one for
// the whole executable), driven with xdotool; the tests skip when Xvfb cannot be started. The
// support the X11 session tests share.

#include "host/panecraft/shell/context.h"
#include "host/panecraft/shell/hot_key_manager.h"
#include "host/panecraft/shell/keyboard_map_manager.h"
#include "host/panecraft/shell/menu_manager.h"
#include "host/panecraft/shell/screen_manager.h"
#include "host/panecraft/shell/status_item_manager.h"
#include "host/panecraft/shell/window_manager.h"
#include "host/panecraft/shell/tests/shell_test_support.h"

#include "kit/async/detached.h"
#include "kit/async/event_wait.h"
#include "kit/engine/basic_message_channel.h"
#include "kit/engine/method_channel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include <xcb/xcb.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace panecraft::x11_session {

using testing::entry;
using testing::map;

// The X server of this executable, started before main() creates the application object.
struct XServer {
    pid_t pid = 0;
    bool running = false;

    XServer() {
        // Xvfb picks a free display itself (-displayfd) and writes its number into the pipe once
        // it takes connections, so that executables starting side by side never race for one.
        int written[2];
        if (pipe2(written, O_CLOEXEC) != 0) return;
        const std::string fd = std::to_string(written[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-nolisten", "tcp", "-screen", "0", "1280x800x24", "-nocursor"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid = fork();
        if (pid < 0) {
            close(written[0]);
            close(written[1]);
            return;
        }
        if (pid == 0) {
            // The server goes with this process, also when a test crashes.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            fcntl(written[1], F_SETFD, 0);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(written[1]);
        // Bounded wait for the server's display number: an external process, not a timer of the
        // shell.
        std::string number;
        pollfd ready{written[0], POLLIN, 0};
        char c = 0;
        while (number.find('\n') == std::string::npos && poll(&ready, 1, 10000) > 0 && read(written[0], &c, 1) == 1) number += c;
        close(written[0]);
        if (number.find('\n') == std::string::npos) return;
        const std::string name = ":" + number.substr(0, number.find('\n'));
        setenv("DISPLAY", name.c_str(), 1);
        // No desktop bus in this session: tray icons go to the X11 tray the test runs.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        running = true;
    }
    ~XServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
};
inline XServer x_server;

// Waits for X events, at most `ms` milliseconds, sleeping between them (kit::runEventsUntil).
// What arrives on a connection of the test's own (the tray's, the window manager's) wakes no
// round: their polls in `done` run at least every 10 ms.
inline bool wait_until(const std::function<bool()>& done, int ms = 10000) {
    return kit::runEventsUntil(done, std::chrono::milliseconds(ms));
}

inline bool xdotool(const QStringList& args) { return QProcess::execute("xdotool", args) == 0; }

struct Program {
    kit::EngineInstance* engine;
    kit::BasicMessageChannel dispatcher;
    std::vector<Value> broadcasts;
    // Calls of the shell to this program's window: drop-target and drag-source methods.
    std::vector<WindowMethodCall> window_calls;
    DragEffect drop_effect = DragEffect::None;
    std::vector<MethodCall> menu_events;
    std::vector<MethodCall> hot_key_events;
    std::vector<MethodCall> status_item_events;
    std::vector<KeyboardMap> keyboard_changes;

    explicit Program(kit::EngineInstance& e) : engine(&e), dispatcher(e.uiMessenger(), kWindowDispatcherChannel) {
        dispatcher.setMessageHandler([this](Value message) -> QCoro::Task<Value> {
            if (auto call = window_method_channel::decode_method_call(message)) {
                window_calls.push_back(*call);
                if (call->method == "DragDriver.draggingUpdated") co_return map({{"result", to_value(DragResult{drop_effect})}});
                co_return map({{"result", Value()}});
            }
            broadcasts.push_back(message);
            co_return Value();
        });
        kit::MethodChannel(e.uiMessenger(), kMenuManagerChannel).setMethodCallHandler([this](MethodCall c) -> QCoro::Task<Value> {
            menu_events.push_back(c);
            co_return Value();
        });
        kit::MethodChannel(e.uiMessenger(), kKeyboardMapManagerChannel).setMethodCallHandler([this](MethodCall c) -> QCoro::Task<Value> {
            if (auto map = from_value<KeyboardMap>(c.arguments); map && c.method == "KeyboardMap.onChanged")
                keyboard_changes.push_back(*map);
            co_return Value();
        });
        kit::MethodChannel(e.uiMessenger(), kHotKeyManagerChannel).setMethodCallHandler([this](MethodCall c) -> QCoro::Task<Value> {
            hot_key_events.push_back(c);
            co_return Value();
        });
        kit::MethodChannel(e.uiMessenger(), kStatusItemManagerChannel).setMethodCallHandler([this](MethodCall c) -> QCoro::Task<Value> {
            status_item_events.push_back(c);
            co_return Value();
        });
    }

    std::shared_ptr<std::optional<Value>> send(std::int64_t target, const std::string& method, Value arguments = {},
                                               const char* channel = kWindowManagerInnerChannel) {
        auto answer = std::make_shared<std::optional<Value>>();
        kit::startDetached([](kit::BasicMessageChannel ch, Value envelope, std::shared_ptr<std::optional<Value>> out) -> QCoro::Task<> {
            *out = co_await ch.send(envelope);
        }(dispatcher, map({{"targetWindowHandle", Value(target)}, {"channel", Value(channel)},
                            {"method", Value(method)}, {"arguments", arguments}}),
                                              answer));
        return answer;
    }
    Value call(std::int64_t target, const std::string& method, Value arguments = {}) {
        auto answer = send(target, method, std::move(arguments));
        wait_until([&] { return answer->has_value(); });
        return answer->value_or(Value("no answer"));
    }
    struct Outcome {
        std::optional<Value> value;
        std::optional<std::string> error;
    };
    Outcome invoke(const char* channel, const std::string& method, Value arguments) {
        auto out = std::make_shared<std::optional<Outcome>>();
        kit::startDetached([](kit::MethodChannel ch, std::string m, Value a, std::shared_ptr<std::optional<Outcome>> o) -> QCoro::Task<> {
            try {
                Value value = co_await ch.invokeMethod(m, a);
                *o = Outcome{std::move(value), std::nullopt};
            } catch (const kit::PlatformException& e) {
                *o = Outcome{std::nullopt, e.code()};
            }
        }(kit::MethodChannel(engine->uiMessenger(), channel), method, std::move(arguments), out));
        wait_until([&] { return out->has_value(); });
        return out->value_or(Outcome{});
    }
    std::vector<const WindowMethodCall*> calls_of(const char* method) const {
        std::vector<const WindowMethodCall*> out;
        for (const auto& call : window_calls)
            if (call.method == method) out.push_back(&call);
        return out;
    }
    bool heard(const char* event) const {
        for (const Value& b : broadcasts)
            if (const Value* m = entry(b, "message"); m && *m == Value(event)) return true;
        return false;
    }
};

class X11SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x_server.running || QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server for this test";
        options_ = ContextOptions::default_options();
        options_.application_namespace = "com.quillane";
        options_.last_engine_removed_action = [](const ContextRef&) {};
        options_.engine_entrypoint = [this](kit::EngineInstance& engine) {
            auto program = std::make_shared<Program>(engine);
            engine.keepAlive(program);
            programs_.push_back(program);
        };
        context_ = *ContextImpl::new_(options_);
    }
    void TearDown() override {
        context_.reset();
        QCoreApplication::processEvents();
    }

    std::pair<WindowHandle, Program*> open_main_window() {
        const std::size_t before = programs_.size();
        auto handle = (*context_)->window_manager.borrow_mut()->create_window(Value(), std::nullopt);
        EXPECT_TRUE(handle.has_value());
        wait_until([&] { return programs_.size() > before; });
        Program* program = programs_.back().get();
        program->call(handle->value, "WindowManager.initWindow");
        return {*handle, program};
    }

    ContextOptions options_;
    std::optional<ContextRef> context_;
    std::vector<std::shared_ptr<Program>> programs_;
};

}  // namespace panecraft::x11_session
