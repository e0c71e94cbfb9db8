/*
 * Both sends go through one private coroutine and differ only in the flag it stores, while
 * joining, leaving and handling events finish at once and a sync request yields an empty list.
 */
#include "ui/quillane/business_logic/tasks/testing/recording_task_sync_engine.h"

namespace quillane::testing {

kit::Stream<SyncingStatus> RecordingTaskSyncEngine::syncingStatus() { return kit::Stream<SyncingStatus>::never(); }
QCoro::Task<> RecordingTaskSyncEngine::sendEvent(TaskEvent event, std::optional<QString>) { co_await record(std::move(event), false); }
QCoro::Task<> RecordingTaskSyncEngine::sendSynchronousEvent(TaskEvent event, std::optional<QString>) {
    co_await record(std::move(event), true);
}
QCoro::Task<> RecordingTaskSyncEngine::join() { co_return; }
QCoro::Task<> RecordingTaskSyncEngine::leave() { co_return; }
QCoro::Task<std::vector<TaskEvent>> RecordingTaskSyncEngine::requestSyncEvents() { co_return std::vector<TaskEvent>{}; }
QCoro::Task<> RecordingTaskSyncEngine::handleSyncEvents(std::vector<TaskEvent>) { co_return; }
void RecordingTaskSyncEngine::resetSyncingStatus() {}

std::vector<QString> RecordingTaskSyncEngine::caseNames() const {
    std::vector<QString> names;
    for (const auto& s : sent) names.push_back(s.event.caseName());
    return names;
}

QCoro::Task<> RecordingTaskSyncEngine::record(TaskEvent event, bool synchronous) {
    // Checked first, so a failing send adds nothing to sent and never reaches apply.
    if (failure) std::rethrow_exception(failure);
    sent.push_back({event, synchronous});
    // The event is already in sent when apply runs, so an apply that throws still leaves it
    // recorded.
    if (apply) co_await apply(event);
}

}  // namespace quillane::testing
