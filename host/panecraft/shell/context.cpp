#include "host/panecraft/shell/context.h"

namespace panecraft {
namespace {
thread_local std::optional<Context> current_context;
}  // namespace

ContextOptions ContextOptions::default_options() {
    ContextOptions options;
    options.last_engine_removed_action = [](const ContextRef& context) { context->run_loop.borrow()->stop(); };
    return options;
}

Result<ContextRef> ContextImpl::new_(ContextOptions options) {
    ContextRef context(std::make_shared<ContextImpl>(std::move(options)));
    const Context weak = context.weak();
    context->run_loop.set(weak);
    context->engine_manager.set(weak);
    context->message_manager.set(weak);
    context->application_delegate_manager.set(weak);
    context->window_method_channel.set(context);
    context->window_manager.set(context);
    context->screen_manager.set(ScreenManager::new_(context));
    context->hot_key_manager.set(HotKeyManager::new_(context));
    context->menu_manager.set(MenuManager::new_(context));
    context->keyboard_map_manager.set(KeyboardMapManager::new_(context));
    context->status_item_manager.set(StatusItemManager::new_(context));
    context->run_loop.borrow_mut()->set_on_started([weak] {
        if (auto ctx = weak.get()) (*ctx)->application_delegate_manager.borrow_mut()->on_run_loop_started();
    });
    return context;
}

ContextImpl::~ContextImpl() {
    (void)engine_manager.borrow_mut()->shut_down();
    window_manager.reset();
    window_method_channel.reset();
    run_loop.reset();
    engine_manager.reset();
    message_manager.reset();
    application_delegate_manager.reset();
}

Context ContextRef::weak() const { return Context(impl_); }

CurrentContextHandle ContextRef::set_as_current() const {
    auto previous = std::exchange(current_context, weak());
    return CurrentContextHandle(std::move(previous));
}

CurrentContextHandle::~CurrentContextHandle() {
    if (armed_) current_context = std::move(previous_);
}

std::optional<ContextRef> Context::get() const {
    if (auto impl = impl_.lock()) return ContextRef(std::move(impl));
    return std::nullopt;
}

std::optional<ContextRef> Context::current() {
    if (!current_context) return std::nullopt;
    return current_context->get();
}

void register_observatory_listener(std::string application_name) { (void)application_name; }

}  // namespace panecraft
