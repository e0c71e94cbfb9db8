/*
 * Stores source apps in the source_apps table and offers the same operations across an IPC
 * channel. ZynDatabaseSourceAppsRepository works on the database directly, while
 * IpcSourceAppsRepository turns its calls into channel messages. serveSourceAppsRepository answers
 * those messages by calling a repository of its own side and sending the result back. Both ends
 * have to agree on the channel name, the method names and the JSON shapes, which the helper pairs
 * appOf and appValue, and appsOf and appsJson, convert in opposite directions.
 */
#include "ui/quillane/business_logic/source_apps/source_apps_repository.h"

#include "kit/json/json_append.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/ipc_values.h"

#include <algorithm>

namespace quillane {

namespace {

using queries::NamedQuery;
using queries::QueryKind;

constexpr NamedQuery sourceAppById{"sourceAppById", "SELECT * FROM source_apps WHERE id = ?1", nullptr, 0, QueryKind::select,
                                   "source_apps"};
constexpr NamedQuery allSourceApps{"allSourceApps", "SELECT * FROM source_apps", nullptr, 0, QueryKind::select, "source_apps"};
constexpr NamedQuery deleteSourceAppById{"deleteSourceAppById", "DELETE FROM source_apps WHERE id = ?1", nullptr, 0, QueryKind::remove,
                                         "source_apps"};

// A null value means that no app was found; any other value has to decode as a source app.
std::optional<SourceApp> appOf(const IpcValue& value) {
    const kit::Json json = ipcValueToJson(value);
    if (json.is_null()) return std::nullopt;
    return SourceApp::fromJson(json);
}

// An absent app is sent as a default-constructed value instead of an error, so a lookup without a
// match is an ordinary answer.
IpcValue appValue(const std::optional<SourceApp>& app) { return app ? jsonToIpcValue(app->toJson()) : IpcValue(); }

// The argument is the text itself, not a map holding it: name serves only to label the error when
// the value is not a string.
QString textOf(const IpcValue& value, const char* name) {
    const std::string* text = value.as_string();
    if (!text) throw kit::ArgumentError(std::nullopt, QString::fromLatin1(name), QStringLiteral("Must be text"));
    return QString::fromStdString(*text);
}

// An empty list gives an empty vector; a value that is no list fails with its JSON text in the
// exception.
std::vector<SourceApp> appsFromList(const IpcValue& value) {
    const kit::Json list = ipcValueToJson(value);
    if (!list.is_array()) throw kit::FormatException(QStringLiteral("Expected a list of source apps"), kit::dumpJsonText(list));
    std::vector<SourceApp> apps;
    for (const auto& item : list) apps.push_back(SourceApp::fromJson(item));
    return apps;
}

kit::Json appsJson(const BulkSourceAppData& apps) {
    kit::Json map = kit::Json::object();
    // The number of keys is known beforehand, and the ids come from a map and so are distinct,
    // which is what lets them be appended as new keys.
    kit::reserveKeys(map, apps.dataByTaskId.size());
    for (const auto& [id, app] : apps.dataByTaskId) kit::appendNewKey(map, id.toStdString(), app.toJson());
    return map;
}

// Reverses appsJson: {"t1": {...}} becomes one entry under t1, and an empty object gives an empty
// result.
BulkSourceAppData appsOf(const kit::Json& json) {
    if (!json.is_object()) throw kit::FormatException(QStringLiteral("Expected a map of source apps"), kit::dumpJsonText(json));
    BulkSourceAppData apps;
    for (const auto& [id, app] : json.items()) apps.dataByTaskId.emplace(QString::fromStdString(id), SourceApp::fromJson(app));
    return apps;
}

// A row of the task joins, which leave the checksum out.
SourceApp joinedApp(const kit::SqlRow& row) {
    // The app is filled from the four selected columns only, so its checksum keeps the value of a
    // default SourceApp.
    SourceApp app;
    app.id = row.text(QStringLiteral("id"));
    app.appIcons = sourceAppIconsFromSql(row.text(QStringLiteral("app_icons")));
    app.names = sourceAppNamesFromSql(row.text(QStringLiteral("names")));
    app.platforms = sourceAppPlatformsFromSql(row.text(QStringLiteral("platforms")));
    return app;
}

}  // namespace

kit::Stream<std::optional<SourceApp>> ZynDatabaseSourceAppsRepository::watchSourceAppByTaskId(QString taskId) {
    return database_
        ->watch<std::optional<SourceApp>>(queries::getSourceAppByTaskId, {taskId}, {},
                                          [](const std::vector<kit::SqlRow>& rows) -> std::optional<SourceApp> {
                                              // A task without a source app emits nullopt rather
                                              // than staying silent; of several rows only the
                                              // first counts.
                                              if (rows.empty()) return std::nullopt;
                                              return joinedApp(rows.front());
                                          })
        .stream();
}

kit::Stream<BulkSourceAppData> ZynDatabaseSourceAppsRepository::watchSourceAppsByTaskIds(QStringList taskIds) {
    kit::SqlParams list;
    for (const auto& id : taskIds) list.emplace_back(id);
    // Over thousands of tasks, read again only when one of them (or any source app) changed.
    kit::RowScope scope{QStringLiteral("tasks"), QSet<QString>(taskIds.begin(), taskIds.end())};
    return database_
        ->watch<BulkSourceAppData>(queries::getSourceAppsByTaskIds, {}, list,
                                   [](const std::vector<kit::SqlRow>& rows) {
                                       BulkSourceAppData apps;
                                       // Tasks without a joined row get no entry: watching t1 and
                                       // t2 when only t1 has an app gives a map with t1 alone. If
                                       // a task comes up in more than one row, emplace keeps the
                                       // first.
                                       for (const auto& row : rows) apps.dataByTaskId.emplace(row.text(QStringLiteral("task_id")), joinedApp(row));
                                       return apps;
                                   })
        .scopedTo(std::move(scope))
        .stream();
}

QCoro::Task<std::optional<SourceApp>> ZynDatabaseSourceAppsRepository::getSourceAppById(QString id) {
    // The database methods here never suspend, so the query has already run when the call hands
    // back its task.
    const auto row = database_->selectOneOrNone(sourceAppById, {id});
    co_return row ? std::optional<SourceApp>(SourceApp::fromRow(*row)) : std::nullopt;
}

QCoro::Task<std::optional<SourceApp>> ZynDatabaseSourceAppsRepository::getSourceAppByApplicationId(QString applicationId) {
    std::optional<SourceApp> found;
    // Application ids sit inside the decoded platforms of an app, so the match is made in code
    // over the whole table, and each call reads and decodes every row.
    for (const auto& row : database_->select(allSourceApps)) {
        SourceApp app = SourceApp::fromRow(row);
        for (const auto& platform : app.platforms) {
            if (std::find(platform.ids.begin(), platform.ids.end(), applicationId) != platform.ids.end()) {
                found = app;
                // This leaves only the loop over platforms; the scan goes on to the remaining
                // rows. If rows A and B both list the id and B is read later, B is returned.
                break;
            }
        }
    }
    co_return found;
}

QCoro::Task<> ZynDatabaseSourceAppsRepository::upsert(SourceApp sourceApp) {
    // A row with the same key is replaced as a whole, not merged with the new values.
    database_->insert(Companion::of(QStringLiteral("source_apps"), sourceApp.toColumns()), ZynDatabase::InsertMode::insertOrReplace);
    co_return;
}

QCoro::Task<> ZynDatabaseSourceAppsRepository::upsertMultiple(std::vector<SourceApp> sourceApps) {
    // One transaction covers the batch, so the apps are stored together. When the list holds the
    // same id twice, the later app replaces the earlier one.
    database_->sql().transaction([&] {
        for (const auto& app : sourceApps) {
            database_->insert(Companion::of(QStringLiteral("source_apps"), app.toColumns()), ZynDatabase::InsertMode::insertOrReplace);
        }
    });
    co_return;
}

QCoro::Task<> ZynDatabaseSourceAppsRepository::deleteSourceApp(QString id) {
    // An id without a row deletes nothing and is no error.
    database_->write(deleteSourceAppById, {id});
    co_return;
}

// serveSourceAppsRepository listens under the same channel constant; the two have to stay equal
// for calls to arrive.
IpcSourceAppsRepository::IpcSourceAppsRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kSourceAppsRepositoryChannel)) {}

