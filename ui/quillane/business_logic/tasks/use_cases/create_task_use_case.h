#pragma once

#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/business_logic/tasks/use_cases/task_creation_scope.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quillane {

class RealtimeDocumentSyncEngine;

// What a new task starts with.
struct NewTask {
    std::optional<QString> id;
    std::optional<DateTime> inceptionAt;
    QString title;
    std::optional<QString> assigneeId;
    std::optional<DueDate> dueDate;
    std::optional<ReminderOffset> reminderOffset;
    std::optional<QStringList> labels;
    std::optional<ExternalSource> externalSource;
    TaskCreationScope scope = TaskCreationScope::document;
    std::optional<bool> seen;
};

// Creates a task: one created event through the task sync engine (applied here and queued for
// the server), then the start of its empty notes. A timed due without a reminder gets one at the
// due time. Yields the task's id.
class CreateTaskUseCase {
public:
    using IdGenerator = std::function<QString()>;
    // A random UUID (version 4) per call.
    static QString newTaskId();

    CreateTaskUseCase(std::shared_ptr<SyncEngine<TaskEvent>> syncEngine, std::shared_ptr<RealtimeDocumentSyncEngine> documents,
                      IdGenerator ids = newTaskId);

    QCoro::Task<QString> call(NewTask task) const;

private:
    std::shared_ptr<SyncEngine<TaskEvent>> syncEngine_;
    std::shared_ptr<RealtimeDocumentSyncEngine> documents_;
    IdGenerator ids_;
};

}  // namespace quillane
