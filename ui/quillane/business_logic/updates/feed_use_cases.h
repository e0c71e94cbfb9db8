#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/updates/task_reminder_update_watcher.h"
#include "ui/quillane/business_logic/updates/update_event.h"
#include "ui/quillane/business_logic/updates/update_model.h"
#include "ui/quillane/business_logic/updates/updates_repository.h"

#include <memory>
#include <vector>

namespace quillane {

// The feed as the screens show it: one entry per thing (a task's messages, mentions,
// assignments and completions together; a task's reminders; a list; a team invitation), the
// newest row of each standing for the others (`siblingIds`); reminder entries only once their
// time has come, shown at that time; newest first; a list equal to the one before is not passed
// on again.
class WatchUpdatesUseCase {
public:
    WatchUpdatesUseCase(std::shared_ptr<UpdatesRepository> updates, std::shared_ptr<TaskReminderUpdateWatcher> reminders)
        : updates_(std::move(updates)), reminders_(std::move(reminders)) {}
    kit::Stream<std::vector<UpdateModel>> call() const;

    // The last entry per thing of rows given newest first, in the groups' order: task entries,
    // list entries, reminders, team invitations.
    static std::vector<UpdateModel> lastEntries(const std::vector<Update>& rows);
    // The entries to show with the tasks whose reminder has come, newest first.
    static std::vector<UpdateModel> combine(const std::vector<UpdateModel>& entries, const TaskReminderUpdateWatcher::Reminded& reminded);

private:
    std::shared_ptr<UpdatesRepository> updates_;
    std::shared_ptr<TaskReminderUpdateWatcher> reminders_;
};

// Sends `read` of one entry; returns when the engine has taken it.
class MarkUpdateReadUseCase {
public:
    explicit MarkUpdateReadUseCase(std::shared_ptr<SyncEngine<UpdateEvent>> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString id) const;

private:
    std::shared_ptr<SyncEngine<UpdateEvent>> engine_;
};

class MarkUpdateUnreadUseCase {
public:
    explicit MarkUpdateUnreadUseCase(std::shared_ptr<SyncEngine<UpdateEvent>> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString id) const;

private:
    std::shared_ptr<SyncEngine<UpdateEvent>> engine_;
};

// Marks the entries read locally in one statement, then sends `read` of each, in order.
class MarkUpdatesReadUseCase {
public:
    MarkUpdatesReadUseCase(std::shared_ptr<UpdatesRepository> updates, std::shared_ptr<MarkUpdateReadUseCase> markRead)
        : updates_(std::move(updates)), markRead_(std::move(markRead)) {}
    QCoro::Task<> call(QStringList ids) const;

private:
    std::shared_ptr<UpdatesRepository> updates_;
    std::shared_ptr<MarkUpdateReadUseCase> markRead_;
};

// Local only: nothing is sent.
class MarkUpdateQuickActionDoneUseCase {
public:
    explicit MarkUpdateQuickActionDoneUseCase(std::shared_ptr<UpdatesRepository> updates) : updates_(std::move(updates)) {}
    QCoro::Task<> call(QString id) const { return updates_->markQuickActionDone(std::move(id)); }

private:
    std::shared_ptr<UpdatesRepository> updates_;
};

// Sends `deletedPermanently` of each entry, in order.
class DeleteUpdatesUseCase {
public:
    explicit DeleteUpdatesUseCase(std::shared_ptr<SyncEngine<UpdateEvent>> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QStringList ids) const;

private:
    std::shared_ptr<SyncEngine<UpdateEvent>> engine_;
};

}  // namespace quillane
