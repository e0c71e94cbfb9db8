#include "ui/quillane/business_logic/teams/teams_repository.h"

#include "kit/sql/sql_database.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"

#include <QSet>

namespace quillane {

namespace {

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

}  // namespace

QCoro::Task<std::optional<TeamModel>> ZynTeamsRepository::getTeamById(QString id) {
    const auto row = database_.selectOneOrNone(queries::selectTeamById, {id});
    co_return row ? std::optional<TeamModel>(modelOf(*row)) : std::nullopt;
}

kit::Stream<std::vector<TeamModel>> ZynTeamsRepository::watchAllTeams() {
    return database_.watch<std::vector<TeamModel>>(queries::selectTeams, {}, {}, modelsOf).stream();
}

kit::Stream<std::vector<TeamMember>> ZynTeamsRepository::watchMembersByTeamId(QString teamId) {
    return database_
        .watch<std::vector<TeamMember>>(queries::selectMembersByTeamId, {teamId}, {},
                                        [](const std::vector<kit::SqlRow>& rows) {
                                            std::vector<TeamMember> members;
                                            for (const auto& row : rows) {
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
        references.push_back(EventReference{row.text(QStringLiteral("id")), row.integer(QStringLiteral("sequence_id"))});
    }
    co_return references;
}

void ZynTeamsRepository::writeTeam(const Team& row) {
    database_.insertRow(queries::insertTeam, row.toColumns());
    addMember(row.id, row.authorId, false);
    database_.write(queries::acceptTeamInvite, {row.id, row.authorId});
}

void ZynTeamsRepository::addMember(const QString& teamId, const QString& accountId, bool accepted) {
    database_.write(queries::addTeamMember, {teamId, accountId, std::int64_t{accepted ? 1 : 0}});
}

void ZynTeamsRepository::updateRow(const QString& teamId, const TeamUpdate& changes) {
    Companion row = Companion::of(QStringLiteral("teams"));
    if (changes.sequenceId) row.set(QStringLiteral("sequence_id"), *changes.sequenceId);
    if (changes.name) row.set(QStringLiteral("name"), *changes.name);
    if (changes.avatarImageId) row.set(QStringLiteral("avatar_image_id"), *changes.avatarImageId);
    if (changes.coverImageId) row.set(QStringLiteral("cover_image_id"), *changes.coverImageId);
    if (changes.deletedAt) {
        row.set(QStringLiteral("deleted_at"), *changes.deletedAt ? kit::SqlValue(converters::dateTimeToSql(**changes.deletedAt)) : kit::sqlNull());
    }
    if (row.columnValues().empty()) return;
    database_.update(row, {{QStringLiteral("id"), teamId}});
}

QCoro::Task<> ZynTeamsRepository::createTeam(Team row) {
    database_.sql().transaction([&] { writeTeam(row); });
    co_return;
}

QCoro::Task<> ZynTeamsRepository::replaceTeamState(Team row, QStringList memberIds, QStringList invitedMemberIds) {
    database_.sql().transaction([&] {
        writeTeam(row);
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
            addMember(row.id, id, false);
            kept.insert(id);
        }
        for (const auto& member : database_.select(queries::selectMembersByTeamId, {row.id})) {
            const QString id = member.text(QStringLiteral("user_id"));
            if (!kept.contains(id)) database_.write(queries::removeTeamMember, {row.id, id});
        }
    });
    co_return;
}

QCoro::Task<> ZynTeamsRepository::addMembers(QStringList invitedIds, QString teamId, QStringList memberIds,
                                             std::optional<std::int64_t> sequenceId) {
    database_.sql().transaction([&] {
        updateRow(teamId, TeamUpdate{.sequenceId = sequenceId});
        for (const QString& id : memberIds) addMember(teamId, id, true);
        for (const QString& id : invitedIds) addMember(teamId, id, false);
    });
    co_return;
}

QCoro::Task<> ZynTeamsRepository::removeMember(QString accountId, std::optional<std::int64_t> sequenceId, QString teamId) {
    database_.sql().transaction([&] {
        updateRow(teamId, TeamUpdate{.sequenceId = sequenceId});
        database_.write(queries::removeTeamMember, {teamId, accountId});
    });
    co_return;
}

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

QCoro::Task<> ZynTeamsRepository::deleteTeam(QString teamId) {
    database_.sql().transaction([&] {
        database_.write(queries::deleteTeamById, {teamId});
        database_.write(queries::removeAllMembersFromTeamById, {teamId});
    });
    co_return;
}

}  // namespace quillane
