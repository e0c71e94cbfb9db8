#include "host/panecraft/shell/status_item_manager.h"

#include "host/panecraft/shell/context.h"
#include "host/panecraft/shell/platform/linux/platform_utils.h"
#include "host/panecraft/util/ok_log.h"

#include <chrono>

namespace panecraft {
namespace {

using namespace std::chrono_literals;

void send_result(MethodCallReply reply, const Result<Value>& result) {
    if (result) {
        std::move(reply).send(MethodCallResult(*result));
    } else {
        std::move(reply).send(std::unexpected(method_call_error_from(result.error())));
    }
}

// Decodes the request and answers with what the operation gives.
template <typename Request, typename Op>
void answer(const Value& arguments, MethodCallReply reply, Op op) {
    auto request = from_value<Request>(arguments);
    if (!request) return send_result(std::move(reply), std::unexpected(Error::value(request.error())));
    send_result(std::move(reply), op(*request));
}

}  // namespace

RegisteredMethodCallHandler<StatusItemManager> StatusItemManager::new_(const ContextRef& context) {
    auto handler = std::make_shared<RefCell<StatusItemManager>>();
    {
        auto manager = handler->borrow_mut();
        manager->context_ = context.weak();
        manager->weak_self_ = handler;
        manager->platform_ = std::make_shared<PlatformStatusItemManager>();
    }
    return RegisteredMethodCallHandler<StatusItemManager>::new_ref(context, kStatusItemManagerChannel, handler);
}

std::shared_ptr<PlatformStatusItem> StatusItemManager::item(StatusItemHandle handle) const {
    auto it = items_.find(handle.value);
    return it == items_.end() ? nullptr : it->second;
}

Result<std::shared_ptr<PlatformStatusItem>> StatusItemManager::get_item(StatusItemHandle handle) const {
    if (auto found = item(handle)) return found;
    return std::unexpected(Error::invalid_status_item_handle());
}

void StatusItemManager::remove(StatusItemHandle handle) {
    auto it = items_.find(handle.value);
    if (it == items_.end()) return;
    platform_->remove(it->second);
    items_.erase(it);
}

void StatusItemManager::on_method_call(MethodCall call, MethodCallReply reply, EngineHandle engine) {
    const std::string& method = call.method;
    if (method == "StatusItem.init") {
        std::vector<StatusItemHandle> mine;
        for (const auto& item : platform_->items())
            if (item->engine() == engine) mine.push_back(item->handle());
        for (StatusItemHandle handle : mine) remove(handle);
        std::move(reply).send(MethodCallResult(Value()));
    } else if (method == "StatusItem.create") {
        answer<StatusItemCreateRequest>(call.arguments, std::move(reply), [&](const StatusItemCreateRequest&) -> Result<Value> {
            const StatusItemHandle handle{next_handle_++};
            std::weak_ptr<RefCell<StatusItemManager>> weak = weak_self_;
            auto delegate = [weak](const std::function<void(const StatusItemDelegate&)>& use) {
                auto manager = weak.lock();
                if (manager && !manager->is_borrowed()) use(*manager->borrow());
            };
            items_[handle.value] = platform_->create_status_item(handle, std::move(delegate), engine);
            return Value(handle.value);
        });
    } else if (method == "StatusItem.destroy") {
        answer<StatusItemDestroyRequest>(call.arguments, std::move(reply), [&](const StatusItemDestroyRequest& r) -> Result<Value> {
            remove(r.handle);
            return Value();
        });
    } else if (method == "StatusItem.setImage") {
        answer<StatusItemSetImageRequest>(call.arguments, std::move(reply), [&](const StatusItemSetImageRequest& r) -> Result<Value> {
            auto item = get_item(r.handle);
            if (!item) return std::unexpected(item.error());
            auto icon = icon_from(r.image);
            if (!icon) return std::unexpected(Error::value(icon.error()));
            (*item)->set_image(std::move(*icon));
            return Value();
        });
    } else if (method == "StatusItem.setHint") {
        answer<StatusItemSetHintRequest>(call.arguments, std::move(reply), [&](const StatusItemSetHintRequest& r) -> Result<Value> {
            auto item = get_item(r.handle);
            if (!item) return std::unexpected(item.error());
            (*item)->set_hint(r.hint);
            return Value();
        });
    } else if (method == "StatusItem.setHighlighted") {
        answer<StatusItemSetHighlightedRequest>(call.arguments, std::move(reply),
                                                [&](const StatusItemSetHighlightedRequest& r) -> Result<Value> {
                                                    auto item = get_item(r.handle);
                                                    if (!item) return std::unexpected(item.error());
                                                    (*item)->set_highlighted(r.highlighted);
                                                    return Value();
                                                });
    } else if (method == "StatusItem.getGeometry") {
        answer<StatusItemGetGeometryRequest>(call.arguments, std::move(reply), [&](const StatusItemGetGeometryRequest& r) -> Result<Value> {
            auto item = get_item(r.handle);
            if (!item) return std::unexpected(item.error());
            return to_value((*item)->get_geometry());
        });
    } else if (method == "StatusItem.getScreenId") {
        answer<StatusItemGetScreenIdRequest>(call.arguments, std::move(reply), [&](const StatusItemGetScreenIdRequest& r) -> Result<Value> {
            auto item = get_item(r.handle);
            if (!item) return std::unexpected(item.error());
            return Value((*item)->get_screen_id());
        });
    } else if (method == "StatusItem.showMenu") {
        auto request = from_value<StatusItemShowMenuRequest>(call.arguments);
        if (!request) return send_result(std::move(reply), std::unexpected(Error::value(request.error())));
        show_menu(*request, std::move(reply));
    }
}

void StatusItemManager::show_menu(const StatusItemShowMenuRequest& request, MethodCallReply reply) const {
    auto context = context_.get();
    if (!context) return send_result(std::move(reply), std::unexpected(Error::invalid_context()));
    auto menu = (*context)->menu_manager->handler()->borrow()->get_platform_menu(request.menu);
    if (!menu) return send_result(std::move(reply), std::unexpected(menu.error()));
    auto item = get_item(request.handle);
    if (!item) return send_result(std::move(reply), std::unexpected(item.error()));
    // Shown from a later pass, outside this call; answered once the menu has closed. The offset
    // has no use: the menu drops down from the item.
    auto pending = std::make_shared<std::optional<MethodCallReply>>(std::move(reply));
    Context weak_context = context_;
    (*context)->run_loop.borrow()->schedule(0us, [item = *item, menu = *menu, pending, weak_context] {
        popup_menu(menu, item->menu_position(), weak_context, [item, pending](bool) {
            if (auto reply = std::exchange(*pending, std::nullopt)) std::move(*reply).send(MethodCallResult(Value()));
        });
    }).detach();
}

void StatusItemManager::on_action(StatusItemHandle item, StatusItemActionType action, Point position) const {
    auto found = items_.find(item.value);
    if (found == items_.end()) return;
    ok_log(invoker_provider().get_method_invoker_for_engine(found->second->engine()).call_method(
        "StatusItem.onAction", to_value(StatusItemAction{item, action, position}), [](MethodCallResult) {}));
}

}  // namespace panecraft
