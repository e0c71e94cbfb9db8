#pragma once

#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"

#include <functional>

namespace quillane {

// Completes a local task event before it is applied and queued: an absent actor becomes the
// signed-in account, an absent time the current instant of the context clock in UTC, cut to whole
// milliseconds (what the event's ULID carries, so every device stores the same time text). A set
// actor or time is kept; the copy is made in every case.
class TaskEventDefaultUpdater {
public:
    using AccountIdSource = std::function<QString()>;
    explicit TaskEventDefaultUpdater(AccountIdSource accountId) : accountId_(std::move(accountId)) {}

    // Fails only when the account id is needed and none is signed in (the source's failure).
    TaskEvent call(const TaskEvent& event) const;
    TaskEvent operator()(const TaskEvent& event) const { return call(event); }

private:
    AccountIdSource accountId_;
};

}  // namespace quillane
