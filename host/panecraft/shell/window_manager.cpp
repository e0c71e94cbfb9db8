/*
 * Creates windows, gives each an engine of its own, carries the engines' method calls to the
 * platform windows and sends window events back. A call enters through the handler that the
 * manager registers on two inner channels; manager methods are answered at once, the others go to
 * the target window, which runs them on its platform window and replies. Events travel the other
 * way: most are broadcast to the initialized windows, while drag messages go to one window's
 * engine. Two maps, window by handle and window handle by engine, are filled before an engine is
 * launched and emptied together when its window closes. An engine has to call initWindow before
 * broadcasts reach it.
 */
#include "host/panecraft/shell/window_manager.h"

#include "host/panecraft/shell/context.h"
#include "host/panecraft/shell/menu_manager.h"
#include "host/panecraft/util/ok_log.h"
#include "kit/engine/root_window.h"

#include <chrono>

namespace panecraft {
namespace {

using namespace std::chrono_literals;

MethodCallError error_of(const Error& error) { return method_call_error_from(error); }

MethodCallError no_window(const char* message) { return MethodCallError::from_code_message("no-window", message); }

// Turns an operation's result into a channel answer. A failure becomes a method call error; on
// success a void result gives an empty Value, bool, integer and string are wrapped directly, and
// other types go through to_value. So Result<bool> holding true answers Value(true), and a
// geometry answers its encoded form.
template <typename T>
MethodCallResult map_result(const Result<T>& result) {
    if (!result) return std::unexpected(error_of(result.error()));
    // The void case has to come first and at compile time: a void result has nothing to
    // dereference, and the discarded branches are not instantiated for it.
    if constexpr (std::is_void_v<T>) {
        return Value();
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::string>) {
        return Value(*result);
    } else {
        return to_value(*result);
    }
}

// Converts the argument, runs the operation and answers.
template <typename Arg, typename Op>
void reply_with(const Value& arguments, const WindowMethodCallReply& reply, Op op) {
    // The operation doesn't run when the conversion fails; the caller gets the conversion error
    // instead. Otherwise it runs and is answered before this function returns, which is why
    // callers may pass lambdas that capture their locals by reference.
    auto converted = from_value<Arg>(arguments);
    if (!converted) {
        reply.send(std::unexpected(error_of(Error::value(converted.error()))));
        return;
    }
    reply.send(map_result(op(*converted)));
}

// For methods without argument: anything but Null is refused.
template <typename Op>
void reply_without(const Value& arguments, const WindowMethodCallReply& reply, Op op) {
    if (!arguments.is_null()) {
        reply.send(std::unexpected(error_of(Error::value(ValueError::conversion_error()))));
        return;
    }
    reply.send(map_result(op()));
}

}  // namespace

// Posts one event to the engine of every initialized window, the source window included, so
// receivers tell whose event it is by sourceWindowHandle. When the context is gone the event is
// dropped silently.
void WindowMessageBroadcaster::broadcast_message(const std::string& message, const Value& arguments) const {
    auto context = context_.get();
    if (!context) return;
    const Value envelope(ValueMap{{Value("sourceWindowHandle"), Value(source_.value)},
                                  {Value("message"), Value(message)},
                                  {Value("channel"), Value(channel_)},
                                  {Value("arguments"), arguments}});
    // Encoded once, outside the loop, since the receivers all get the same bytes.
    const Bytes bytes = StandardMethodCodec::encode_message(envelope);
    // A copied list of shared pointers: the borrow of the window manager ends with this statement,
    // and the windows stay alive through the loop.
    const auto windows = (*context)->window_manager.borrow()->windows();
    const auto engines = (*context)->engine_manager.borrow();
    for (const auto& window : windows) {
        // A window whose engine has not called initWindow yet is passed over; it misses the events
        // sent before that call, and they are not queued for it here.
        if (!window->initialized) continue;
        const UiEngine* engine = engines->get_engine(window->engine_handle);
        if (!engine) continue;
        // A failed post goes to ok_log and the loop carries on, so one engine can't keep the event
        // from the others.
        ok_log(engine->binary_messenger().post_message(kWindowDispatcherChannel, bytes));
    }
}

void Window::broadcast_message(const std::string& message, Value arguments) const {
    WindowMessageBroadcaster(context, window_handle, kWindowManagerInnerChannel).broadcast_message(message, arguments);
}

void Window::visibility_changed(bool visible) { broadcast_message("event:Window.visibilityChanged", Value(visible)); }

// Only announces the request. Nothing is closed here; the window goes away when a close is
// actually carried out.
void Window::did_request_close() { broadcast_message("event:Window.closeRequest", Value()); }

void Window::will_close() {
    // Removing the window from the manager's map may release the last other reference to it. This
    // one keeps the object alive until the method returns, as remove_window is still reading from
    // it.
    auto keep = weak_self.lock();
    auto ctx = context.get();
    if (!ctx) return;
    // Sent before the removal: the broadcast walks the manager's map, so afterwards the closing
    // window would no longer hear its own close event.
    broadcast_message("event:Window.close", Value());
    (*ctx)->window_manager.borrow_mut()->remove_window(*this);
}

// Sends the complete current flags, not the change. If there is no platform window or the flags
// can't be read, no event goes out.
void Window::state_flags_changed() {
    if (!platform_window) return;
    if (auto flags = platform_window->get_window_state_flags()) broadcast_message("event:Window.stateFlagsChanged", to_value(*flags));
}

void Window::geometry_changed() {
    if (!platform_window) return;
    if (auto geometry = platform_window->get_geometry()) broadcast_message("event:Window.geometryChanged", to_value(*geometry));
}

// Builds an invoker that calls this window's own engine on the given inner channel, unlike a
// broadcast. It is empty once the context is gone or the manager has dropped the window, and
// callers then skip the call.
std::optional<WindowMethodInvoker> Window::invoker_on(const char* inner_channel) const {
    auto ctx = context.get();
    if (!ctx) return std::nullopt;
    auto sender = (*ctx)->window_manager.borrow()->message_sender_for_window(window_handle);
    if (!sender) return std::nullopt;
    return WindowMethodInvoker(std::move(*sender), window_handle, inner_channel);
}

std::optional<WindowMethodInvoker> Window::drop_target_invoker() const { return invoker_on(kDropTargetInnerChannel); }

// Asks the engine what a drop at this point would do. The answer arrives in a callback, possibly
// after the drag or even the window has gone, so the callback holds a weak pointer and the session
// number taken now.
void Window::dragging_updated(const DraggingInfo& info) {
    auto invoker = drop_target_invoker();
    if (!invoker) return;
    // The answer decides for the drag it was asked about only.
    DragContext* drag = platform_window ? platform_window->drag_context() : nullptr;
    // If the question is asked in session 4 and the answer comes during session 5,
    // set_drop_operation still receives 4 and can tell the two drags apart. Without a drag context
    // the number is 0.
    const std::uint64_t session = drag ? drag->target_session() : 0;
    std::weak_ptr<Window> weak = weak_self;
    ok_log(invoker->call_method("DragDriver.draggingUpdated", to_value(info), [weak, session](Value answer) {
        const MethodCallResult result = window_method_channel::decode_result(answer);
        // An error answer leaves the drop operation as it was, whereas an answer that can't be
        // decoded below is logged and sets the effect to None.
        if (!result) return;
        auto self = weak.lock();
        if (!self || !self->platform_window) return;
        DragEffect effect = DragEffect::None;
        if (auto decoded = from_value<DragResult>(*result)) {
            effect = decoded->effect;
        } else {
            ok_log(Result<>(std::unexpected(Error::value(decoded.error()))));
        }
        // Looked up again instead of reusing the pointer from the time of the question, which may
        // no longer be valid when the answer comes.
        if (DragContext* context = self->platform_window->drag_context())
            context->set_drop_operation(session, operation_for_effect(effect));
    }));
}

void Window::dragging_exited() {
    if (auto invoker = drop_target_invoker()) ok_log(invoker->call_method("DragDriver.draggingExited", Value(), [](Value) {}));
}

void Window::perform_drop(const DraggingInfo& info) {
    if (auto invoker = drop_target_invoker()) ok_log(invoker->call_method("DragDriver.performDrop", to_value(info), [](Value) {}));
}

// Goes out on the drag source channel, to the engine of the window the drag started from; the
// other drag messages use the drop target channel.
void Window::drag_ended(DragEffect effect) {
    if (auto invoker = invoker_on(kDragSourceInnerChannel))
        ok_log(invoker->call_method("DragSource.dragSessionEnded", to_value(effect), [](Value) {}));
}

// Runs a window method by name on the platform window. Most branches check their argument through
// reply_with or reply_without and answer immediately; showModal and showPopupMenu answer from a
// callback.
void Window::on_message(const std::string& method, Value arguments, WindowMethodCallReply reply) {
    // This copy holds the platform window for the whole call, since an operation such as close may
    // lead to the Window being removed.
    const std::shared_ptr<PlatformWindow> w = platform_window;
    // Without a platform window any method, even an unknown one, is answered with an empty success
    // value.
    if (!w) {
        reply.send(Value());
        return;
    }
    if (method == "Window.show") {
        reply_without(arguments, reply, [&] { return w->show(); });
    } else if (method == "Window.readyToShow") {
        reply_without(arguments, reply, [&] { return w->ready_to_show(); });
    } else if (method == "Window.hide") {
        reply_without(arguments, reply, [&] { return w->hide(); });
    } else if (method == "Window.close") {
        reply_without(arguments, reply, [&] { return w->close(); });
    } else if (method == "Window.closeWithResult") {
        // The argument is itself the result to close with, so any Value is accepted and no
        // conversion takes place.
        reply.send(map_result(w->close_with_result(std::move(arguments))));
    } else if (method == "Window.showModal") {
        // The reply is captured by value because the modal result may come long after this method
        // has returned.
        w->show_modal([reply](std::expected<Value, PlatformError> result) {
            if (result) {
                reply.send(*result);
            } else {
                reply.send(std::unexpected(error_of(Error::platform(result.error()))));
            }
        });
    } else if (method == "Window.activate") {
        reply_with<WindowActivateRequest>(arguments, reply, [&](const auto& r) { return w->activate(r.activate_application); });
    } else if (method == "Window.deactivate") {
        reply_with<WindowDeactivateRequest>(arguments, reply, [&](const auto& r) { return w->deactivate(r.deactivate_application); });
    } else if (method == "Window.setStyle") {
        reply_with<WindowStyle>(arguments, reply, [&](const auto& r) { return w->set_style(r); });
    } else if (method == "Window.setTitle") {
        reply_with<std::string>(arguments, reply, [&](const auto& r) { return w->set_title(r); });
    } else if (method == "Window.setGeometry") {
        reply_with<WindowGeometryRequest>(arguments, reply, [&](const auto& r) { return w->set_geometry(r); });
    } else if (method == "Window.getGeometry") {
        reply_without(arguments, reply, [&] { return w->get_geometry(); });
    } else if (method == "Window.supportedGeometry") {
        reply_without(arguments, reply, [&] { return w->supported_geometry(); });
    } else if (method == "Window.getScreenId") {
        reply_without(arguments, reply, [&] { return w->get_screen_id(); });
    } else if (method == "Window.setMaximized") {
        reply_with<bool>(arguments, reply, [&](bool r) { return w->set_maximized(r); });
    } else if (method == "Window.setMinimized") {
        reply_with<bool>(arguments, reply, [&](bool r) { return w->set_minimized(r); });
    } else if (method == "Window.setFullScreen") {
        reply_with<bool>(arguments, reply, [&](bool r) { return w->set_full_screen(r); });
    } else if (method == "Window.getWindowStateFlags") {
        reply_without(arguments, reply, [&] { return w->get_window_state_flags(); });
    } else if (method == "Window.setCollectionBehavior") {
        reply_with<WindowCollectionBehavior>(arguments, reply, [&](const auto& r) { return w->set_collection_behavior(r); });
    } else if (method == "Window.performWindowDrag") {
        reply_without(arguments, reply, [&] { return w->perform_window_drag(); });
    } else if (method == "DragSource.beginDragSession") {
        reply_with<DragRequest>(arguments, reply, [&](const DragRequest& r) { return w->begin_drag_session(r); });
    } else if (method == "Window.savePositionToString") {
        reply_without(arguments, reply, [&] { return w->save_position_to_string(); });
    } else if (method == "Window.restorePositionFromString") {
        reply_with<std::string>(arguments, reply, [&](const auto& r) { return w->restore_position_from_string(r); });
    } else if (method == "Window.showPopupMenu") {
        auto request = from_value<PopupMenuRequest>(arguments);
        if (!request) {
            reply.send(std::unexpected(error_of(Error::value(request.error()))));
            return;
        }
        auto ctx = context.get();
        if (!ctx) return;
        // The request names the menu by handle. A handle the menu manager can't resolve is
        // answered with its error and no menu is shown.
        auto menu = (*ctx)->menu_manager->handler()->borrow()->get_platform_menu(request->handle);
        if (!menu) {
            reply.send(std::unexpected(error_of(menu.error())));
            return;
        }
        // Answered when the menu is done, not when it appears: the caller's reply stays open while
        // the user is choosing, hence the copy of reply.
        w->show_popup_menu(*menu, *request, [reply](std::expected<PopupMenuResponse, PlatformError> result) {
            reply.send(result ? MethodCallResult(to_value(*result)) : std::unexpected(error_of(Error::platform(result.error()))));
        });
    } else if (method == "Window.hidePopupMenu") {
        // The return type is spelled out because the lambda returns both bare unexpected values
        // and a Result, which could not be deduced to one type.
        reply_with<HidePopupMenuRequest>(arguments, reply, [&](const HidePopupMenuRequest& r) -> Result<> {
            auto ctx = context.get();
            if (!ctx) return std::unexpected(Error::invalid_context());
            auto menu = (*ctx)->menu_manager->handler()->borrow()->get_platform_menu(r.handle);
            if (!menu) return std::unexpected(menu.error());
            return w->hide_popup_menu(*menu);
        });
    } else if (method == "Window.setWindowMenu") {
        reply_with<SetMenuRequest>(arguments, reply, [&](const SetMenuRequest& r) -> Result<> {
            // A request without a handle is valid and passes a null menu to the platform window; a
            // handle that can't be resolved is an error.
            if (!r.handle) return w->set_window_menu(nullptr);
            auto ctx = context.get();
            if (!ctx) return std::unexpected(Error::invalid_context());
            auto menu = (*ctx)->menu_manager->handler()->borrow()->get_platform_menu(*r.handle);
            if (!menu) return std::unexpected(menu.error());
            return w->set_window_menu(*menu);
        });
    } else if (method == "Window.showSystemMenu") {
        reply.send(map_result(w->show_system_menu()));
    } else {
        // An unknown method name gets an empty success value, not an error, so a misspelt name
        // looks to the caller like a call that returned nothing.
        reply.send(Value());
    }
}

WindowManager::WindowManager(const ContextRef& context) : context_(context.weak()) {
    // The handler is stored in a channel that belongs to the context. A weak reference keeps it
    // from holding the context alive; calls that arrive after the context is gone are ignored.
    Context weak = context_;
    auto handler = [weak](const ContextRef&, WindowMethodCall call, WindowMethodCallReply reply, EngineHandle engine) {
        if (auto ctx = weak.get()) on_method_call(*ctx, std::move(call), std::move(reply), engine);
    };
    auto channel = context->window_method_channel.borrow_mut();
    // Both channels share one handler, so drag source calls are found by method name in
    // Window::on_message. The drop target channel isn't registered, as this code only calls out on
    // it.
    channel->set_handler(kWindowManagerInnerChannel, handler);
    channel->set_handler(kDragSourceInnerChannel, handler);
}

// Creates the engine, the Window and its PlatformWindow, registers them and launches the engine
// last. The launched code may ask for its window at once, so the maps and the platform window have
// to be complete by then.
Result<WindowHandle> WindowManager::create_window(Value init_data, std::optional<WindowHandle> parent) {
    auto context = context_.get();
    if (!context) return std::unexpected(Error::invalid_context());
    // The number is used up even if a later step fails, so a handle is not given out twice.
    const WindowHandle handle{next_window_handle_++};
    std::shared_ptr<Window> parent_window;
    // A parent handle that isn't in the map is no error: the engine and the platform window are
    // then created without a parent.
    if (parent) {
        if (auto it = windows_.find(parent->value); it != windows_.end()) parent_window = it->second;
    }
    std::optional<EngineHandle> parent_engine;
    if (parent_window) parent_engine = parent_window->engine_handle;
    auto engine = (*context)->engine_manager.borrow_mut()->create_engine(parent_engine);
    if (!engine) return std::unexpected(engine.error());
    // initWindow finds the calling engine's window through this entry.
    engine_windows_[*engine] = handle;

    auto window = std::make_shared<Window>();
    window->parent = parent;
    window->init_data = std::move(init_data);
    window->context = context_;
    window->window_handle = handle;
    window->engine_handle = *engine;
    // Has to be set by hand after make_shared; closing and drag answers rely on it to get hold of
    // the window.
    window->weak_self = window;
    // The Window owns its platform window, so the platform window refers back to it weakly; a
    // strong pointer would make a cycle and neither would be freed.
    auto platform = std::make_shared<PlatformWindow>(context_, std::weak_ptr<PlatformWindowDelegate>(window),
                                                     parent_window ? parent_window->platform_window : nullptr);
    windows_[handle.value] = window;
    platform->assign_weak_self(platform);
    window->platform_window = platform;
    // The engine's entry point connects its window's widgets (their log lines, for one) to the
    // engine through this root.
    if (const UiEngine* ui = (*context)->engine_manager.borrow()->get_engine(*engine)) {
        kit::EngineRootWindow& root = kit::rootWindowOf(ui->platform_engine());
        root.widget = platform->window();
        root.view = platform->window()->content_view()->engine_view();
    }
    if (auto launched = (*context)->engine_manager.borrow_mut()->launch_engine(*engine); !launched)
        return std::unexpected(launched.error());
    return handle;
}

QWidget* WindowManager::get_platform_window(WindowHandle handle) const {
    auto it = windows_.find(handle.value);
    if (it == windows_.end() || !it->second->platform_window) return nullptr;
    return it->second->platform_window->window();
}

std::optional<EngineHandle> WindowManager::get_engine_for_window(WindowHandle handle) const {
    auto it = windows_.find(handle.value);
    if (it == windows_.end()) return std::nullopt;
    return it->second->engine_handle;
}

std::shared_ptr<Window> WindowManager::get_window(WindowHandle handle) const {
    auto it = windows_.find(handle.value);
    return it == windows_.end() ? nullptr : it->second;
}

// Returns a copy, so a caller can go through the windows without holding a borrow of the manager,
// even if some are removed meanwhile.
std::vector<std::shared_ptr<Window>> WindowManager::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (const auto& [handle, window] : windows_) out.push_back(window);
    return out;
}

