/*
 * Removes feed rows from the database and then has the base class forget their ids. A deletion by
 * id goes straight to the row, while the three by task, message or document share one helper that
 * first looks up the matching ids. Rows go before the checker's memory of them in both paths.
 */
#include "ui/quillane/business_logic/updates/update_deleter.h"

#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"

namespace quillane {

namespace {

namespace q = queries;

constexpr q::NamedQuery updateIdsByTaskId{"updateIdsByTaskId", "SELECT id FROM updates WHERE json_extract(type, '$.taskId') = ?1",
                                          nullptr, 0, q::QueryKind::select, "updates"};
constexpr q::NamedQuery updateIdsByMessageId{"updateIdsByMessageId",
                                             "SELECT id FROM updates WHERE json_extract(type, '$.messageId') = ?1", nullptr, 0,
                                             q::QueryKind::select, "updates"};
// A document is stored in the type's JSON under listId.
constexpr q::NamedQuery updateIdsByDocumentId{"updateIdsByDocumentId",
                                              "SELECT id FROM updates WHERE json_extract(type, '$.listId') = ?1", nullptr, 0,
                                              q::QueryKind::select, "updates"};

}  // namespace

QCoro::Task<> UpdateDeleter::deletePermanently(QString uuid) {
    co_await database_->sql().locked([&] { database_->write(q::deleteUpdateById, {uuid}); });
    // The qualified call runs the base version; an unqualified one would call this override again
    // without end.
    co_await ResourceDeleter::deletePermanently(uuid);
}

QCoro::Task<> UpdateDeleter::deletePermanentlyByTaskId(QString taskId) { co_await deleteWhereTypeKeyIs("taskId", std::move(taskId)); }

QCoro::Task<> UpdateDeleter::deletePermanentlyByMessageId(QString messageId) {
    co_await deleteWhereTypeKeyIs("messageId", std::move(messageId));
}

QCoro::Task<> UpdateDeleter::deletePermanentlyByDocumentId(QString documentId) {
    // The helper picks the document query for any key other than taskId and messageId.
    co_await deleteWhereTypeKeyIs("documentId", std::move(documentId));
}

QCoro::Task<> UpdateDeleter::deleteWhereTypeKeyIs(const char* key, QString value) {
    const auto& select = qstrcmp(key, "taskId") == 0      ? updateIdsByTaskId
                         : qstrcmp(key, "messageId") == 0 ? updateIdsByMessageId
                                                          : updateIdsByDocumentId;
    // Select and delete share one lock, so the ids returned are exactly those the delete was
    // given.
    const QStringList ids = co_await database_->sql().locked([&] {
        QStringList found;
        kit::SqlParams list;
        for (const auto& row : database_->select(select, {value})) {
            found << row.text(QStringLiteral("id"));
            list.emplace_back(found.back());
        }
        // With no match, nothing is written.
        if (!list.empty()) database_->write(q::deleteUpdatesByIds, {}, list);
        return found;
    });
    for (const auto& id : ids) co_await ResourceDeleter::deletePermanently(id);
}

}  // namespace quillane
