#pragma once

#include "kit/async/clock.h"
#include "kit/json/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class SecretStore;

// A notification waiting for its moment.
struct ScheduledNotification {
    int id = 0;
    QString title;
    QString body;
    std::int64_t notifyAtMicros = 0;
    std::optional<QString> payload;

    friend bool operator==(const ScheduledNotification&, const ScheduledNotification&) = default;
    kit::Json toJson() const;
    static ScheduledNotification fromJson(const kit::Json& json);
};

// Keeps the pending notifications in the private store (they survive a restart of the helper,
// as the system's notification store keeps them on other platforms) and hands each to `deliver`
// at its moment of the wall clock, on the context's timers. One timer is armed, for the earliest,
// at most kWallClockCheck ahead: the clock may be set back or forward meanwhile.
class NotificationScheduler {
public:
    using Deliver = std::function<void(const ScheduledNotification&)>;
    static inline const QString kStoreKey = QStringLiteral("notifications.pending");
    // The longest the armed timer waits before the wall clock is read again.
    static constexpr kit::Micros kWallClockCheck{1'000'000};

    NotificationScheduler(std::shared_ptr<SecretStore> store, Deliver deliver);
    ~NotificationScheduler();

    // Reads the stored ones and arms them; those whose moment passed while the helper was gone
    // are delivered at once (from the event loop).
    QCoro::Task<> start();
    // Stores it before arming; a failed write fails the call and keeps nothing.
    QCoro::Task<> schedule(ScheduledNotification notification);
    QCoro::Task<> cancel(int id);
    QCoro::Task<> cancelAll();
    std::vector<int> pendingIds() const;

private:
    QCoro::Task<> persist(std::map<int, ScheduledNotification> pending);
    void arm();
    void fire();

    std::shared_ptr<SecretStore> store_;
    Deliver deliver_;
    std::map<int, ScheduledNotification> pending_;
    std::shared_ptr<kit::Timer> timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