kit::Stream<std::optional<SourceApp>> IpcSourceAppsRepository::watchSourceAppByTaskId(QString taskId) {
    // The task id goes as bare text, the form textOf expects on the serving side.
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchSourceAppByTaskId"), IpcValue(taskId.toStdString())), appOf);
}

kit::Stream<BulkSourceAppData> IpcSourceAppsRepository::watchSourceAppsByTaskIds(QStringList taskIds) {
    // The ids go as a list, and each event that comes back is a whole map of task ids to apps, not
    // a difference from the one before.
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchSourceAppsByTaskIds"), ipcTextList(taskIds)),
                    [](const IpcValue& value) { return appsOf(ipcValueToJson(value)); });
}

QCoro::Task<std::optional<SourceApp>> IpcSourceAppsRepository::getSourceAppById(QString id) {
    // Held in the coroutine frame, the channel outlives this repository if it is destroyed before
    // the reply comes.
    const auto channel = channel_;
    co_return appOf(co_await channel->invokeMethod(QStringLiteral("getSourceAppById"), IpcValue(id.toStdString())));
}

QCoro::Task<std::optional<SourceApp>> IpcSourceAppsRepository::getSourceAppByApplicationId(QString applicationId) {
    const auto channel = channel_;
    co_return appOf(co_await channel->invokeMethod(QStringLiteral("getSourceAppByApplicationId"), IpcValue(applicationId.toStdString())));
}

