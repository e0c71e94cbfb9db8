/*
 * Fills the gaps of a local event, asking the account source only when the actor is absent and the
 * clock only when the time is.
 */
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event_default_updater.h"

#include "ui/zyn_utils/whole_milliseconds.h"

namespace quillane {

TaskEvent TaskEventDefaultUpdater::call(const TaskEvent& event) const {
    std::optional<QString> actor = event.actorId();
    if (!actor) actor = accountId_();
    std::optional<DateTime> at = event.timestampValue();
    if (!at) at = DateTime(zyn::nowInWholeMilliseconds());
    return event.copyWith(actor, at);
}

}  // namespace quillane
