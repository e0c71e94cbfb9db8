#include "ui/quillane/business_logic/app_services/app_update_use_cases.h"

#include "kit/async/clock.h"
#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/settings/app_update_repositories.h"
#include "ui/quillane/business_logic/settings/app_update_service.h"
#include "ui/quillane/utils/semantic_version.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <algorithm>

namespace quillane {

kit::Stream<bool> WatchPendingAppUpdateUseCase::call() const {
    auto updates = updates_;
    auto schedule = schedule_;
    return kit::Stream<bool>::create(false, [updates, schedule](const std::shared_ptr<kit::StreamSink<bool>>& sink) {
        struct State {
            std::shared_ptr<kit::Timer> check;
            void cancelCheck() {
                if (check) check->cancel();
                check.reset();
            }
        };
        auto state = std::make_shared<State>();
        std::weak_ptr<State> weakState = state;
        // Each next check time arms the one probe timer anew.
        auto times = kit::map(schedule->watchNextCheckTime(), [updates, weakState](const zyn::UtcDateTime& next) {
            if (auto st = weakState.lock()) {
                st->cancelCheck();
                const auto left = std::max<std::int64_t>(0, next.microsecondsSinceEpoch() - kit::currentClock().nowMicros());
                st->check = kit::currentTimers().startTimer(kit::Micros(left), [updates, weakState] {
                    if (auto fired = weakState.lock()) fired->check.reset();
                    kit::startDetached(updates->requestUpdateCheck());
                });
            }
            return next;
        });
        auto pending = kit::switchMap(times, [updates](const zyn::UtcDateTime&) { return updates->watchUpdateAvailable(); });
        std::weak_ptr<kit::StreamSink<bool>> weak = sink;
        sink->addResource(pending.listen([weak](bool available) {
            if (auto s = weak.lock()) s->add(available);
        },
                                         [weak](std::exception_ptr error) {
                                             if (auto s = weak.lock()) s->addError(error);
                                         }));
        sink->addResource(kit::Subscription([state] { state->cancelCheck(); }));
    });
}

QCoro::Task<> UpdateAppUseCase::call() const {
    auto updates = updates_;
    co_await updates->updateApp();
}

void SnoozePendingAppUpdateUseCase::call() const {
    const auto next = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(kit::currentClock().nowMicros() +
                                                                   std::chrono::duration_cast<kit::Micros>(kSnooze).count());
    kit::startDetached(schedule_->setNextCheckTime(next));
}

QCoro::Task<bool> AppUpdateInstalledUseCase::call() const {
    auto versions = versions_;
    const std::optional<QString> lastSeen = co_await versions->getLastSeenAppVersion();
    const QString running = running_();
    if (!lastSeen) {
        kit::startDetached(versions->setLastSeenAppVersion(running));
        co_return false;
    }
    const SemanticVersion seen = SemanticVersion::parse(*lastSeen);
    co_return SemanticVersion::parse(running) > seen;
}

QCoro::Task<> DismissAppUpdateInstalledUseCase::call() const {
    auto versions = versions_;
    co_await versions->setLastSeenAppVersion(running_());
}

}  // namespace quillane
