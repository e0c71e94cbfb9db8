#include "ui/quillane/business_logic/messages/messages_repository.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {

kit::Json countsJson(const BulkMessageData<std::int64_t>& counts) {
    kit::Json map = kit::Json::object();
    for (const auto& [id, n] : counts.dataByTaskId) map[id.toStdString()] = n;
    return map;
}

BulkMessageData<std::int64_t> countsOf(const kit::Json& json) {
    if (!json.is_object()) throw kit::FormatException(QStringLiteral("Expected a map of counts"), kit::dumpJsonText(json));
    BulkMessageData<std::int64_t> counts;
    for (const auto& [id, n] : json.items()) {
        if (!n.is_number_integer()) throw kit::FormatException(QStringLiteral("Expected a count"), kit::dumpJsonText(json));
        counts.dataByTaskId[QString::fromStdString(id)] = n.get<std::int64_t>();
    }
    return counts;
}

}  // namespace

kit::Stream<BulkMessageData<std::int64_t>> ZynDatabaseMessagesRepository::watchUnreadMessageCountsForTaskIds(QStringList taskIds) {
    kit::SqlParams list;
    for (const auto& id : taskIds) list.emplace_back(id);
    return database_
        ->watch<BulkMessageData<std::int64_t>>(queries::countUnreadMessagesByTaskIds, {}, list,
                                               [taskIds](const std::vector<kit::SqlRow>& rows) {
                                                   BulkMessageData<std::int64_t> counts;
                                                   for (const auto& id : taskIds) counts.dataByTaskId[id] = 0;
                                                   for (const auto& row : rows) {
                                                       counts.dataByTaskId[row.text(QStringLiteral("task_id"))] =
                                                           row.integer(QStringLiteral("unread_message_count"));
                                                   }
                                                   return counts;
                                               })
        .stream();
}

IpcMessagesRepository::IpcMessagesRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kMessagesRepositoryChannel)) {}

kit::Stream<BulkMessageData<std::int64_t>> IpcMessagesRepository::watchUnreadMessageCountsForTaskIds(QStringList taskIds) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchUnreadMessageCountsForTaskIds"), ipcTextList(taskIds)),
                    [](const IpcValue& value) { return countsOf(ipcValueToJson(value)); });
}

std::shared_ptr<void> serveMessagesRepository(EngineContext& context, std::function<std::shared_ptr<MessagesRepository>()> repository) {
    return std::make_shared<IpcStreamChannelHandler>(
        context, kMessagesRepositoryChannel,
        std::map<QString, IpcStreamChannelHandler::StreamStarter>{
            {QStringLiteral("watchUnreadMessageCountsForTaskIds"), [repository](const IpcValue& arguments) {
                 return kit::map(repository()->watchUnreadMessageCountsForTaskIds(ipcTextsOf(arguments)),
                                 [](const BulkMessageData<std::int64_t>& counts) { return jsonToIpcValue(countsJson(counts)); });
             }}});
}

}  // namespace quillane
