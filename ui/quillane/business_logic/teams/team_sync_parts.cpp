/*
 * Applies team events to the local team storage and fills in the fields a new event lacks. The
 * handler picks one path by the event's case: a full state or a creation writes a row, membership
 * cases change members, deletions go through the deleter, and the remaining cases end in one
 * update of the row. The event's sequence id is passed along on every path except the permanent
 * deletion.
 */
#include "ui/quillane/business_logic/teams/team_sync_parts.h"

#include "ui/quillane/business_logic/account/account_repository.h"

namespace quillane {

namespace {

// Shared by Snapshot and Created, which are unrelated types, so their texts are passed one by one.
// An event without an actor gives a row with an empty author.
Team rowOf(const TeamEvent& event, const QString& name, const QString& avatarImageId, const QString& coverImageId) {
    Team row;
    row.id = event.id();
    row.sequenceId = event.sequenceId();
    row.name = name;
    row.authorId = event.actorId().value_or(QString());
    row.avatarImageId = avatarImageId;
    row.coverImageId = coverImageId;
    return row;
}

}  // namespace

QCoro::Task<> TeamDeleter::deleteSoftly(zyn::UtcDateTime timestamp, QString teamId, std::optional<std::int64_t> sequenceId) {
    // Awaited before the row is marked deleted, so this step runs while the row is still
    // unchanged.
    co_await updateDisabledSpaces_(teamId);
    TeamUpdate changes{.sequenceId = sequenceId, .deletedAt = std::optional<DateTime>(DateTime(timestamp))};
    co_await teams_->update(teamId, std::move(changes));
}

QCoro::Task<> TeamDeleter::deletePermanently(QString teamId) {
    co_await updateDisabledSpaces_(teamId);
    co_await teams_->deleteTeam(teamId);
    // The qualified name selects the base class's step; a plain call would enter this method again
    // without end. The id is moved only here because both earlier calls still need it.
    co_await ResourceDeleter::deletePermanently(std::move(teamId));
}

QCoro::Task<> TeamEventHandler::call(TeamEvent event) const {
    // Every argument is made before its co_await (the compiler mishandles temporaries built
    // inside one).
    const QString id = event.id();
    const std::optional<std::int64_t> sequence = event.sequenceId();
    const QStringList none;
    // Prepared with the sequence id up front, so each case that reaches the final update records
    // it.
    TeamUpdate changes{.sequenceId = sequence};
    // The pointers from as() point into the event. It is a by-value parameter kept in the
    // coroutine frame, so they stay valid across each co_await.
    if (const auto* snapshot = event.as<TeamEvent::Snapshot>()) {
        Team row = rowOf(event, snapshot->name, snapshot->avatarImageId, snapshot->coverImageId);
        co_await teams_->replaceTeamState(std::move(row), snapshot->memberIds, snapshot->invitedMemberIds);
        co_return;
    }
    if (const auto* created = event.as<TeamEvent::Created>()) {
        Team row = rowOf(event, created->name, created->avatarImageId, created->coverImageId);
        co_await teams_->createTeam(std::move(row));
        // The team row is created before its members are added. With no members the second write
        // is skipped.
        if (!created->memberIds.isEmpty()) co_await teams_->addMembers(created->memberIds, id, none, sequence);
        co_return;
    }
    if (event.as<TeamEvent::Deleted>()) {
        // The time comes from the default updater or the wire mapping; an event without one is
        // deleted now rather than not at all.
        const zyn::UtcDateTime when = event.timestamp().value_or(zyn::UtcDateTime::now());
        co_await deleter_->deleteSoftly(when, id, sequence);
        co_return;
    }
    if (event.as<TeamEvent::PermanentlyDeleted>()) {
        co_await deleter_->deletePermanently(id);
        co_return;
    }
    if (const auto* invited = event.as<TeamEvent::MemberInvited>()) {
        const QStringList ids(invited->accountId);
        co_await teams_->addMembers(ids, id, none, sequence);
        co_return;
    }
    if (const auto* removed = event.as<TeamEvent::MemberRemoved>()) {
        // Account first and team last, unlike addMembers(), where the team id comes second. Both
        // are QStrings, so swapping them would still compile.
        co_await teams_->removeMember(removed->accountId, sequence, id);
        co_return;
    }
    if (const auto* accepted = event.as<TeamEvent::InviteAccepted>()) {
        co_await teams_->memberAcceptedInvitation(accepted->accountId, sequence, id);
        co_return;
    }
    // The rest change columns of the team row only.
    if (event.as<TeamEvent::Undeleted>()) changes.deletedAt = std::optional<DateTime>();
    // An event holds one case, so at most one of these assignments applies. SequenceIdChanged
    // matches none of them, and its update carries the sequence id alone.
    if (const auto* named = event.as<TeamEvent::NameChanged>()) changes.name = named->name;
    if (const auto* avatar = event.as<TeamEvent::AvatarImageChanged>()) changes.avatarImageId = avatar->attachmentId;
    if (const auto* cover = event.as<TeamEvent::CoverImageChanged>()) changes.coverImageId = cover->attachmentId;
    co_await teams_->update(id, std::move(changes));
}

TeamEvent TeamEventDefaultUpdater::call(const TeamEvent& event) const {
    // Only a missing actor is replaced: an event that already has one keeps it. The account id is
    // still fetched each time, because the argument of value_or() is evaluated in any case.
    const QString actor = event.actorId().value_or(accountRepository_->accountId());
    const zyn::UtcDateTime time = event.timestamp().value_or(zyn::UtcDateTime::now());
    // Only these two fields are given, so the id, origin, sequence id and payload are copied
    // unchanged.
    return event.copyWith({.actorId = actor, .timestamp = time});
}

}  // namespace quillane
