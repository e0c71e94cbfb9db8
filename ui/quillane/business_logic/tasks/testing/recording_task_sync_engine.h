#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/event_sourcing/zyn_sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"

#include <exception>
#include <functional>
#include <vector>

namespace quillane::testing {

// A task sync engine for use-case tests: keeps every event sent, in order, and which send it
// went through; `apply` (when set) applies each one locally, `failure` (when set) fails the
// sends instead.
class RecordingTaskSyncEngine final : public SyncEngine<TaskEvent> {
public:
    struct Sent {
        TaskEvent event;
        bool synchronous;
    };
    std::vector<Sent> sent;
    std::function<QCoro::Task<>(const TaskEvent&)> apply;
    std::exception_ptr failure;

    kit::Stream<SyncingStatus> syncingStatus() override { return kit::Stream<SyncingStatus>::never(); }
    QCoro::Task<> sendEvent(TaskEvent event, std::optional<QString>) override { co_await record(std::move(event), false); }
    QCoro::Task<> sendSynchronousEvent(TaskEvent event, std::optional<QString>) override { co_await record(std::move(event), true); }
    QCoro::Task<> join() override { co_return; }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<std::vector<TaskEvent>> requestSyncEvents() override { co_return std::vector<TaskEvent>{}; }
    QCoro::Task<> handleSyncEvents(std::vector<TaskEvent>) override { co_return; }
    void resetSyncingStatus() override {}

    std::vector<QString> caseNames() const {
        std::vector<QString> names;
        for (const auto& s : sent) names.push_back(s.event.caseName());
        return names;
    }

private:
    QCoro::Task<> record(TaskEvent event, bool synchronous) {
        if (failure) std::rethrow_exception(failure);
        sent.push_back({event, synchronous});
        if (apply) co_await apply(event);
    }
};

}  // namespace quillane::testing
