/*
 * Keeps teams and their memberships in the local database and carries reads of them between
 * engines over a method channel. ZynTeamsRepository runs the named queries and turns rows into
 * models. IpcTeamsRepositoryHandler wraps such a repository, encodes its answers and stream values
 * as JSON, and IpcTeamsRepository decodes them on the client side with the matching fromJson, so
 * both ends must agree on JSON keys, operation names and the channel name. The private write
 * helpers open no transaction themselves: the public method that calls them does, which keeps a
 * membership change and the team's sequence id together.
 */
#include "ui/quillane/business_logic/teams/teams_repository.h"

#include "kit/async/stream_operators.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_refusals.h"
#include "ui/quillane/ipc/ipc_values.h"

#include <QSet>

namespace quillane {

namespace {

// Columns are found by name, so every query whose rows come here must return these seven names.
// Only the avatar URL is read as nullable.
TeamModel modelOf(const kit::SqlRow& row) {
    return TeamModel{row.text(QStringLiteral("id")),
                     row.text(QStringLiteral("author_id")),
                     row.text(QStringLiteral("name")),
                     row.text(QStringLiteral("avatar_image_id")),
                     row.text(QStringLiteral("cover_image_id")),
                     row.integer(QStringLiteral("member_count")),
                     row.textOrNull(QStringLiteral("avatar_image_url"))};
}

std::vector<TeamModel> modelsOf(const std::vector<kit::SqlRow>& rows) {
    std::vector<TeamModel> models;
    models.reserve(rows.size());
    for (const auto& row : rows) models.push_back(modelOf(row));
    return models;
}

// Zero rows become an empty optional; of several rows only the first counts, which fits the lookup
// by id that uses it.
std::optional<TeamModel> oneModelOf(const std::vector<kit::SqlRow>& rows) {
    return rows.empty() ? std::nullopt : std::optional<TeamModel>(modelOf(rows.front()));
}

// Refuses null, numbers and other non-text values instead of converting them. The exception
// carries the dump of the whole object, not just the value, so the faulty record can be
// recognised.
QString jsonText(const kit::Json& json, const char* key) {
    const auto& value = json.at(key);
    if (!value.is_string()) {
        throw kit::FormatException(QStringLiteral("Expected a text at \"%1\"").arg(QLatin1String(key)), kit::dumpJsonText(json));
    }
    return QString::fromStdString(value.get<std::string>());
}

template <class T>
kit::Json listJson(const std::vector<T>& values) {
    // Starting from an explicit array makes an empty vector come out as [], which listFromJson
    // accepts; a null would be refused there.
    kit::Json list = kit::Json::array();
    for (const auto& value : values) list.push_back(value.toJson());
    return list;
}

// Strict as a whole: one element that T::fromJson rejects throws away the entire list rather than
// being skipped.
template <class T>
std::vector<T> listFromJson(const kit::Json& json) {
    if (!json.is_array()) throw kit::FormatException(QStringLiteral("Expected a list"), kit::dumpJsonText(json));
    std::vector<T> values;
    values.reserve(json.size());
    for (const auto& value : json) values.push_back(T::fromJson(value));
    return values;
}

// Absence travels as JSON null, and optionalFromJson turns that null back into an empty optional.
// The two must change together.
template <class T>
kit::Json optionalJson(const std::optional<T>& value) {
    return value ? value->toJson() : kit::Json(nullptr);
}

template <class T>
std::optional<T> optionalFromJson(const kit::Json& json) {
    return json.is_null() ? std::nullopt : std::optional<T>(T::fromJson(json));
}

// Runs on the serving side for requests that take an id. A wrong type raises an ArgumentError
// naming "arguments", unlike the FormatException used for malformed models.
QString textArgumentOf(const IpcValue& arguments) {
    const kit::Json json = ipcValueToJson(arguments);
    if (!json.is_string()) throw kit::ArgumentError(kit::dumpJsonText(json), QStringLiteral("arguments"), QStringLiteral("Expected a text"));
    return QString::fromStdString(json.get<std::string>());
}

}  // namespace

// The avatar URL key is written even when there is no URL, with null as its value, because
// fromJson looks the key up in every team.
kit::Json TeamModel::toJson() const {
    return kit::Json{{"id", id},
                     {"authorId", authorId},
                     {"name", name},
                     {"avatarImageId", avatarImageId},
                     {"coverImageId", coverImageId},
                     {"memberCount", memberCount},
                     {"avatarImageUrl", avatarImageUrl ? kit::Json(*avatarImageUrl) : kit::Json(nullptr)}};
}

// Reverses toJson. The shape, count and URL are checked before the model is built; the five text
// fields are checked by jsonText while it is being built.
TeamModel TeamModel::fromJson(const kit::Json& json) {
    if (!json.is_object()) throw kit::FormatException(QStringLiteral("Expected a team"), kit::dumpJsonText(json));
    const auto& count = json.at("memberCount");
    if (!count.is_number()) throw kit::FormatException(QStringLiteral("Expected a number at \"memberCount\""), kit::dumpJsonText(json));
    const auto& url = json.at("avatarImageUrl");
    if (!url.is_null() && !url.is_string()) {
        throw kit::FormatException(QStringLiteral("Expected a text at \"avatarImageUrl\""), kit::dumpJsonText(json));
    }
    // An integer count is taken directly, which keeps large values exact; other numbers pass
    // through double and lose their fraction, so 2.9 gives 2 and -2.9 gives -2.
    return TeamModel{jsonText(json, "id"),
                     jsonText(json, "authorId"),
                     jsonText(json, "name"),
                     jsonText(json, "avatarImageId"),
                     jsonText(json, "coverImageId"),
                     count.is_number_integer() ? count.get<std::int64_t>() : static_cast<std::int64_t>(count.get<double>()),
                     url.is_null() ? std::nullopt : std::optional<QString>(QString::fromStdString(url.get<std::string>()))};
}

QString TeamModel::toString() const {
    // The multi-argument form of arg fills the places in one pass, so a team named "%1" is printed
    // as it stands. Chained arg calls would substitute into the name.
    return QStringLiteral("TeamModel{id: %1, authorId: %2, name: %3, avatarImageId: %4, coverImageId: %5, memberCount: %6, avatarImageUrl: %7}")
        .arg(id, authorId, name, avatarImageId, coverImageId, QString::number(memberCount), avatarImageUrl.value_or(QStringLiteral("null")));
}

kit::Json TeamMember::toJson() const { return kit::Json{{"id", id}, {"acceptedInvitation", acceptedInvitation}}; }

TeamMember TeamMember::fromJson(const kit::Json& json) {
    // The object test has to come first: the short circuit keeps the key lookup from running on a
    // list or a plain value.
    if (!json.is_object() || !json.at("acceptedInvitation").is_boolean()) {
        throw kit::FormatException(QStringLiteral("Expected a team member"), kit::dumpJsonText(json));
    }
    return TeamMember{jsonText(json, "id"), json.at("acceptedInvitation").get<bool>()};
}

QString TeamMember::toString() const {
    return QStringLiteral("TeamMember{id: %1, acceptedInvitation: %2}").arg(id, acceptedInvitation ? QStringLiteral("true") : QStringLiteral("false"));
}

QCoro::Task<std::optional<TeamModel>> ZynTeamsRepository::getTeamById(QString id) {
    // There is no co_await in the database methods, so the query runs to its end inside the call
    // and the task is already finished when the caller gets it.
    const auto row = database_.selectOneOrNone(queries::selectTeamById, {id});
    co_return row ? std::optional<TeamModel>(modelOf(*row)) : std::nullopt;
}

QCoro::Task<std::vector<TeamModel>> ZynTeamsRepository::getTeamsByMemberId(QString accountId) {
    co_return modelsOf(database_.select(queries::selectTeamsByUserId, {accountId}));
}

kit::Stream<std::vector<TeamModel>> ZynTeamsRepository::watchAllTeams() {
    return database_.watch<std::vector<TeamModel>>(queries::selectTeams, {}, {}, modelsOf).stream();
}

// When the query finds no row the stream carries an empty optional, so a watcher must treat that
// as "no such team now", not as an error.
kit::Stream<std::optional<TeamModel>> ZynTeamsRepository::watchTeamById(QString id) {
    return database_.watch<std::optional<TeamModel>>(queries::selectTeamById, {id}, {}, oneModelOf).stream();
}

kit::Stream<std::vector<TeamModel>> ZynTeamsRepository::watchTeamsByMemberId(QString accountId) {
    return database_.watch<std::vector<TeamModel>>(queries::selectTeamsByUserId, {accountId}, {}, modelsOf).stream();
}

kit::Stream<std::optional<Attachment>> ZynTeamsRepository::watchCoverImageByTeamId(QString teamId) {
    // distinct compares the mapped attachments, not the rows, so a change that leaves the
    // Attachment equal sends nothing. The other watches here pass on what the database watch
    // delivers.
    return kit::distinct(database_
                             .watch<std::optional<Attachment>>(queries::selectTeamCoverImage, {teamId}, {},
                                                               [](const std::vector<kit::SqlRow>& rows) {
                                                                   return rows.empty() ? std::nullopt
                                                                                       : std::optional<Attachment>(Attachment::fromRow(rows.front()));
                                                               })
                             .stream());
}

kit::Stream<std::vector<TeamMember>> ZynTeamsRepository::watchMembersByTeamId(QString teamId) {
    return database_
        .watch<std::vector<TeamMember>>(queries::selectMembersByTeamId, {teamId}, {},
                                        [](const std::vector<kit::SqlRow>& rows) {
                                            std::vector<TeamMember> members;
                                            for (const auto& row : rows) {
                                                // The flag is stored as an integer: 0 is a pending
                                                // invitation, any other value an accepted member.
                                                // Both kinds are listed.
                                                members.push_back(TeamMember{row.text(QStringLiteral("user_id")),
                                                                             row.integer(QStringLiteral("invite_accepted")) != 0});
                                            }
                                            return members;
                                        })
        .stream();
}

QCoro::Task<std::vector<EventReference>> ZynTeamsRepository::getAllTeamsReferences() {
    std::vector<EventReference> references;
    for (const auto& row : database_.select(queries::teamIdsAndNonNullSequenceIds)) {
        // The sequence id is read as a plain integer, which relies on the query leaving out teams
        // that have none.
        references.push_back(EventReference{row.text(QStringLiteral("id")), row.integer(QStringLiteral("sequence_id"))});
    }
    co_return references;
}

// Shared by createTeam and replaceTeamState; must run inside their transaction, so that a team is
// never stored without its author's membership.
void ZynTeamsRepository::writeTeam(const Team& row) {
    database_.insertRow(queries::insertTeam, row.toColumns());
    // Two steps, since adding leaves an existing membership alone and accepting creates none. If
    // the author has a pending row, the add does nothing and the accept raises it from 0 to 1; if
    // there is no row, the add creates it with 0 and the accept does the same. The add must come
    // first.
    addMember(row.id, row.authorId, false);
    database_.write(queries::acceptTeamInvite, {row.id, row.authorId});
}

// Passing true does not promote a pending row: the flag counts only when the pair is new. A caller
// that needs acceptance in both cases runs acceptTeamInvite afterwards.
void ZynTeamsRepository::addMember(const QString& teamId, const QString& accountId, bool accepted) {
    database_.write(queries::addTeamMember, {teamId, accountId, std::int64_t{accepted ? 1 : 0}});
}

// Collects just the fields that are present, so a column left out of the changes keeps its stored
// value. An empty text is present and is therefore written.
void ZynTeamsRepository::updateRow(const QString& teamId, const TeamUpdate& changes) {
    Companion row = Companion::of(QStringLiteral("teams"));
    if (changes.sequenceId) row.set(QStringLiteral("sequence_id"), *changes.sequenceId);
    if (changes.name) row.set(QStringLiteral("name"), *changes.name);
    if (changes.avatarImageId) row.set(QStringLiteral("avatar_image_id"), *changes.avatarImageId);
    if (changes.coverImageId) row.set(QStringLiteral("cover_image_id"), *changes.coverImageId);
    // Three cases: an absent outer optional leaves the column alone, a present outer with an empty
    // inner writes NULL and so revives the team, and a present time marks it deleted.
    if (changes.deletedAt) {
        row.set(QStringLiteral("deleted_at"), *changes.deletedAt ? kit::SqlValue(converters::dateTimeToSql(**changes.deletedAt)) : kit::sqlNull());
    }
    // Reached, for example, when addMembers is called without a sequence id. An UPDATE with no
    // columns to set is not valid SQL, so the write is skipped.
    if (row.columnValues().empty()) return;
    database_.update(row, {{QStringLiteral("id"), teamId}});
}

QCoro::Task<> ZynTeamsRepository::createTeam(Team row) {
    database_.sql().transaction([&] { writeTeam(row); });
    co_return;
}

// Example: author a, members [b], invited [c], while the table holds b pending, c accepted and d
// accepted. Afterwards a and b are accepted, c is still accepted and d is gone. One transaction
// covers it, so readers don't meet a half-replaced list.
QCoro::Task<> ZynTeamsRepository::replaceTeamState(Team row, QStringList memberIds, QStringList invitedMemberIds) {
    database_.sql().transaction([&] {
        writeTeam(row);
        // Starts with the author, who may be missing from both lists; otherwise the clean-up loop
        // would remove the membership writeTeam has just made.
        QSet<QString> kept{row.authorId};
        for (const QString& id : memberIds) {
            // Accepted, whether the pair had a pending row or none.
            addMember(row.id, id, true);
            database_.write(queries::acceptTeamInvite, {row.id, id});
            kept.insert(id);
        }
        // Pending unless already accepted: an acceptance applied here before the server's
        // state caught up stays.
        for (const QString& id : invitedMemberIds) {
            // An id found in both lists ends up accepted, because the loop above has already
            // written its row and this add leaves it as it is.
            addMember(row.id, id, false);
            kept.insert(id);
        }
        // Must follow both loops, once kept is complete. The select returns a finished vector of
        // rows, so deleting memberships inside the loop does not disturb the iteration.
        for (const auto& member : database_.select(queries::selectMembersByTeamId, {row.id})) {
            const QString id = member.text(QStringLiteral("user_id"));
            if (!kept.contains(id)) database_.write(queries::removeTeamMember, {row.id, id});
        }
    });
    co_return;
}

// Purely additive: nobody is removed, and an id in memberIds whose row is pending stays pending,
// unlike in replaceTeamState. Members go in before invitations, so a new id in both lists becomes
// accepted.
QCoro::Task<> ZynTeamsRepository::addMembers(QStringList invitedIds, QString teamId, QStringList memberIds,
                                             std::optional<std::int64_t> sequenceId) {
    database_.sql().transaction([&] {
        // The sequence id is what getAllTeamsReferences reports as the team's state. Writing it in
        // the same transaction as the memberships means a failure undoes both, and the id cannot
        // claim a change that was not stored.
        updateRow(teamId, TeamUpdate{.sequenceId = sequenceId});
        for (const QString& id : memberIds) addMember(teamId, id, true);
        for (const QString& id : invitedIds) addMember(teamId, id, false);
    });
    co_return;
}

QCoro::Task<> ZynTeamsRepository::removeMember(QString accountId, std::optional<std::int64_t> sequenceId, QString teamId) {
    database_.sql().transaction([&] {
        // Without a sequence id this writes nothing, and only the membership is removed.
        updateRow(teamId, TeamUpdate{.sequenceId = sequenceId});
        database_.write(queries::removeTeamMember, {teamId, accountId});
    });
    co_return;
}

// The sequence id moves forward even if the account has no membership to accept, since the two
// writes do not depend on each other.
QCoro::Task<> ZynTeamsRepository::memberAcceptedInvitation(QString accountId, std::optional<std::int64_t> sequenceId, QString teamId) {
    database_.sql().transaction([&] {
        updateRow(teamId, TeamUpdate{.sequenceId = sequenceId});
        database_.write(queries::acceptTeamInvite, {teamId, accountId});
    });
    co_return;
}

QCoro::Task<> ZynTeamsRepository::update(QString teamId, TeamUpdate changes) {
    database_.sql().transaction([&] { updateRow(teamId, changes); });
    co_return;
}

// Both deletes share a transaction, so no memberships are left behind for a vanished team. Setting
// deletedAt through update instead keeps the row and its memberships.
QCoro::Task<> ZynTeamsRepository::deleteTeam(QString teamId) {
    database_.sql().transaction([&] {
        database_.write(queries::deleteTeamById, {teamId});
        database_.write(queries::removeAllMembersFromTeamById, {teamId});
    });
    co_return;
}

IpcTeamsRepository::IpcTeamsRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kTeamsRepositoryChannel)) {}