// Forgets the window at once but removes its engine in a later turn of the run loop: the close may
// have been asked for by that same engine, whose call still awaits its reply.
void WindowManager::remove_window(const Window& window) {
    auto context = context_.get();
    if (!context) return;
    // Copied out, since the task runs when the window may no longer exist.
    const EngineHandle engine = window.engine_handle;
    Context weak = context_;
    (*context)->run_loop.borrow()->schedule(0us, [weak, engine] {
        if (auto ctx = weak.get()) ok_log((*ctx)->engine_manager.borrow_mut()->remove_engine(engine));
    }).detach();
    engine_windows_.erase(engine);
    // Comes last because it may drop the map's reference to the object that the parameter refers
    // to; the caller has to hold another one.
    windows_.erase(window.window_handle.value);
}

std::optional<MessageSender> WindowManager::message_sender_for_window(WindowHandle handle) const {
    if (!context_.get()) return std::nullopt;
    auto it = windows_.find(handle.value);
    if (it == windows_.end()) return std::nullopt;
    return MessageSender(kWindowDispatcherChannel, context_, it->second->engine_handle);
}

// Answers the manager's own methods here and passes the rest to the window named by the call's
// target handle.
void WindowManager::on_method_call(const ContextRef& context, WindowMethodCall call, WindowMethodCallReply reply,
                                   EngineHandle engine) {
    if (call.method == "WindowManager.getApiVersion") {
        reply.send(Value(1));
        return;
    }
    if (call.method == "WindowManager.createWindow") {
        auto request = from_value<WindowCreateRequest>(call.arguments);
        if (!request) {
            reply.send(std::unexpected(error_of(Error::value(request.error()))));
            return;
        }
        auto created = context->window_manager.borrow_mut()->create_window(request->init_data, std::optional<WindowHandle>(request->parent));
        if (!created) {
            reply.send(std::unexpected(error_of(created.error())));
            return;
        }
        reply.send(to_value(WindowCreateResponse{*created}));
        return;
    }
    // The window is found by the calling engine, not by the target handle: a new engine learns its
    // own handle from this answer.
    if (call.method == "WindowManager.initWindow") {
        std::shared_ptr<Window> window;
        Value::List all;
        {
            // This borrow ends with the block, before the broadcast below borrows the manager
            // again.
            auto manager = context->window_manager.borrow();
            if (auto it = manager->engine_windows_.find(engine); it != manager->engine_windows_.end())
                window = manager->get_window(it->second);
            for (const auto& [handle, w] : manager->windows_) all.push_back(Value(handle));
        }
        if (!window) {
            reply.send(std::unexpected(no_window("No window associated with engine")));
            return;
        }
        // Set before the broadcast, so the new window also hears its own initialize event.
        window->initialized = true;
        // With windows 1 and 2 open, and 2 created as a child of 1, a call from 2's engine answers
        // allWindows with 1 and 2, currentWindow 2 and parentWindow 1. Without a parent,
        // parentWindow is an empty Value.
        reply.send(Value(ValueMap{{Value("allWindows"), Value(std::move(all))},
                                  {Value("currentWindow"), Value(window->window_handle.value)},
                                  {Value("initData"), window->init_data},
                                  {Value("parentWindow"), window->parent ? Value(window->parent->value) : Value()}}));
        window->broadcast_message("event:Window.initialize", Value());
        return;
    }
    // The borrow ends with this statement, so the method may change the manager, as closing does.
    // The shared pointer keeps the window alive until on_message returns, even if it is removed on
    // the way.
    std::shared_ptr<Window> target = context->window_manager.borrow()->get_window(call.target_window_handle);
    if (!target) {
        reply.send(std::unexpected(no_window("Target window not found")));
        return;
    }
    target->on_message(call.method, std::move(call.arguments), std::move(reply));
}

}  // namespace panecraft
