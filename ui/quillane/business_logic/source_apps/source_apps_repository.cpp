#include "ui/quillane/business_logic/source_apps/source_apps_repository.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {

kit::Json appsJson(const BulkSourceAppData& apps) {
    kit::Json map = kit::Json::object();
    for (const auto& [id, app] : apps.dataByTaskId) map[id.toStdString()] = app.toJson();
    return map;
}

BulkSourceAppData appsOf(const kit::Json& json) {
    if (!json.is_object()) throw kit::FormatException(QStringLiteral("Expected a map of source apps"), kit::dumpJsonText(json));
    BulkSourceAppData apps;
    for (const auto& [id, app] : json.items()) apps.dataByTaskId.emplace(QString::fromStdString(id), SourceApp::fromJson(app));
    return apps;
}

}  // namespace

kit::Stream<BulkSourceAppData> ZynDatabaseSourceAppsRepository::watchSourceAppsByTaskIds(QStringList taskIds) {
    kit::SqlParams list;
    for (const auto& id : taskIds) list.emplace_back(id);
    return database_
        ->watch<BulkSourceAppData>(queries::getSourceAppsByTaskIds, {}, list,
                                   [](const std::vector<kit::SqlRow>& rows) {
                                       BulkSourceAppData apps;
                                       for (const auto& row : rows) {
                                           SourceApp app;
                                           app.id = row.text(QStringLiteral("id"));
                                           app.appIcons = sourceAppIconsFromSql(row.text(QStringLiteral("app_icons")));
                                           app.names = sourceAppNamesFromSql(row.text(QStringLiteral("names")));
                                           app.platforms = sourceAppPlatformsFromSql(row.text(QStringLiteral("platforms")));
                                           apps.dataByTaskId.emplace(row.text(QStringLiteral("task_id")), std::move(app));
                                       }
                                       return apps;
                                   })
        .stream();
}

IpcSourceAppsRepository::IpcSourceAppsRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kSourceAppsRepositoryChannel)) {}

kit::Stream<BulkSourceAppData> IpcSourceAppsRepository::watchSourceAppsByTaskIds(QStringList taskIds) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchSourceAppsByTaskIds"), ipcTextList(taskIds)),
                    [](const IpcValue& value) { return appsOf(ipcValueToJson(value)); });
}

std::shared_ptr<void> serveSourceAppsRepository(EngineContext& context, std::function<std::shared_ptr<SourceAppsRepository>()> repository) {
    return std::make_shared<IpcStreamChannelHandler>(
        context, kSourceAppsRepositoryChannel,
        std::map<QString, IpcStreamChannelHandler::StreamStarter>{
            {QStringLiteral("watchSourceAppsByTaskIds"), [repository](const IpcValue& arguments) {
                 return kit::map(repository()->watchSourceAppsByTaskIds(ipcTextsOf(arguments)),
                                 [](const BulkSourceAppData& apps) { return jsonToIpcValue(appsJson(apps)); });
             }}});
}

}  // namespace quillane
