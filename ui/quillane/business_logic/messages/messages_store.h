#pragma once

#include "ui/quillane/database/column_value.h"
#include "ui/quillane/database/message.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>

namespace quillane {

class ZynDatabase;

// The writes the task events make to the task chats' messages. Kept apart from the readers in
// messages_repository.h, and naming the row rows::Message: the IPC's Message has the same name,
// so code that sees both headers must say which it means.
class MessagesStore {
public:
    virtual ~MessagesStore() = default;
    // Stores the row unless a message of its uuid is stored; then the stored one stays.
    virtual QCoro::Task<> insertMessage(rows::Message message) = 0;
    // Writes the present ones of read and dismissChoice to the message of that uuid; the
    // sequence id and the task id name the event, the database does not use them.
    virtual QCoro::Task<> updateMessage(QString messageId, ColumnValue<std::int64_t> sequenceId, QString taskId,
                                        ColumnValue<QString> dismissChoice, ColumnValue<bool> read) = 0;
    virtual QCoro::Task<> deleteMessage(QString messageId) = 0;
};

class ZynDatabaseMessagesStore final : public MessagesStore {
public:
    explicit ZynDatabaseMessagesStore(ZynDatabase* database) : database_(database) {}
    QCoro::Task<> insertMessage(rows::Message message) override;
    QCoro::Task<> updateMessage(QString messageId, ColumnValue<std::int64_t> sequenceId, QString taskId,
                                ColumnValue<QString> dismissChoice, ColumnValue<bool> read) override;
    QCoro::Task<> deleteMessage(QString messageId) override;

private:
    ZynDatabase* database_;
};

}  // namespace quillane
