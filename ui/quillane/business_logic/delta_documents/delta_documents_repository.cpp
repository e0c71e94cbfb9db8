#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

bool deltaHasContent(const kit::Json& operations) {
    if (!operations.is_array()) return false;
    for (const auto& op : operations) {
        if (!op.is_object()) continue;
        if (op.contains("attributes") && op["attributes"].is_object() && op["attributes"].contains("attachment_id")) return true;
        if (!op.contains("insert")) continue;
        const auto& insert = op["insert"];
        if (!insert.is_string()) return true;
        if (!QString::fromStdString(insert.get<std::string>()).trimmed().isEmpty()) return true;
    }
    return false;
}

kit::Stream<BulkTaskData<PersistedDeltaDocument>> ZynDatabaseDeltaDocumentsRepository::watchTaskDeltaDocumentsByTaskIds(QStringList taskIds) {
    kit::SqlParams list;
    for (const auto& id : taskIds) list.emplace_back(id);
    return database_
        ->watch<BulkTaskData<PersistedDeltaDocument>>(queries::taskDeltaDocumentsByTaskIds, {}, list,
                                                      [](const std::vector<kit::SqlRow>& rows) {
                                                          BulkTaskData<PersistedDeltaDocument> documents;
                                                          for (const auto& row : rows) {
                                                              auto document = PersistedDeltaDocument::fromRow(row);
                                                              documents.dataByTaskId.emplace(document.parentId, std::move(document));
                                                          }
                                                          return documents;
                                                      })
        .stream();
}

IpcDeltaDocumentsRepository::IpcDeltaDocumentsRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kDeltaDocumentsRepositoryChannel)) {}

kit::Stream<BulkTaskData<PersistedDeltaDocument>> IpcDeltaDocumentsRepository::watchTaskDeltaDocumentsByTaskIds(QStringList taskIds) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchTaskDeltaDocumentsByTaskIds"), ipcTextList(taskIds)),
                    [](const IpcValue& value) {
                        return BulkTaskData<PersistedDeltaDocument>::fromJson(ipcValueToJson(value), PersistedDeltaDocument::fromJson);
                    });
}

std::shared_ptr<void> serveDeltaDocumentsRepository(EngineContext& context,
                                                    std::function<std::shared_ptr<DeltaDocumentsRepository>()> repository) {
    return std::make_shared<IpcStreamChannelHandler>(
        context, kDeltaDocumentsRepositoryChannel,
        std::map<QString, IpcStreamChannelHandler::StreamStarter>{
            {QStringLiteral("watchTaskDeltaDocumentsByTaskIds"), [repository](const IpcValue& arguments) {
                 return kit::map(repository()->watchTaskDeltaDocumentsByTaskIds(ipcTextsOf(arguments)),
                                 [](const BulkTaskData<PersistedDeltaDocument>& documents) {
                                     return jsonToIpcValue(documents.toJson([](const PersistedDeltaDocument& d) { return d.toJson(); }));
                                 });
             }}});
}

}  // namespace quillane
