#pragma once

// The IPC's headers come before the message row's: the IPC has a Message of its own, which its
// headers name plainly, and once the row (quillane::rows::Message) is declared that plain name
// is ambiguous. Code that sees both names the row rows::Message.
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"

#include "kit/async/stream.h"
#include "kit/json/json.h"
#include "ui/quillane/database/message.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class ZynDatabase;
class ZynDatabaseMessagesStore;

// Values keyed by task id.
template <class T>
struct BulkMessageData {
    std::map<QString, T> dataByTaskId;
    friend bool operator==(const BulkMessageData&, const BulkMessageData&) = default;
};

// "BulkMessageData{dataByTaskId: {t1: 0, t2: 2}}"
QString toString(const BulkMessageData<std::int64_t>& data);

// The task chats' messages (table messages). The rows are rows::Message: the IPC's Message has
// the same name.
class MessagesRepository {
public:
    virtual ~MessagesRepository() = default;
    // Stores the row unless a message of its uuid is stored; then the stored one stays.
    virtual QCoro::Task<> insertMessage(rows::Message message) = 0;
    // Writes the given ones of read and dismissChoice to the message of that uuid.
    virtual QCoro::Task<> updateMessage(QString messageId, std::optional<bool> read, std::optional<QString> dismissChoice) = 0;
    virtual QCoro::Task<> deleteMessage(QString messageId) = 0;
    // The task's messages whose read is false (an empty read is neither, so it is left out).
    virtual QCoro::Task<std::vector<rows::Message>> getAllUnreadMessagesForTask(QString taskId) = 0;
    // The task's messages in the store's order; again after every change of the table.
    virtual kit::Stream<std::vector<rows::Message>> watchMessagesForTask(QString taskId) = 0;
    // The message, again after every change; while it is not stored the stream carries
    // kit::StateError "No element" instead.
    virtual kit::Stream<rows::Message> watchMessageById(QString messageId) = 0;
    // An entry for every requested task: its number of unread messages (0 without any); again
    // after every change.
    virtual kit::Stream<BulkMessageData<std::int64_t>> watchUnreadMessageCountsForTaskIds(QStringList taskIds) = 0;
};

class ZynDatabaseMessagesRepository final : public MessagesRepository {
public:
    explicit ZynDatabaseMessagesRepository(ZynDatabase* database);
    ~ZynDatabaseMessagesRepository() override;
    QCoro::Task<> insertMessage(rows::Message message) override;
    QCoro::Task<> updateMessage(QString messageId, std::optional<bool> read, std::optional<QString> dismissChoice) override;
    QCoro::Task<> deleteMessage(QString messageId) override;
    QCoro::Task<std::vector<rows::Message>> getAllUnreadMessagesForTask(QString taskId) override;
    kit::Stream<std::vector<rows::Message>> watchMessagesForTask(QString taskId) override;
    kit::Stream<rows::Message> watchMessageById(QString messageId) override;
    kit::Stream<BulkMessageData<std::int64_t>> watchUnreadMessageCountsForTaskIds(QStringList taskIds) override;

private:
    ZynDatabase* database_;
    // The writes are the task events' own.
    std::unique_ptr<ZynDatabaseMessagesStore> store_;
};

inline const QString kMessagesRepositoryChannel = QStringLiteral("MessagesRepository");

// The client engines' proxy on "MessagesRepository". updateMessage stays in the server engine
// (only its task event handler marks messages): it fails with "updateMessage() is not supported
// over IPC".
class IpcMessagesRepository final : public MessagesRepository {
public:
    explicit IpcMessagesRepository(EngineContext& context);
    QCoro::Task<> insertMessage(rows::Message message) override;
    QCoro::Task<> updateMessage(QString messageId, std::optional<bool> read, std::optional<QString> dismissChoice) override;
    QCoro::Task<> deleteMessage(QString messageId) override;
    QCoro::Task<std::vector<rows::Message>> getAllUnreadMessagesForTask(QString taskId) override;
    kit::Stream<std::vector<rows::Message>> watchMessagesForTask(QString taskId) override;
    kit::Stream<rows::Message> watchMessageById(QString messageId) override;
    kit::Stream<BulkMessageData<std::int64_t>> watchUnreadMessageCountsForTaskIds(QStringList taskIds) override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

class IpcStreamChannelHandler;

// Serves the server engine's messages repository on "MessagesRepository": the calls
// "insertMessage", "getAllUnreadMessagesForTask" and "deleteMessage", the streams
// "watchMessagesForTask", "watchMessageById" and "watchUnreadMessageCountsForTaskIds"
// (messages as their JSON objects, counts as a map), one repository stream per client stream.
// Another method is answered with null; another stream is not listened to.
class IpcMessagesRepositoryHandler {
public:
    using RepositoryGetter = std::function<std::shared_ptr<MessagesRepository>()>;
    // The repository is taken from getter at every call, as the container hands it out.
    IpcMessagesRepositoryHandler(EngineContext& context, RepositoryGetter getter);
    ~IpcMessagesRepositoryHandler();
    IpcMessagesRepositoryHandler(const IpcMessagesRepositoryHandler&) = delete;
    IpcMessagesRepositoryHandler& operator=(const IpcMessagesRepositoryHandler&) = delete;

private:
    std::unique_ptr<IpcStreamChannelHandler> channel_;
};

}  // namespace quillane
