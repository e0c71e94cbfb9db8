/*
 * Stores collaborator teams in the database and offers the same repository interface over a method
 * channel. A watch or an upsert on the IPC client travels under its method name to the handler,
 * which calls the repository it was given and sends the result back. Both ends share the channel
 * name and one pair of JSON converters, so a change to a method name or to the JSON form has to be
 * made on both sides. The handler keeps one subscription per event sink, under the sink's id.
 */
#include "ui/quillane/business_logic/collaborators/collaborator_teams_repository.h"

#include "kit/async/stream_operators.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_serving.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/server_method_channel.h"

namespace quillane {

namespace {

// Counterpart of teamsOf(). No teams give an empty array rather than null, which teamsOf() would
// refuse.
kit::Json teamsJson(const std::vector<CollaboratorTeam>& teams) {
    kit::Json list = kit::Json::array();
    for (const auto& team : teams) list.push_back(team.toJson());
    return list;
}

std::vector<CollaboratorTeam> teamsOf(const kit::Json& json) {
    // Checked first because looping over a JSON value that is not an array would not fail by
    // itself: null would pass as no teams, and an object would yield its values.
    if (!json.is_array()) throw kit::FormatException(QStringLiteral("Expected a list of teams"), kit::dumpJsonText(json));
    std::vector<CollaboratorTeam> teams;
    teams.reserve(json.size());
    for (const auto& team : json) teams.push_back(CollaboratorTeam::fromJson(team));
    return teams;
}

}  // namespace

kit::Stream<std::vector<CollaboratorTeam>> ZynDatabaseCollaboratorTeamsRepository::watchCollaboratorTeams() {
    // The query runs again on changes that may leave the active teams as they were; distinct drops
    // a list equal to the one before it.
    return kit::distinct(database_
                             .watch<std::vector<CollaboratorTeam>>(queries::activeCollaboratorTeams, {}, {},
                                                                   [](const std::vector<kit::SqlRow>& rows) {
                                                                       std::vector<CollaboratorTeam> teams;
                                                                       teams.reserve(rows.size());
                                                                       for (const auto& row : rows) teams.push_back(CollaboratorTeam::fromRow(row));
                                                                       return teams;
                                                                   })
                             .stream());
}

kit::Stream<std::optional<CollaboratorTeam>> ZynDatabaseCollaboratorTeamsRepository::watchCollaboratorTeamById(QString id) {
    return database_
        .watch<std::optional<CollaboratorTeam>>(queries::activeCollaboratorTeamById, {id}, {},
                                                [](const std::vector<kit::SqlRow>& rows) -> std::optional<CollaboratorTeam> {
                                                    // No row is a normal result, given as an empty
                                                    // optional and not as an error: the id is unknown or
                                                    // its team is not among the active ones.
                                                    if (rows.empty()) return std::nullopt;
                                                    return CollaboratorTeam::fromRow(rows.front());
                                                })
        .stream();
}

QCoro::Task<> ZynDatabaseCollaboratorTeamsRepository::upsertCollaboratorTeams(std::vector<CollaboratorTeam> teams) {
    // One transaction for the whole list. A team already stored under the same key is replaced,
    // and stored teams that the list does not name are left alone.
    database_.sql().transaction([&] {
        for (const auto& team : teams) {
            database_.insert(Companion::of(QStringLiteral("collaborator_teams"), team.toColumns()), ZynDatabase::InsertMode::insertOrReplace);
        }
    });
    // The write above has already run to its end; this only makes the function a coroutine, as the
    // interface asks.
    co_return;
}

IpcCollaboratorTeamsRepository::IpcCollaboratorTeamsRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kCollaboratorTeamsRepositoryChannel)) {}

kit::Stream<std::vector<CollaboratorTeam>> IpcCollaboratorTeamsRepository::watchCollaboratorTeams() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchCollaboratorTeams")),
                    [](const IpcValue& value) { return teamsOf(ipcValueToJson(value)); });
}

kit::Stream<std::optional<CollaboratorTeam>> IpcCollaboratorTeamsRepository::watchCollaboratorTeamById(QString id) {
    // The id is the bare argument, not wrapped in a map, because the handler reads the argument
    // itself as a string.
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchCollaboratorTeamById"), IpcValue(id.toStdString())),
                    [](const IpcValue& value) -> std::optional<CollaboratorTeam> {
                        const kit::Json json = ipcValueToJson(value);
                        // The handler sends an empty value when there is no team, so null has to
                        // be caught before fromJson() sees it.
                        if (json.is_null()) return std::nullopt;
                        return CollaboratorTeam::fromJson(json);
                    });
}

QCoro::Task<> IpcCollaboratorTeamsRepository::upsertCollaboratorTeams(std::vector<CollaboratorTeam> teams) {
    const IpcValue arguments = jsonToIpcValue(teamsJson(teams));
    co_await channel_->invokeMethod(QStringLiteral("upsertCollaboratorTeams"), arguments);
}

IpcCollaboratorTeamsRepositoryHandler::IpcCollaboratorTeamsRepositoryHandler(EngineContext& context,
                                                                             std::shared_ptr<CollaboratorTeamsRepository> repository)
    : repository_(std::move(repository)),
      channel_(std::make_unique<ServerMethodChannel>(context, kCollaboratorTeamsRepositoryChannel)) {
    channel_->setMethodCallHandler([this](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> {
        // Upsert is the sole plain call; the watches come in through the event sinks below.
        if (call.method != QLatin1String("upsertCollaboratorTeams")) throw cannotHandleMethodCall(call.method);
        auto teams = teamsOf(ipcValueToJson(call.arguments));
        co_await repository_->upsertCollaboratorTeams(std::move(teams));
        co_return IpcValue();
    });
    // The first callback starts a stream for a sink and keeps its subscription; the second erases
    // it under the same id, so other sinks watching the same teams are not touched.
    channel_->setEventSinkHandlers(
        [this](const ServerEventSinkPtr& sink) {
            if (sink->method() == QLatin1String("watchCollaboratorTeams")) {
                subscriptions_[sink->id()] = serveStream(repository_->watchCollaboratorTeams(), sink, [](const std::vector<CollaboratorTeam>& teams) {
                    return jsonToIpcValue(teamsJson(teams));
                });
            } else if (const std::string* id = sink->arguments().as_string();
                       id && sink->method() == QLatin1String("watchCollaboratorTeamById")) {
                subscriptions_[sink->id()] = serveStream(repository_->watchCollaboratorTeamById(QString::fromStdString(*id)), sink,
                                                         [](const std::optional<CollaboratorTeam>& team) {
                                                             return team ? jsonToIpcValue(team->toJson()) : IpcValue();
                                                         });
            } else {
                // Also reached by "watchCollaboratorTeamById" when its argument is not a string,
                // since as_string() then gives null. The listener gets an error and the end of its
                // stream, and no subscription is kept.
                sink->addError(std::make_exception_ptr(
                    kit::ArgumentError(sink->method(), QStringLiteral("sink.method"), QStringLiteral("Cannot handle event sink method!"))));
                sink->close();
            }
        },
        [this](const ServerEventSinkPtr& sink) { subscriptions_.erase(sink->id()); });
}

// Defined here, where ServerMethodChannel is a complete type, as a unique_ptr needs in order to
// delete it.
IpcCollaboratorTeamsRepositoryHandler::~IpcCollaboratorTeamsRepositoryHandler() = default;

}  // namespace quillane
