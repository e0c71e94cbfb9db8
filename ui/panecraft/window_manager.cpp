/*
 * Carries calls and events between the app's engine and the native shell over one message channel.
 * A Window method goes through call to invokeMethod, which wraps it in an envelope addressed by
 * handle and unwraps the reply or throws. In the other direction handleMessage sends method calls
 * to one handler per channel and plain messages to the registered handlers, among them
 * WindowManager::onMessage, which passes them to the window they came from. initialize has to
 * complete first, since it builds the window list and starts the routing. Some operations, such as
 * Window::show and createWindow, finish on a later event and not on the reply.
 */
#include "ui/panecraft/window_manager.h"

#include "ui/panecraft/shell_managers.h"

#include "kit/async/detached.h"
#include "kit/codec/map_member.h"
#include "kit/engine/app_lifecycle.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/platform_exception.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>

namespace panecraft::client {

namespace {

// A missing member and one of the wrong type both give nullopt, so callers need a single check.
std::optional<std::int64_t> intMember(const Value& v, std::string_view key) {
    const Value* m = map_member(v, key);
    if (!m || !m->as_i64()) return std::nullopt;
    return *m->as_i64();
}

std::optional<std::string> textMember(const Value& v, std::string_view key) {
    const Value* m = map_member(v, key);
    if (!m || !m->as_string()) return std::nullopt;
    return *m->as_string();
}

// Uses the same code and message members that invokeMethod reads from replies, so errors look
// alike in both directions.
Value errorReply(const std::string& code, const std::string& message) { return ValueMap{{"code", code}, {"message", message}}; }

}  // namespace

// --- dispatcher ---------------------------------------------------------------------------------

WindowMethodDispatcher& WindowMethodDispatcher::of(kit::EngineInstance& engine) {
    return engine.object<WindowMethodDispatcher>([&] { return new WindowMethodDispatcher(engine); });
}

WindowMethodDispatcher::WindowMethodDispatcher(kit::EngineInstance& engine) : channel_(engine.uiMessenger(), kWindowDispatcherChannel) {
    channel_.setMessageHandler([this](Value envelope) { return handleMessage(std::move(envelope)); });
}

// Sends one call and gives the reply's result member, or null if there is none. Shell errors and
// replies of the wrong shape surface as PlatformException at the co_await.
QCoro::Task<Value> WindowMethodDispatcher::invokeMethod(std::string method, WindowHandle target, Value arguments) {
    ValueMap envelope{{"targetWindowHandle", target.value},
                      {"channel", kWindowManagerSubChannel},
                      {"method", std::move(method)},
                      {"arguments", std::move(arguments)}};
    auto sent = channel_.send(Value(std::move(envelope)));
    const Value reply = co_await std::move(sent);
    if (!reply.as_map()) throw kit::PlatformException("format", std::string("Invalid response format"));
    // The code is checked before the result, so a reply holding both counts as an error. A code
    // that is present but null does not, and one that is no string is reported as "error".
    const Value* code = map_member(reply, "code");
    if (code && !code->is_null()) {
        const auto message = textMember(reply, "message");
        throw kit::PlatformException(code->as_string() ? *code->as_string() : std::string("error"), message);
    }
    const Value* result = map_member(reply, "result");
    co_return result ? *result : Value();
}

std::int64_t WindowMethodDispatcher::registerMessageHandler(MessageHandler handler) {
    const std::int64_t id = ++nextId_;
    messageHandlers_[kWindowManagerSubChannel][id] = std::move(handler);
    return id;
}

void WindowMethodDispatcher::unregisterMessageHandler(std::int64_t id) {
    // Ids come from one counter shared by the channels, so the id alone finds the handler and an
    // unknown id removes nothing.
    for (auto& [channel, handlers] : messageHandlers_) handlers.erase(id);
}

// Turns failures into error replies, so that the shell gets an answer even when a handler throws.
// An envelope that has both a method and a message is treated as a method call.
QCoro::Task<Value> WindowMethodDispatcher::handleMessage(Value envelope) {
    std::optional<Value> answer;
    try {
        const auto channel = textMember(envelope, "channel").value_or(std::string());
        const auto method = textMember(envelope, "method");
        const auto message = textMember(envelope, "message");
        const Value* arguments = map_member(envelope, "arguments");
        auto handle = [&](const char* key) -> std::optional<WindowHandle> {
            if (auto v = intMember(envelope, key)) return WindowHandle{*v};
            return std::nullopt;
        };
        if (!method && !message) {
            answer = errorReply("error", "Malformed message");
        } else if (!method) {
            const WindowMessage m{handle("sourceWindowHandle"), *message, arguments ? *arguments : Value()};
            auto it = messageHandlers_.find(channel);
            if (it != messageHandlers_.end()) {
                // Works on a copy because a handler may register or unregister handlers while it
                // runs, which would disturb the loop. A handler removed during the loop therefore
                // still gets this message.
                const auto handlers = it->second;
                for (const auto& [id, handler] : handlers) {
                    // Caught per handler, so one that throws does not keep the message from the
                    // rest.
                    try {
                        handler(m);
                    } catch (const std::exception& e) {
                        qWarning().noquote() << "Window message handler failed:" << e.what();
                    }
                }
            }
            // Messages are answered with plain null, whatever the handlers did and even if there
            // were none; only method calls get a result envelope.
            answer = Value();
        } else {
            auto it = callHandlers_.find(channel);
            if (it == callHandlers_.end()) {
                answer = errorReply("missing-handler", "Missing handler for channel");
            } else {
                auto handling = it->second(WindowMethodCall{handle("targetWindowHandle"), *method, arguments ? *arguments : Value()});
                // An exception from the handler comes out of this await and becomes an error reply
                // in the catch blocks below. A PlatformException keeps its code; others are sent
                // as "error".
                Value result = co_await std::move(handling);
                answer = ValueMap{{"result", std::move(result)}};
            }
        }
    } catch (const kit::PlatformException& e) {
        qWarning().noquote() << "Window dispatcher:" << e.what();
        answer = errorReply(e.code(), e.errorMessage().value_or(std::string()));
    } catch (const std::exception& e) {
        qWarning().noquote() << "Window dispatcher:" << e.what();
        answer = errorReply("error", e.what());
    }
    co_return *answer;
}

// --- windows ------------------------------------------------------------------------------------

QCoro::Task<Value> Window::call(std::string method, Value arguments) {
    return manager_.dispatcher().invokeMethod(std::move(method), handle_, std::move(arguments));
}

QCoro::Task<> Window::show() {
    // visible_ has three states. While it is unknown, before the first visibility event or after
    // hide, the comparison fails and the call is sent.
    if (visible_ == true) co_return;
    // Callers that overlap share one completer, so the shell gets a single Window.show. The call
    // is detached because the wait ends with the visible event in onMessage, not with the reply.
    if (!pendingShow_) {
        pendingShow_ = std::make_shared<kit::Completer<void>>();
        kit::startDetached(call("Window.show"));
    }
    // The local copy keeps the completer alive: onMessage empties pendingShow_ before completing
    // it.
    auto pending = pendingShow_;
    co_await pending->future();
}

QCoro::Task<> Window::hide() {
    // Forgets the visibility before the call goes out. If it stayed true until the hidden event
    // came, a show() in between would return at once and send nothing.
    visible_.reset();
    co_await call("Window.hide");
}

QCoro::Task<> Window::close() { co_await call("Window.close"); }
QCoro::Task<bool> Window::activate() {
    auto activating = call("Window.activate", ValueMap{{"activateApplication", true}});
    const Value reply = co_await std::move(activating);
    // A reply that is no bool counts as not activated, while getScreenId below throws on a reply
    // of the wrong type.
    co_return reply.as_bool() && *reply.as_bool();
}
QCoro::Task<> Window::setStyle(WindowStyle style) { co_await call("Window.setStyle", style.toValue()); }
QCoro::Task<> Window::setTitle(QString title) {
    auto setting = call("Window.setTitle", Value(title.toStdString()));
    co_await std::move(setting);
}
QCoro::Task<GeometryFlags> Window::setGeometry(Geometry geometry) {
    auto setting = call("Window.setGeometry", ValueMap{{"geometry", geometry.toValue()}, {"preference", "preferContent"}});
    const Value reply = co_await std::move(setting);
    co_return GeometryFlags::fromValue(reply);
}
QCoro::Task<Geometry> Window::getGeometry() { co_return Geometry::fromValue(co_await call("Window.getGeometry")); }
QCoro::Task<std::int64_t> Window::getScreenId() {
    const Value reply = co_await call("Window.getScreenId");
    if (!reply.as_i64()) throw kit::PlatformException("format", std::string("Invalid response format"));
    co_return *reply.as_i64();
}
// Asks the shell for the id only and takes the screen from the list ShellManagers holds, so an id
// missing from that list gives an empty optional.
QCoro::Task<std::optional<Screen>> Window::getScreen() {
    const std::int64_t id = co_await getScreenId();
    co_return ShellManagers::of(manager_.engine()).screen(id);
}

QCoro::Task<> Window::setFullScreen(bool on) {
    auto setting = call("Window.setFullScreen", Value(on));
    co_await std::move(setting);
}
QCoro::Task<WindowStateFlags> Window::getWindowStateFlags() {
    co_return WindowStateFlags::fromValue(co_await call("Window.getWindowStateFlags"));
}
QCoro::Task<QString> Window::savePositionToString() {
    const Value reply = co_await call("Window.savePositionToString");
    co_return reply.as_string() ? QString::fromStdString(*reply.as_string()) : QString();
}
QCoro::Task<> Window::restorePositionFromString(QString position) {
    auto restoring = call("Window.restorePositionFromString", Value(position.toStdString()));
    co_await std::move(restoring);
}
QCoro::Task<> Window::setCollectionBehavior(WindowCollectionBehavior behavior) {
    co_await call("Window.setCollectionBehavior", behavior.toValue());
}

QCoro::Task<> Window::waitUntilInitialized() {
    // The initialize event may have arrived before the wait began, and waiting for another would
    // not end.
    if (initialized_) co_return;
    auto waiter = std::make_shared<kit::Completer<void>>();
    initializationWaiters_.push_back(waiter);
    co_await waiter->future();
}

void Window::onMessage(const WindowMessage& message) {
    if (message.message == "event:Window.initialize") {
        // Set before the waiters are completed, so a resumed coroutine that waits again returns at
        // once. The list is moved out first because resumed code may reach this window while the
        // loop is running.
        initialized_ = true;
        auto waiters = std::move(initializationWaiters_);
        initializationWaiters_.clear();
        for (auto& w : waiters) w->complete();
    } else if (message.message == "event:Window.visibilityChanged") {
        // An argument that is no bool is taken as hidden.
        const bool visible = message.arguments.as_bool() && *message.arguments.as_bool();
        visible_ = visible;
        visibility_.fire(visible);
        // Runs after the listeners have heard the change. The member is emptied before completing,
        // so that code resumed here finds no stale pending show. A hidden event leaves a pending
        // show waiting.
        if (visible && pendingShow_) std::exchange(pendingShow_, nullptr)->complete();
    } else if (message.message == "event:Window.close") {
        // Looks itself up to get a shared pointer, which keeps this object alive while the manager
        // drops it from the list.
        manager_.windowClosed(manager_.window(handle_));
    } else if (message.message == "event:Window.stateFlagsChanged") {
        stateFlags_.fire(WindowStateFlags::fromValue(message.arguments));
    } else if (message.message == "event:Window.geometryChanged") {
        geometry_.fire(Geometry::fromValue(message.arguments));
    }
}

void Window::dispose() {
    visibility_.dispose();
    stateFlags_.dispose();
    geometry_.dispose();
}

// Unlike Window::show, this sends the call each time and ends with the shell's reply, without
// waiting for the window to become visible.
QCoro::Task<> LocalWindow::show() { co_await call("Window.show"); }
QCoro::Task<> LocalWindow::readyToShow() {
    co_await call("Window.readyToShow");
    // The shell shows the window once it is ready; from the next pass on, its visibility pauses
    // and resumes the engine (a window ready but not yet shown counts as hidden).
    std::weak_ptr<Window> self = manager_.window(handle());
    QTimer::singleShot(0, [self] {
        auto window = std::dynamic_pointer_cast<LocalWindow>(self.lock());
        if (!window || window->tracksPause_) return;
        window->tracksPause_ = true;
        window->updatePauseState();
    });
}

// The lifecycle counts paused windows, so a pause has to be matched by one resume. paused_ ensures
// this: events false, false, true lead to one pause, nothing, then one resume.
void LocalWindow::updatePauseState() {
    if (!tracksPause_) return;
    kit::AppLifecycle& lifecycle = kit::AppLifecycle::of(manager_.engine());
    if (!visible_ && !paused_) {
        paused_ = true;
        lifecycle.pause();
    } else if (visible_ && paused_) {
        paused_ = false;
        lifecycle.resume();
    }
}
QCoro::Task<> LocalWindow::performDrag() { co_await call("Window.performWindowDrag"); }

QCoro::Task<std::shared_ptr<Menu>> LocalWindow::setWindowMenu(std::shared_ptr<Menu> menu) {
    // Applying a menu suspends several times. The lock keeps two overlapping calls from mixing
    // their steps, which could leave the shell with a different menu from the one in windowMenu_.
    auto guarded = menuLock_.protect([this, menu] { return applyWindowMenu(menu); });
    co_return co_await std::move(guarded);
}

QCoro::Task<std::shared_ptr<Menu>> LocalWindow::applyWindowMenu(std::shared_ptr<Menu> menu) {
    // The old menu is released before the new one is materialized, so setting the same menu again
    // gives it up first and then builds it anew. Without a menu, a null handle is sent.
    auto previous = std::exchange(windowMenu_, menu);
    if (previous) co_await previous->state().unmaterialize();
    Value handle;
    if (menu) handle = Value(co_await menu->state().materialize());
    const Value argument = ValueMap{{"handle", handle}};
    auto setting = call("Window.setWindowMenu", argument);
    co_await std::move(setting);
    co_return previous;
}

QCoro::Task<bool> LocalWindow::showPopupMenu(std::shared_ptr<Menu> menu, QPointF position) {
    // A menu that already has a handle is reused as it is; otherwise it is materialized first,
    // since the shell knows menus by handle.
    std::optional<std::int64_t> handle = menu->state().handle();
    if (!handle) handle = co_await menu->state().materialize();
    const Value argument = ValueMap{{"handle", Value(*handle)},
                                    {"position", ValueMap{{"x", Value(position.x())}, {"y", Value(position.y())}}},
                                    {"preselectFirst", Value(false)}};
    auto showing = call("Window.showPopupMenu", argument);
    const Value answer = co_await std::move(showing);
    // A reply that is no map, or has no boolean itemSelected, counts as nothing selected.
    if (const ValueMap* map = answer.as_map())
        if (const Value* selected = map->find(Value("itemSelected")); selected && selected->as_bool()) co_return *selected->as_bool();
    co_return false;
}

void LocalWindow::onMessage(const WindowMessage& message) {
    if (message.message == "event:Window.closeRequest") {
        // The callback decides whether the window closes; without one, the request is granted. It
        // ends here, so Window::onMessage does not see it. The window leaves the manager's list
        // only with the later event:Window.close.
        if (closeRequest_) closeRequest_();
        else kit::startDetached(close());
        return;
    }
    // The general handling comes first, so listeners hear the change and a pending show completes
    // before the lifecycle moves.
    Window::onMessage(message);
    // The engine's lifecycle follows the window's activation (shown but not active: inactive).
    if (message.message == "event:Window.stateFlagsChanged" && tracksPause_)
        kit::AppLifecycle::of(manager_.engine()).setActive(WindowStateFlags::fromValue(message.arguments).active);
    if (message.message == "event:Window.visibilityChanged") {
        // Recorded even before tracking starts, when updatePauseState returns early. The timer set
        // by readyToShow then finds the latest visibility and does not pause a window already
        // shown.
        visible_ = message.arguments.as_bool() && *message.arguments.as_bool();
        updatePauseState();
    }
}

// --- manager ------------------------------------------------------------------------------------

WindowManager& WindowManager::of(kit::EngineInstance& engine) {
    return engine.object<WindowManager>([&] { return new WindowManager(engine); });
}

WindowManager::WindowManager(kit::EngineInstance& engine) : engine_(engine), dispatcher_(WindowMethodDispatcher::of(engine)) {}

std::vector<std::string> WindowManager::apiVersionWarning(const Value& reply) {
    if (reply.as_i64() && *reply.as_i64() == kApiVersion) return {};
    const std::string shown = reply.as_i64() ? std::to_string(*reply.as_i64()) : reply.debug();
    // A reply that is no integer is not counted as newer, so the advice is to update the shell,
    // and the text shows the value's debug form. With client version 1, a reply of 2 advises
    // updating the client and 0 the shell.
    const bool newer = reply.as_i64() && *reply.as_i64() > kApiVersion;
    return {"Warning: Mismatched API version!", "  Panecraft native shell API version: " + shown,
            "  Panecraft client package API version: 1.",
            newer ? "  Please update the client package." : "  Please update the native shell."};
}

// Meets the shell in a fixed order: version, shell managers, windows. A version mismatch is merely
// logged, but a window reply without the expected members throws.
QCoro::Task<> WindowManager::initialize() {
    const Value version = co_await dispatcher_.invokeMethod("WindowManager.getApiVersion", kWindowManagerHandle);
    for (const auto& line : apiVersionWarning(version)) qWarning().noquote() << QString::fromStdString(line);
    co_await ShellManagers::of(engine_).initialize();
    const Value reply = co_await dispatcher_.invokeMethod("WindowManager.initWindow", kWindowManagerHandle);
    const auto current = intMember(reply, "currentWindow");
    const Value* all = map_member(reply, "allWindows");
    if (!current || !all || !all->as_list()) throw kit::PlatformException("format", std::string("Invalid response format"));
    const Value* initData = map_member(reply, "initData");
    for (const Value& h : *all->as_list()) {
        // Entries that are no integer and handles listed twice are skipped. The current window
        // alone becomes a LocalWindow and receives the init data.
        if (!h.as_i64()) continue;
        const WindowHandle handle{*h.as_i64()};
        if (window(handle)) continue;
        if (handle.value == *current) {
            auto local = std::make_shared<LocalWindow>(*this, handle, initData ? *initData : Value());
            current_ = local.get();
            windows_.emplace_back(handle, std::move(local));
        } else {
            windows_.emplace_back(handle, std::make_shared<Window>(*this, handle));
        }
    }
    if (!current_) throw kit::PlatformException("format", std::string("The current window is not among all windows"));
    // Registered after the list is built, because onMessage makes a plain Window for an unknown
    // handle. An early event from the current window would otherwise register it as a plain one,
    // and the loop above would then skip it.
    dispatcher_.registerMessageHandler([this](const WindowMessage& m) { onMessage(m); });
    // The shell's own drop target stays inert: drops reach the app through the native library.
    dispatcher_.registerMethodHandler(kDropTargetSubChannel, [](WindowMethodCall call) -> QCoro::Task<Value> {
        if (call.method == "DragDriver.draggingUpdated") co_return ValueMap{{"effect", "None"}};
        co_return Value();
    });
}

std::shared_ptr<Window> WindowManager::window(WindowHandle handle) const {
    for (const auto& [h, w] : windows_)
        if (h == handle) return w;
    return nullptr;
}

std::vector<std::shared_ptr<Window>> WindowManager::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (const auto& [h, w] : windows_) out.push_back(w);
    return out;
}