// A null answer means the team was not found; an answer of another shape makes the decoding throw,
// and the awaiting caller receives that exception.
QCoro::Task<std::optional<TeamModel>> IpcTeamsRepository::getTeamById(QString id) {
    const IpcValue argument(id.toStdString());
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getTeamById"), argument);
    co_return optionalFromJson<TeamModel>(ipcValueToJson(answer));
}

QCoro::Task<std::vector<TeamModel>> IpcTeamsRepository::getTeamsByMemberId(QString accountId) {
    const IpcValue argument(accountId.toStdString());
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getTeamsByMemberId"), argument);
    co_return listFromJson<TeamModel>(ipcValueToJson(answer));
}

kit::Stream<std::vector<TeamModel>> IpcTeamsRepository::watchAllTeams() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchAllTeams")),
                    [](const IpcValue& value) { return listFromJson<TeamModel>(ipcValueToJson(value)); });
}

kit::Stream<std::optional<TeamModel>> IpcTeamsRepository::watchTeamById(QString id) {
    // The stream name and its single text argument must match the entry of the same name in
    // IpcTeamsRepositoryHandler. Decoding happens per value, as events arrive.
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchTeamById"), IpcValue(id.toStdString())),
                    [](const IpcValue& value) { return optionalFromJson<TeamModel>(ipcValueToJson(value)); });
}

