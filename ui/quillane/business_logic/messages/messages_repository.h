#pragma once

#include "kit/async/stream.h"
#include "kit/json/json.h"
#include "ui/quillane/ipc/client_method_channel.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace quillane {

class ZynDatabase;

// Values keyed by task id.
template <class T>
struct BulkMessageData {
    std::map<QString, T> dataByTaskId;
    friend bool operator==(const BulkMessageData&, const BulkMessageData&) = default;
};

// The task chats' messages; here only what task views read.
class MessagesRepository {
public:
    virtual ~MessagesRepository() = default;
    // An entry for every requested task: its number of unread messages (0 without any); again
    // after every change.
    virtual kit::Stream<BulkMessageData<std::int64_t>> watchUnreadMessageCountsForTaskIds(QStringList taskIds) = 0;
};

class ZynDatabaseMessagesRepository final : public MessagesRepository {
public:
    explicit ZynDatabaseMessagesRepository(ZynDatabase* database) : database_(database) {}
    kit::Stream<BulkMessageData<std::int64_t>> watchUnreadMessageCountsForTaskIds(QStringList taskIds) override;

private:
    ZynDatabase* database_;
};

inline const QString kMessagesRepositoryChannel = QStringLiteral("MessagesRepository");

// The client engines' proxy on "MessagesRepository".
class IpcMessagesRepository final : public MessagesRepository {
public:
    explicit IpcMessagesRepository(EngineContext& context);
    kit::Stream<BulkMessageData<std::int64_t>> watchUnreadMessageCountsForTaskIds(QStringList taskIds) override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the container's repository on "MessagesRepository" (the stream
// "watchUnreadMessageCountsForTaskIds"; method calls fail with "Cannot handle method call!").
std::shared_ptr<void> serveMessagesRepository(EngineContext& context, std::function<std::shared_ptr<MessagesRepository>()> repository);

}  // namespace quillane
