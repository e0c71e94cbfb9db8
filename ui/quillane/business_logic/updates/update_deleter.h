#pragma once

#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"
#include "ui/quillane/business_logic/updates/updates_repository.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

class ZynDatabase;

// Deletes activity-feed entries permanently: one by its id, or every entry whose kind points at
// a list, a task (reminders included) or a chat message. Each deleted id is then forgotten by
// the feed's consistency checker, so a later event of it counts as its first.
class UpdateDeleter : public ResourceDeleter {
public:
    UpdateDeleter(std::shared_ptr<EventConsistencyChecker> checker, std::shared_ptr<UpdatesRepository> updates)
        : ResourceDeleter(std::move(checker)), updates_(std::move(updates)) {}
    // Over the database's feed store.
    UpdateDeleter(std::shared_ptr<EventConsistencyChecker> checker, ZynDatabase* database);

    QCoro::Task<> deletePermanently(QString uuid) override;
    QCoro::Task<> deletePermanentlyByDocumentId(QString listId);
    // The entries whose kind names taskId; returns once each is forgotten.
    QCoro::Task<> deletePermanentlyByTaskId(QString taskId);
    // The new-message and mention entries of that message (entries without one never match).
    QCoro::Task<> deletePermanentlyByMessageId(QString messageId);

private:
    QCoro::Task<> forget(QStringList ids);

    std::shared_ptr<UpdatesRepository> updates_;
};

}  // namespace quillane
