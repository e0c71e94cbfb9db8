/*
 * Keeps listeners under rising ids and posts to a copy of the map, so one removed during a post is
 * still called that time.
 */
#include "ui/quillane/business_logic/app_services/user_notification_service.h"

namespace quillane {

std::function<void()> UserNotificationService::addListener(Listener listener) {
    const int id = nextId_++;
    listeners_->emplace(id, std::move(listener));
    // Weak, so a removal function called after the service is gone does nothing.
    std::weak_ptr<std::map<int, Listener>> weak = listeners_;
    return [weak, id] {
        if (auto listeners = weak.lock()) listeners->erase(id);
    };
}

void UserNotificationService::post(std::shared_ptr<const UserNotification> notification) {
    const auto listeners = *listeners_;
    for (const auto& [id, listener] : listeners) {
        if (listener) listener(notification);
    }
}

}  // namespace quillane
