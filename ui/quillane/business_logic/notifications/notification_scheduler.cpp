#include "ui/quillane/business_logic/notifications/notification_scheduler.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/auth/secret_store.h"
#include "ui/quillane/utils/freed_memory.h"

#include <algorithm>

namespace quillane {

kit::Json ScheduledNotification::toJson() const {
    return kit::Json{{"id", id},
                     {"title", title},
                     {"body", body},
                     {"notifyAt", notifyAtMicros},
                     {"payload", payload ? kit::Json(*payload) : kit::Json()}};
}

ScheduledNotification ScheduledNotification::fromJson(const kit::Json& json) {
    if (!json.is_object() || !json.value("id", kit::Json()).is_number_integer() || !json.value("notifyAt", kit::Json()).is_number_integer() ||
        !json.value("title", kit::Json()).is_string() || !json.value("body", kit::Json()).is_string())
        throw kit::FormatException(QStringLiteral("Not a pending notification"), kit::dumpJsonText(json));
    ScheduledNotification n;
    n.id = json["id"].get<int>();
    n.title = json["title"].get<QString>();
    n.body = json["body"].get<QString>();
    n.notifyAtMicros = json["notifyAt"].get<std::int64_t>();
    if (const auto payload = json.find("payload"); payload != json.end() && payload->is_string()) n.payload = payload->get<QString>();
    return n;
}

NotificationScheduler::NotificationScheduler(std::shared_ptr<SecretStore> store, Deliver deliver)
    : store_(std::move(store)), deliver_(std::move(deliver)) {}

NotificationScheduler::~NotificationScheduler() {
    if (timer_) timer_->cancel();
}

QCoro::Task<> NotificationScheduler::start() {
    const auto store = store_;
    std::map<int, ScheduledNotification> pending;
    {
        const auto stored = co_await store->read(kStoreKey);
        if (stored) {
            const kit::Json list = kit::parseJson(*stored);
            if (!list.is_array()) throw kit::FormatException(QStringLiteral("The pending notifications are not a list"));
            for (const auto& item : list) {
                auto n = ScheduledNotification::fromJson(item);
                pending[n.id] = std::move(n);
            }
        }
    }
    // Scheduled meanwhile (before start finished) stays.
    pending.merge(pending_);
    pending_ = std::move(pending);
    arm();
    // The stored list's text and its parsed document were as large as the pending list itself
    // and are freed now; hand the heap they leave behind back to the system rather than keep it
    // resident for the helper's whole run (with 10,000 reminders, about 7 MB).
    releaseFreedMemory();
}

QCoro::Task<> NotificationScheduler::schedule(ScheduledNotification notification) {
    auto next = pending_;
    next[notification.id] = notification;
    co_await persist(next);
    pending_[notification.id] = std::move(notification);
    arm();
}

QCoro::Task<> NotificationScheduler::cancel(int id) {
    if (!pending_.contains(id)) co_return;
    auto next = pending_;
    next.erase(id);
    co_await persist(next);
    pending_.erase(id);
    arm();
}

QCoro::Task<> NotificationScheduler::cancelAll() {
    co_await persist({});
    pending_.clear();
    arm();
}

std::vector<int> NotificationScheduler::pendingIds() const {
    std::vector<int> ids;
    for (const auto& [id, n] : pending_) ids.push_back(id);
    return ids;
}

QCoro::Task<> NotificationScheduler::persist(std::map<int, ScheduledNotification> pending) {
    const auto store = store_;
    if (pending.empty()) {
        co_await store->remove(kStoreKey);
        co_return;
    }
    kit::Json list = kit::Json::array();
    for (const auto& [id, n] : pending) list.push_back(n.toJson());
    co_await store->write(kStoreKey, kit::dumpJsonText(list));
}

void NotificationScheduler::arm() {
    if (timer_) timer_->cancel();
    timer_.reset();
    if (pending_.empty()) return;
    const auto earliest = std::min_element(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) {
        return a.second.notifyAtMicros < b.second.notifyAtMicros;
    });
    // Moments are wall-clock times, while timers count elapsed time: a clock set back or forward
    // (by hand, by the network time, after a suspend) would leave a long timer early or late for
    // good. A timer of at most a second reads the clock again, so each notification fires once,
    // when its moment is reached, and one whose moment the clock jumped past fires at once.
    const std::int64_t untilDue = earliest->second.notifyAtMicros - kit::currentClock().nowMicros();
    const kit::Micros wait(std::clamp<std::int64_t>(untilDue, 0, kWallClockCheck.count()));
    const std::weak_ptr<bool> alive = alive_;
    timer_ = kit::currentTimers().startTimer(wait, [this, alive] {
        if (!alive.expired()) fire();
    });
}

void NotificationScheduler::fire() {
    const std::int64_t now = kit::currentClock().nowMicros();
    std::vector<ScheduledNotification> due;
    for (const auto& [id, n] : pending_)
        if (n.notifyAtMicros <= now) due.push_back(n);
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.notifyAtMicros < b.notifyAtMicros; });
    for (const auto& n : due) pending_.erase(n.id);
    arm();
    // Woken only to read the clock again: nothing changed, nothing to store.
    if (due.empty()) return;
    // Shown before the store forgets them: a crash in between shows one again at the next start
    // rather than losing it.
    for (const auto& n : due) deliver_(n);
    kit::startDetached(persist(pending_));
}

}  // namespace quillane
