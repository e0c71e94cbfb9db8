#pragma once

#include "ui/panecraft/menu.h"
#include "ui/panecraft/shell_managers.h"
#include "ui/panecraft/window_records.h"

#include "kit/async/completer.h"
#include "kit/async/mutex.h"
#include "kit/codec/value.h"
#include "kit/engine/basic_message_channel.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class EngineInstance;
}

namespace panecraft::client {

inline constexpr const char* kWindowDispatcherChannel = "panecraft/window-dispatcher";
inline constexpr const char* kWindowManagerSubChannel = ".window.window-manager";
inline constexpr const char* kDropTargetSubChannel = ".window.drop-target";
inline constexpr std::int64_t kApiVersion = 1;

struct WindowMethodCall {
    std::optional<WindowHandle> target;
    std::string method;
    Value arguments;
};

struct WindowMessage {
    std::optional<WindowHandle> source;
    std::string message;
    Value arguments;
};

// The engine's end of "panecraft/window-dispatcher": calls to the shell, and the shell's calls
// and notifications routed by sub-channel.
class WindowMethodDispatcher {
public:
    using CallHandler = std::function<QCoro::Task<Value>(WindowMethodCall)>;
    using MessageHandler = std::function<void(const WindowMessage&)>;

    static WindowMethodDispatcher& of(kit::EngineInstance& engine);
    explicit WindowMethodDispatcher(kit::EngineInstance& engine);

    // Sends on ".window.window-manager"; a shell error fails with kit::PlatformException.
    QCoro::Task<Value> invokeMethod(std::string method, WindowHandle target, Value arguments = {});
    void registerMethodHandler(std::string channel, CallHandler handler) { callHandlers_[std::move(channel)] = std::move(handler); }
    // The id counter is incremented before use: the first id is 2.
    std::int64_t registerMessageHandler(MessageHandler handler);
    void unregisterMessageHandler(std::int64_t id);

    // The answer to one envelope from the shell (a notification's is null).
    QCoro::Task<Value> handleMessage(Value envelope);

private:
    kit::BasicMessageChannel channel_;
    std::int64_t nextId_ = 1;
    std::map<std::string, CallHandler> callHandlers_;
    std::map<std::string, std::map<std::int64_t, MessageHandler>> messageHandlers_;
};

class WindowManager;

// A window of the shell that this engine knows.
class Window {
public:
    Window(WindowManager& manager, WindowHandle handle) : manager_(manager), handle_(handle) {}
    virtual ~Window() = default;

    WindowHandle handle() const { return handle_; }
    WindowManager& manager() const { return manager_; }
    Event<bool>& visibilityChanged() { return visibility_; }
    Event<WindowStateFlags>& stateFlagsChanged() { return stateFlags_; }
    Event<Geometry>& geometryChanged() { return geometry_; }
    bool isInitialized() const { return initialized_; }
    std::optional<bool> lastKnownVisibility() const { return visible_; }

    virtual QCoro::Task<> show();
    QCoro::Task<> hide();
    QCoro::Task<> close();
    QCoro::Task<bool> activate();
    QCoro::Task<> setStyle(WindowStyle style);
    QCoro::Task<> setTitle(QString title);
    QCoro::Task<GeometryFlags> setGeometry(Geometry geometry);
    QCoro::Task<Geometry> getGeometry();
    QCoro::Task<std::int64_t> getScreenId();
    // The window's screen among those the handshake read, or none when the shell names another.
    QCoro::Task<std::optional<Screen>> getScreen();
    QCoro::Task<> setFullScreen(bool on);
    QCoro::Task<WindowStateFlags> getWindowStateFlags();
    QCoro::Task<QString> savePositionToString();
    QCoro::Task<> restorePositionFromString(QString position);
    QCoro::Task<> setCollectionBehavior(WindowCollectionBehavior behavior);
    QCoro::Task<> waitUntilInitialized();

