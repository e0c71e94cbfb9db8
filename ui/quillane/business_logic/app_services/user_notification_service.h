#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace quillane {

// An in-application notification (a snackbar of the screen that listens).
class UserNotification {
public:
    virtual ~UserNotification() = default;
    virtual QString toString() const = 0;
};

// The listeners of in-application notifications, in memory; a posted notification reaches every
// listener at once, in the order they were added.
class UserNotificationService {
public:
    using Listener = std::function<void(const std::shared_ptr<const UserNotification>&)>;
    // Returns the function that removes the listener.
    std::function<void()> addListener(Listener listener);
    void post(std::shared_ptr<const UserNotification> notification);

private:
    std::shared_ptr<std::map<int, Listener>> listeners_ = std::make_shared<std::map<int, Listener>>();
    int nextId_ = 0;
};

}  // namespace quillane
