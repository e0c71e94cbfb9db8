#pragma once

#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"
#include "ui/quillane/business_logic/teams/team_event.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"

#include <functional>
#include <memory>

namespace quillane {

class AccountRepository;

// Takes a deleted team out of the user's hidden spaces (waited for before the team goes).
using UpdateDisabledSpacesWhenDeletingTeam = std::function<QCoro::Task<>(QString teamId)>;

// Deletes a team locally: softly (the row marked deleted at a time) or for good (the row, its
// memberships and the checker's knowledge of it).
class TeamDeleter final : public ResourceDeleter {
public:
    TeamDeleter(std::shared_ptr<EventConsistencyChecker> checker, std::shared_ptr<TeamsRepository> teams,
                UpdateDisabledSpacesWhenDeletingTeam updateDisabledSpaces)
        : ResourceDeleter(std::move(checker)), teams_(std::move(teams)), updateDisabledSpaces_(std::move(updateDisabledSpaces)) {}
    QCoro::Task<> deleteSoftly(zyn::UtcDateTime timestamp, QString teamId, std::optional<std::int64_t> sequenceId);
    QCoro::Task<> deletePermanently(QString teamId) override;
    // A snapshot holds the team's whole state up to its sequence id, so the events before it are
    // not missing: the checker takes the snapshot as the next event of the team.
    void acceptSnapshot(const QString& teamId, std::int64_t sequenceId) {
        const auto last = checker_->lastSequenceId(teamId);
        if (!last || *last < sequenceId - 1) checker_->setLastSequenceId(teamId, sequenceId - 1);
    }

private:
    std::shared_ptr<TeamsRepository> teams_;
    UpdateDisabledSpacesWhenDeletingTeam updateDisabledSpaces_;
};

// Applies every team event to the local teams and memberships.
class TeamEventHandler {
public:
    TeamEventHandler(std::shared_ptr<TeamDeleter> deleter, std::shared_ptr<TeamsRepository> teams)
        : deleter_(std::move(deleter)), teams_(std::move(teams)) {}
    // By value: the coroutine keeps its own event.
    QCoro::Task<> call(TeamEvent event) const;

private:
    std::shared_ptr<TeamDeleter> deleter_;
    std::shared_ptr<TeamsRepository> teams_;
};

// Stamps an outgoing team event with the account as actor and now (UTC) as time, where empty.
class TeamEventDefaultUpdater {
public:
    explicit TeamEventDefaultUpdater(std::shared_ptr<AccountRepository> accountRepository)
        : accountRepository_(std::move(accountRepository)) {}
    TeamEvent call(const TeamEvent& event) const;

private:
    std::shared_ptr<AccountRepository> accountRepository_;
};

// The stored teams with their last sequence ids.
class TeamsEventReferencesProvider final : public EventReferencesProvider {
public:
    explicit TeamsEventReferencesProvider(std::shared_ptr<TeamsRepository> teams) : teams_(std::move(teams)) {}
    QCoro::Task<std::vector<EventReference>> getReferences() override { return teams_->getAllTeamsReferences(); }

private:
    std::shared_ptr<TeamsRepository> teams_;
};

}  // namespace quillane
