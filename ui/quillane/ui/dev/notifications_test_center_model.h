#pragma once

#include "kit/async/clock.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

class LocalNotificationsService;

// The numbers of the bursts' notifications: one per engine, from 0, one more for each
// notification of a burst and never reset, so that a second burst goes on counting.
struct NotificationBurstCounter {
    int value = 0;
};

// What the staff's notification panel does: ask for the permission, show one at once, schedule
// one a while ahead or schedule a burst. Failures reach the caller; a burst stops at its first.
class NotificationsTestCenterModel {
public:
    struct Services {
        std::shared_ptr<LocalNotificationsService> notifications;
        std::shared_ptr<NotificationBurstCounter> counter;
        // Now, in microseconds since the epoch (none: the engine's clock).
        std::function<std::int64_t()> nowMicros;
    };
    // One row of the panel: its label and what its send button does.
    struct Option {
        QString label;
        std::function<QCoro::Task<>(NotificationsTestCenterModel&)> action;
    };

    explicit NotificationsTestCenterModel(Services services);

    // The panel's rows in order. "Schedule 50 notifications" schedules a hundred, as the panel
    // has always done.
    static const std::vector<Option>& options();

    QCoro::Task<> requestPermission();
    // "Shown title" / "Shown body".
    QCoro::Task<> sendNow();
    // "Scheduled title" / "Scheduled body", `offset` ahead.
    QCoro::Task<> scheduleIn(kit::Micros offset);
    // `count` notifications "<n>. scheduled title" / "<n>. scheduled body", the first one
    // interval after a second from now, then one interval apart; each is accepted before the
    // next goes.
    QCoro::Task<> scheduleBurst(int count, kit::Micros interval);

    // Now plus `offset`, in UTC.
    zyn::UtcDateTime when(kit::Micros offset) const;

private:
    Services services_;
};

}  // namespace quillane