QCoro::Task<> IpcSourceAppsRepository::upsert(SourceApp sourceApp) {
    const auto channel = channel_;
    co_await channel->invokeMethod(QStringLiteral("upsert"), jsonToIpcValue(sourceApp.toJson()));
}

QCoro::Task<> IpcSourceAppsRepository::upsertMultiple(std::vector<SourceApp> sourceApps) {
    const auto channel = channel_;
    kit::Json list = kit::Json::array();
    // The apps go in a single message, so the serving side can write them in one upsertMultiple
    // call.
    for (const auto& app : sourceApps) list.push_back(app.toJson());
    co_await channel->invokeMethod(QStringLiteral("upsertMultiple"), jsonToIpcValue(list));
}

QCoro::Task<> IpcSourceAppsRepository::deleteSourceApp(QString id) {
    const auto channel = channel_;
    // The method is called "delete" on the channel, unlike the C++ name; the key in the answers
    // map has to match it.
    co_await channel->invokeMethod(QStringLiteral("delete"), IpcValue(id.toStdString()));
}

// The repository comes from a function that is called anew for every method call and stream start,
// so it is not fixed when the handler is set up. The returned pointer owns the handler, with its
// type hidden from the caller.
std::shared_ptr<void> serveSourceAppsRepository(EngineContext& context, std::function<std::shared_ptr<SourceAppsRepository>()> repository) {
    using Answer = IpcStreamChannelHandler::MethodAnswer;
    using Repository = std::shared_ptr<SourceAppsRepository>;
    // These keys are the method names IpcSourceAppsRepository sends, so a rename has to be made on
    // both sides.
    std::map<QString, Answer> answers{
        {QStringLiteral("getSourceAppById"), [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             // The inner lambda is the coroutine and captures nothing: the repository and the id
             // are parameters, which are copied into its frame. Captures would stay in the
             // temporary lambda object and dangle after the first suspension. The outer lambda is
             // a plain function, so an argument of the wrong type throws before any coroutine
             // starts.
             return [](Repository r, QString id) -> QCoro::Task<IpcValue> { co_return appValue(co_await r->getSourceAppById(id)); }(
                 repository(), textOf(arguments, "id"));
         }},
        {QStringLiteral("getSourceAppByApplicationId"), [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             return [](Repository r, QString id) -> QCoro::Task<IpcValue> {
                 co_return appValue(co_await r->getSourceAppByApplicationId(id));
             }(repository(), textOf(arguments, "applicationId"));
         }},
        {QStringLiteral("upsert"), [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             return [](Repository r, SourceApp app) -> QCoro::Task<IpcValue> {
                 // The empty answer goes out only after the write has finished, and an exception
                 // from the write takes its place.
                 co_await r->upsert(std::move(app));
                 co_return IpcValue();
             }(repository(), SourceApp::fromJson(ipcValueToJson(arguments)));
         }},
        {QStringLiteral("upsertMultiple"), [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             // The whole list is decoded before this coroutine starts, so an item that fails to
             // decode leaves the table untouched.
             return [](Repository r, std::vector<SourceApp> apps) -> QCoro::Task<IpcValue> {
                 co_await r->upsertMultiple(std::move(apps));
                 co_return IpcValue();
             }(repository(), appsFromList(arguments));
         }},
        {QStringLiteral("delete"), [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             return [](Repository r, QString id) -> QCoro::Task<IpcValue> {
                 co_await r->deleteSourceApp(std::move(id));
                 co_return IpcValue();
             }(repository(), textOf(arguments, "id"));
         }},
    };
    return std::make_shared<IpcStreamChannelHandler>(
        context, kSourceAppsRepositoryChannel,
        std::map<QString, IpcStreamChannelHandler::StreamStarter>{
            {QStringLiteral("watchSourceAppByTaskId"), [repository](const IpcValue& arguments) {
                 // Unlike the map below, this stream is not filtered for repeats, so an unchanged
                 // app may be sent again.
                 return kit::map(repository()->watchSourceAppByTaskId(textOf(arguments, "taskId")), appValue);
             }},
            {QStringLiteral("watchSourceAppsByTaskIds"), [repository](const IpcValue& arguments) {
                 // Only a changed map goes: the watch re-runs at every change of its tables.
                 return kit::map(kit::distinct(repository()->watchSourceAppsByTaskIds(ipcTextsOf(arguments))),
                                 [](const BulkSourceAppData& apps) { return jsonToIpcValue(appsJson(apps)); });
             }}},
        IpcStreamChannelHandler::MethodCalls::answerNull, std::move(answers), IpcStreamChannelHandler::OtherStreams::ignore);
}

}  // namespace quillane
