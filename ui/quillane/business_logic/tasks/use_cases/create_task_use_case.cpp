/*
 * Builds a single created event from the caller's values, filling in an id and a default reminder
 * where needed, and awaits its sending. Only then does it start the task's document under the same
 * id, which it returns. The scope texts that go into the event are produced here too.
 */
#include "ui/quillane/business_logic/tasks/use_cases/create_task_use_case.h"

#include "ui/quillane/business_logic/delta_documents/realtime_document_sync_engine.h"

#include <QUuid>

namespace quillane {

QString taskCreationScopeText(TaskCreationScope scope) {
    switch (scope) {
        case TaskCreationScope::inbox: return QStringLiteral("inbox");
        case TaskCreationScope::today: return QStringLiteral("today");
        case TaskCreationScope::document: return QStringLiteral("document");
        case TaskCreationScope::task: return QStringLiteral("task");
        case TaskCreationScope::quickCommandButton: return QStringLiteral("quickCommandButton");
        case TaskCreationScope::quickCommandShortcut: return QStringLiteral("quickCommandShortcut");
        case TaskCreationScope::sharedContent: return QStringLiteral("sharedContent");
        case TaskCreationScope::talk: return QStringLiteral("talk");
    }
    // Reached only by a value outside the enum, which gives a null string. Without a default
    // label, compilers that check switches can point out a newly added scope that has no text.
    return {};
}

QString toString(TaskCreationScope scope) { return QStringLiteral("TaskCreationScope.") + taskCreationScopeText(scope); }

QString CreateTaskUseCase::newTaskId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

CreateTaskUseCase::CreateTaskUseCase(std::shared_ptr<SyncEngine<TaskEvent>> syncEngine, std::shared_ptr<RealtimeDocumentSyncEngine> documents,
                                     IdGenerator ids)
    : syncEngine_(std::move(syncEngine)), documents_(std::move(documents)), ids_(std::move(ids)) {}

QCoro::Task<QString> CreateTaskUseCase::call(NewTask task) const {
    // A caller's id is used as it is; the generator runs only when there is none.
    const QString id = task.id ? *task.id : ids_();
    const std::optional<TaskDue> due = task.dueDate ? std::optional(task.dueDate->due) : std::nullopt;
    std::optional<ReminderOffset> reminder = task.reminderOffset;
    // An explicit reminder wins. Without one, a due at 15:00 gets an offset of 0 minutes, while a
    // date-only due or no due leaves the reminder empty.
    if (!reminder && due && !due->isDate()) reminder = ReminderOffset{ReminderOffsetType::minute, 0};
    TaskEvent::Created created;
    created.id = id;
    created.timestamp = task.inceptionAt;
    created.title = task.title;
    created.assigneeId = task.assigneeId;
    created.due = due;
    created.reminderOffset = reminder;
    created.repetition = task.dueDate ? task.dueDate->repetition : std::nullopt;
    created.labels = task.labels;
    created.externalSource = task.externalSource;
    created.scope = taskCreationScopeText(task.scope);
    created.seen = task.seen;
    auto event = TaskEvent::created(std::move(created));
    co_await syncEngine_->sendEvent(std::move(event));
    // Comes after the awaited send, so an event that throws starts no document.
    documents_->createInitialDocument(DocumentIdentifier::task(id), {QStringLiteral("CreateTaskUseCase")});
    co_return id;
}

}  // namespace quillane
