#include "ui/quillane/business_logic/updates/update_deleter.h"

#include "ui/quillane/database/zyn_database.h"

namespace quillane {

UpdateDeleter::UpdateDeleter(std::shared_ptr<EventConsistencyChecker> checker, ZynDatabase* database)
    : UpdateDeleter(std::move(checker), std::make_shared<ZynDatabaseUpdatesRepository>(*database)) {}

QCoro::Task<> UpdateDeleter::deletePermanently(QString uuid) {
    co_await updates_->deleteUpdate(uuid);
    co_await ResourceDeleter::deletePermanently(uuid);
}

QCoro::Task<> UpdateDeleter::deletePermanentlyByDocumentId(QString listId) {
    QStringList ids = co_await updates_->deleteUpdatesByDocumentId(std::move(listId));
    co_await forget(std::move(ids));
}

QCoro::Task<> UpdateDeleter::deletePermanentlyByTaskId(QString taskId) {
    QStringList ids = co_await updates_->deleteUpdatesByTaskId(std::move(taskId));
    co_await forget(std::move(ids));
}

QCoro::Task<> UpdateDeleter::deletePermanentlyByMessageId(QString messageId) {
    QStringList ids = co_await updates_->deleteUpdatesByMessageId(std::move(messageId));
    co_await forget(std::move(ids));
}

QCoro::Task<> UpdateDeleter::forget(QStringList ids) {
    for (const auto& id : ids) co_await ResourceDeleter::deletePermanently(id);
}

}  // namespace quillane