kit::Stream<std::vector<TeamModel>> IpcTeamsRepository::watchTeamsByMemberId(QString accountId) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchTeamsByMemberId"), IpcValue(accountId.toStdString())),
                    [](const IpcValue& value) { return listFromJson<TeamModel>(ipcValueToJson(value)); });
}

kit::Stream<std::vector<TeamMember>> IpcTeamsRepository::watchMembersByTeamId(QString teamId) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchMembersByTeamId"), IpcValue(teamId.toStdString())),
                    [](const IpcValue& value) { return listFromJson<TeamMember>(ipcValueToJson(value)); });
}

kit::Stream<std::optional<Attachment>> IpcTeamsRepository::watchCoverImageByTeamId(QString teamId) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchCoverImageByTeamId"), IpcValue(teamId.toStdString())),
                    [](const IpcValue& value) { return optionalFromJson<Attachment>(ipcValueToJson(value)); });
}

// refuseOverIpc throws, so the co_return below it is not reached; it is there to make the function
// a coroutine. The exception is therefore kept in the task and surfaces when the caller awaits it.
// The writes below work the same way.
QCoro::Task<std::vector<EventReference>> IpcTeamsRepository::getAllTeamsReferences() {
    refuseOverIpc(QStringLiteral("getAllTeamsReferences"));
    co_return {};
}
QCoro::Task<> IpcTeamsRepository::createTeam(Team) {
    refuseOverIpc(QStringLiteral("createTeam"));
    co_return;
}
QCoro::Task<> IpcTeamsRepository::replaceTeamState(Team, QStringList, QStringList) {
    refuseOverIpc(QStringLiteral("replaceTeamState"));
    co_return;
}
QCoro::Task<> IpcTeamsRepository::addMembers(QStringList, QString, QStringList, std::optional<std::int64_t>) {
    refuseOverIpc(QStringLiteral("addMembers"));
    co_return;
}
QCoro::Task<> IpcTeamsRepository::removeMember(QString, std::optional<std::int64_t>, QString) {
    refuseOverIpc(QStringLiteral("removeMember"));
    co_return;
}
QCoro::Task<> IpcTeamsRepository::memberAcceptedInvitation(QString, std::optional<std::int64_t>, QString) {
    refuseOverIpc(QStringLiteral("memberAcceptedInvitation"));
    co_return;
}
QCoro::Task<> IpcTeamsRepository::update(QString, TeamUpdate) {
    refuseOverIpc(QStringLiteral("update"));
    co_return;
}
QCoro::Task<> IpcTeamsRepository::deleteTeam(QString) {
    refuseOverIpc(QStringLiteral("deleteTeam"));
    co_return;
}

