#pragma once

#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

class ZynDatabase;

// Deletes activity-feed entries permanently: one by its id, or every entry whose kind names a
// task, a chat message or a list. Each deleted id is then forgotten by the feed's consistency checker,
// so a later event of it counts as its first.
class UpdateDeleter : public ResourceDeleter {
public:
    UpdateDeleter(std::shared_ptr<EventConsistencyChecker> checker, ZynDatabase* database)
        : ResourceDeleter(std::move(checker)), database_(database) {}

    QCoro::Task<> deletePermanently(QString uuid) override;
    // The entries whose "taskId" is taskId; returns once each is forgotten.
    QCoro::Task<> deletePermanentlyByTaskId(QString taskId);
    // The entries whose "messageId" is messageId (entries without one never match).
    QCoro::Task<> deletePermanentlyByMessageId(QString messageId);
    // The entries of a list: those whose "listId" is documentId.
    QCoro::Task<> deletePermanentlyByDocumentId(QString documentId);

private:
    QCoro::Task<> deleteWhereTypeKeyIs(const char* key, QString value);

    ZynDatabase* database_;
};

}  // namespace quillane