// Gives the existing window if the handle is known, so the reply to createWindow and an event from
// the new window lead to the same object whichever comes first. It does not fire windowAdded_;
// onMessage does that.
std::shared_ptr<Window> WindowManager::registerWindow(WindowHandle handle) {
    if (auto existing = window(handle)) return existing;
    auto made = std::make_shared<Window>(*this, handle);
    windows_.emplace_back(handle, made);
    return made;
}

QCoro::Task<std::shared_ptr<Window>> WindowManager::createWindow(Value initData) {
    auto creating = dispatcher_.invokeMethod("WindowManager.createWindow", kWindowManagerHandle,
                                             ValueMap{{"parent", currentWindow().handle().value}, {"initData", std::move(initData)}});
    const Value reply = co_await std::move(creating);
    const auto handle = intMember(reply, "windowHandle");
    if (!handle) throw kit::PlatformException("format", std::string("Invalid response format"));
    auto made = registerWindow(WindowHandle{*handle});
    // The reply only names the handle. The window is handed out once its own engine has reported
    // in, which may have happened before the reply arrived.
    co_await made->waitUntilInitialized();
    co_return made;
}

void WindowManager::windowClosed(const std::shared_ptr<Window>& window) {
    if (!window) return;
    // Removed from the list before it is disposed, so a lookup no longer finds it by then. The
    // caller's pointer keeps it alive through both steps; an unknown window arrives as null and is
    // ignored.
    std::erase_if(windows_, [&](const auto& entry) { return entry.second == window; });
    window->dispose();
}

void WindowManager::onMessage(const WindowMessage& message) {
    // Without a source there is no window to pass the message to, so it is dropped.
    if (!message.source) return;
    auto known = window(*message.source);
    if (!known) {
        known = registerWindow(*message.source);
        // Announced before the message is delivered, so a listener can subscribe to the new window
        // in time to hear this first event.
        windowAdded_.fire(known);
    }
    known->onMessage(message);
}

}  // namespace panecraft::client