// The closures hold their own shared pointer to the repository, which keeps it alive as long as
// the handler's channel does.
IpcTeamsRepositoryHandler::IpcTeamsRepositoryHandler(EngineContext& context, std::shared_ptr<TeamsRepository> repository) {
    using Handler = IpcStreamChannelHandler;
    const auto teams = [](const std::vector<TeamModel>& models) { return jsonToIpcValue(listJson(models)); };
    const auto team = [](const std::optional<TeamModel>& model) { return jsonToIpcValue(optionalJson(model)); };
    // Names a client may listen to. The argument is checked before the repository is asked, so a
    // request with a non-text id opens no database watch.
    std::map<QString, Handler::StreamStarter> streams{
        {QStringLiteral("watchAllTeams"), [repository, teams](const IpcValue&) { return kit::map(repository->watchAllTeams(), teams); }},
        {QStringLiteral("watchTeamById"),
         [repository, team](const IpcValue& arguments) { return kit::map(repository->watchTeamById(textArgumentOf(arguments)), team); }},
        {QStringLiteral("watchTeamsByMemberId"),
         [repository, teams](const IpcValue& arguments) { return kit::map(repository->watchTeamsByMemberId(textArgumentOf(arguments)), teams); }},
        {QStringLiteral("watchMembersByTeamId"),
         [repository](const IpcValue& arguments) {
             return kit::map(repository->watchMembersByTeamId(textArgumentOf(arguments)),
                             [](const std::vector<TeamMember>& members) { return jsonToIpcValue(listJson(members)); });
         }},
        {QStringLiteral("watchCoverImageByTeamId"), [repository](const IpcValue& arguments) {
             return kit::map(repository->watchCoverImageByTeamId(textArgumentOf(arguments)),
                             [](const std::optional<Attachment>& cover) { return jsonToIpcValue(optionalJson(cover)); });
         }}};
    std::map<QString, Handler::MethodAnswer> answers{
        {QStringLiteral("getTeamById"),
         [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             // The id is copied into a local, which lives in the coroutine frame. The captured
             // repository lives in the lambda object instead, and is not touched again after the
             // co_await.
             const QString id = textArgumentOf(arguments);
             const auto model = co_await repository->getTeamById(id);
             co_return jsonToIpcValue(optionalJson(model));
         }},
        {QStringLiteral("getTeamsByMemberId"), [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             const QString accountId = textArgumentOf(arguments);
             const auto models = co_await repository->getTeamsByMemberId(accountId);
             co_return jsonToIpcValue(listJson(models));
         }}};
    // Stored as shared_ptr<void>, which still destroys the real handler type because make_shared
    // recorded how. The header thus needs no knowledge of that type.
    channel_ = std::make_shared<Handler>(context, kTeamsRepositoryChannel, std::move(streams), Handler::MethodCalls::refuse, std::move(answers));
}

IpcTeamsRepositoryHandler::~IpcTeamsRepositoryHandler() = default;

}  // namespace quillane
