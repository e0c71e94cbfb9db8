// The members view model's services from the dependency container: one use case each.
#include "ui/quillane/ui/teams/team_members_view_model.h"

#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/teams/use_cases/team_use_cases.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/utils/held_call.h"

namespace quillane {


// Fills every field of Services, so the model's tests for unset functions all pass with this set.
// The lambdas capture the objects fetched from the container, not the container itself, and
// therefore don't need the reference after this returns.
TeamMembersViewModel::Services TeamMembersViewModel::fromContainer(DIContainer& container) {
    Services s;
    auto accountId = container.get<GetAccountIdUseCase>();
    auto members = container.get<WatchMembersByTeamIdUseCase>();
    auto team = container.get<WatchTeamByIdUseCase>();
    auto user = container.get<GetUserByIdUseCase>();
    auto search = container.get<SearchUsersUseCase>();
    auto check = container.get<CheckEmailForInvitationUseCase>();
    auto inviteMember = container.get<InviteTeamMemberUseCase>();
    auto inviteUser = container.get<InviteUserUseCase>();
    auto remove = container.get<RemoveTeamMemberUseCase>();
    auto errors = container.get<ErrorReportingService>();
    s.accountId = [accountId] { return accountId->call(); };
    // The two watches call their use case directly and return its stream; the capture keeps the
    // use case for as long as the lambda exists.
    s.watchMembers = [members](QString id) { return members->call(std::move(id)); };
    s.watchTeamById = [team](QString id) { return team->call(std::move(id)); };
    // Each call holds its use case: an invitation or a leave may outlive the page.
    s.getUserById = [user](QString id) { return callHeld(user, std::move(id)); };
    // The arguments arrive by value and are moved on, so no reference to a caller's string enters
    // the asynchronous call.
    s.searchUsers = [search](QString term) { return callHeld(search, std::move(term)); };
    s.checkEmailForInvitation = [check](QString email) { return callHeld(check, std::move(email)); };
    s.inviteTeamMember = [inviteMember](QString teamId, QString id) { return callHeld(inviteMember, std::move(teamId), std::move(id)); };
    // This creates the account's invitation from an address, while inviteTeamMember takes an
    // account id. The model runs them in that order for a new user.
    s.inviteUser = [inviteUser](QString email, InviteUserScope scope) { return callHeld(inviteUser, std::move(email), scope); };
    s.removeTeamMember = [remove](QString teamId, QString id) { return callHeld(remove, std::move(teamId), std::move(id)); };
    // Serves errors of the watches and of detached tasks, which have no caller to throw to.
    s.reportError = [errors](std::exception_ptr error) { errors->report(std::move(error)); };
    return s;
}

}  // namespace quillane
