#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"

#include <exception>
#include <functional>
#include <vector>

namespace quillane::testing {

// A task sync engine for use-case tests: keeps every event sent, in order, and which send it
// went through; `apply` (when set) applies each one locally, `failure` (when set) fails the
// sends instead. Its coroutines are compiled once, in the testing library
// (quillane_tasks_testing), not in every test that includes this.
class RecordingTaskSyncEngine final : public SyncEngine<TaskEvent> {
public:
    struct Sent {
        TaskEvent event;
        bool synchronous;
    };
    std::vector<Sent> sent;
    std::function<QCoro::Task<>(const TaskEvent&)> apply;
    std::exception_ptr failure;

    kit::Stream<SyncingStatus> syncingStatus() override;
    QCoro::Task<> sendEvent(TaskEvent event, std::optional<QString>) override;
    QCoro::Task<> sendSynchronousEvent(TaskEvent event, std::optional<QString>) override;
    QCoro::Task<> join() override;
    QCoro::Task<> leave() override;
    QCoro::Task<std::vector<TaskEvent>> requestSyncEvents() override;
    QCoro::Task<> handleSyncEvents(std::vector<TaskEvent>) override;
    void resetSyncingStatus() override;

    std::vector<QString> caseNames() const;

private:
    QCoro::Task<> record(TaskEvent event, bool synchronous);
};

}  // namespace quillane::testing