    virtual void onMessage(const WindowMessage& message);
    void dispose();

protected:
    QCoro::Task<Value> call(std::string method, Value arguments = {});
    WindowManager& manager_;

private:
    WindowHandle handle_;
    Event<bool> visibility_;
    Event<WindowStateFlags> stateFlags_;
    Event<Geometry> geometry_;
    bool initialized_ = false;
    std::vector<std::shared_ptr<kit::Completer<void>>> initializationWaiters_;
    std::shared_ptr<kit::Completer<void>> pendingShow_;
    std::optional<bool> visible_;
};

// The engine's own window.
class LocalWindow final : public Window {
public:
    LocalWindow(WindowManager& manager, WindowHandle handle, Value initData) : Window(manager, handle), initData_(std::move(initData)) {}
    const Value& initData() const { return initData_; }
    QCoro::Task<> show() override;
    QCoro::Task<> readyToShow();
    QCoro::Task<> performDrag();
    // Unmaterialises the menu set before, materialises the new one (null for none), hands its
    // handle to the shell and answers the previous menu. Calls run one at a time in their order,
    // so the last caller's menu is the one the window keeps (screens that replace each other
    // quickly each set theirs).
    QCoro::Task<std::shared_ptr<Menu>> setWindowMenu(std::shared_ptr<Menu> menu);
    std::shared_ptr<Menu> windowMenu() const { return windowMenu_; }
    // Pops `menu` up at a point of the window's content ("Window.showPopupMenu"); completes when
    // it closes, with whether an item was chosen.
    QCoro::Task<bool> showPopupMenu(std::shared_ptr<Menu> menu, QPointF position);
    // The user asked to close; without a handler the window closes.
    void setCloseRequestHandler(std::function<void()> handler) { closeRequest_ = std::move(handler); }
    void onMessage(const WindowMessage& message) override;
    // Whether this hidden window counts the engine as paused (kit::AppLifecycle).
    bool isPaused() const { return paused_; }

private:
    // From the pass after readyToShow on: a hidden window pauses the engine, a shown one resumes.
    void updatePauseState();
    QCoro::Task<std::shared_ptr<Menu>> applyWindowMenu(std::shared_ptr<Menu> menu);

    Value initData_;
    std::shared_ptr<Menu> windowMenu_;
    kit::Mutex menuLock_;
    std::function<void()> closeRequest_;
    bool visible_ = false;
    bool paused_ = false;
    bool tracksPause_ = false;
};

// The engine's registry of windows and its start-up handshake with the shell.
class WindowManager {
public:
    static WindowManager& of(kit::EngineInstance& engine);
    explicit WindowManager(kit::EngineInstance& engine);

    // The handshake: API version, keyboard map, screens, status items, then the engine's window.
    QCoro::Task<> initialize();
    bool isInitialized() const { return current_ != nullptr; }
    LocalWindow& currentWindow() const { return *current_; }
    // A new window with its own engine, returned once that engine has initialised.
    QCoro::Task<std::shared_ptr<Window>> createWindow(Value initData);
    std::shared_ptr<Window> window(WindowHandle handle) const;
    std::vector<std::shared_ptr<Window>> windows() const;
    Event<std::shared_ptr<Window>>& windowAdded() { return windowAdded_; }
    void windowClosed(const std::shared_ptr<Window>& window);

    WindowMethodDispatcher& dispatcher() const { return dispatcher_; }
    kit::EngineInstance& engine() const { return engine_; }
    // Console lines of an API version mismatch (empty when it is 1).
    static std::vector<std::string> apiVersionWarning(const Value& reply);

private:
    std::shared_ptr<Window> registerWindow(WindowHandle handle);
    void onMessage(const WindowMessage& message);

    kit::EngineInstance& engine_;
    WindowMethodDispatcher& dispatcher_;
    std::vector<std::pair<WindowHandle, std::shared_ptr<Window>>> windows_;
    LocalWindow* current_ = nullptr;
    Event<std::shared_ptr<Window>> windowAdded_;
};

}  // namespace panecraft::client
