#include "ui/quillane/business_logic/tasks/event_sourcing/task_event_default_updater.h"

namespace quillane {

TaskEvent TaskEventDefaultUpdater::call(const TaskEvent& event) const {
    std::optional<QString> actor = event.actorId();
    if (!actor) actor = accountId_();
    std::optional<DateTime> at = event.timestampValue();
    if (!at) {
        const auto micros = zyn::UtcDateTime::now().microsecondsSinceEpoch();
        // Floor to the millisecond, also before 1970.
        const auto millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
        at = DateTime(zyn::UtcDateTime::fromMicrosecondsSinceEpoch(millis * 1000));
    }
    return event.copyWith(actor, at);
}

}  // namespace quillane
