/*
 * Builds the collaborators of the two share popover view models from the container. Each
 * `fromContainer` resolves its services up front and wraps them in lambdas that capture the
 * services by value, not the container, so the view models depend only on plain functions. Watches
 * pass a repository's or use case's stream on, while changes go through `callHeld` together with
 * the use case they run on. The error reporter is optional, and `reportError` stays empty without
 * one.
 */
#include "ui/quillane/ui/document/sharing/share_document_view_model.h"
#include "ui/quillane/ui/document/sharing/document_space_view_model.h"

#include "ui/quillane/business_logic/collaborators/collaborator_teams_repository.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/app_services/link_generators.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/document/use_cases/document_sharing_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/teams/use_cases/team_use_cases.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/database/attachment.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ui/document/page/document_watches.h"
#include "ui/quillane/utils/held_call.h"

#include <utility>

namespace quillane {


// Services taken with `get` are used without a check afterwards; the two taken with `maybeGet` may
// be absent and are handled below.
ShareDocumentViewModel::Collaborators ShareDocumentViewModel::fromContainer(DIContainer& container) {
    auto accountId = container.get<GetAccountIdOrNullUseCase>();
    auto urls = container.get<UrlGenerator>();
    auto documents = container.get<DocumentsRepository>();
    auto users = container.get<WatchAllUsersUseCase>();
    auto teams = container.get<TeamsRepository>();
    auto avatars = container.get<WatchTeamAvatarByTeamIdUseCase>();
    auto searchUsers = container.get<SearchUsersUseCase>();
    auto userById = container.get<GetUserByIdUseCase>();
    auto checkEmail = container.get<CheckEmailForInvitationUseCase>();
    auto invite = container.get<InviteUserUseCase>();
    auto shareUser = container.get<ShareDocumentWithUserUseCase>();
    auto unshareUser = container.get<UnshareDocumentWithUserUseCase>();
    auto shareTeam = container.get<ShareDocumentWithTeamUseCase>();
    auto unshareTeam = container.get<UnshareDocumentWithTeamUseCase>();
    auto enable = container.get<EnableDocumentShareLinkUseCase>();
    auto disable = container.get<DisableDocumentShareLinkUseCase>();
    auto errors = container.maybeGet<ErrorReportingService>();
    auto debouncer = container.maybeGet<ShareSearchDebouncer>();
    // The first popover creates the debouncer and registers it, so later calls on this container
    // find the same one. Creating it per view model would give each popover its own timer and
    // break the shared quiet period.
    if (!debouncer) {
        debouncer = std::make_shared<ShareSearchDebouncer>();
        container.registerSingleton(debouncer);
    }
    Collaborators c;
    // The account lookup is a plain call wrapped in a coroutine to fit the asynchronous signature.
    // With no wait inside, the captured pointer is read before the lambda returns its task, so the
    // closure need not outlive that call.
    c.accountId = [accountId]() -> QCoro::Task<std::optional<QString>> { co_return accountId->call(); };
    // Asked once, in `initialize`; the view model keeps the address and adds the token itself.
    c.listUrl = [urls](const QString& id) { return urls->getListUrl(id); };
    // Serves two purposes: the view model watches the list itself through it, and also the parent
    // list whose id comes from `watchParentId`.
    c.watchDocument = [documents](const QString& id) { return documents->watchDocumentById(id); };
    c.watchParentId = [documents](const QString& id) { return documents->watchParentDocumentIdBySublistId(id); };
    c.watchDirectUserIds = [documents](const QString& id) { return documents->watchDocumentDirectUserSubscriberIds(id); };
    c.watchTeamIds = [documents](const QString& id) { return documents->watchDocumentTeamSubscriberIds(id); };
    c.watchAllUsers = [users] { return users->call(false); };
    c.watchAllTeams = [teams] { return teams->watchAllTeams(); };
    // The use case streams whole attachments; only the address is passed on, which is what
    // `TeamAvatarWatches` stores and compares.
    c.watchTeamAvatarUrl = [avatars](const QString& teamId) {
        return kit::map(avatars->call(teamId), [](const Attachment& a) { return a.url; });
    };
    // The use case takes an optional query. It is always given one here, since `search` handles
    // empty text before any search starts.
    c.searchUsers = [searchUsers](QString query) { return callHeld(searchUsers, std::optional<QString>(std::move(query))); };
    c.getUserById = [userById](QString id) { return callHeld(userById, std::move(id)); };
    c.checkEmail = [checkEmail](QString email) { return callHeld(checkEmail, std::move(email)); };
    // The scope is fixed here, so the view model supplies nothing but the address.
    c.inviteUser = [invite](QString email) { return callHeld(invite, std::move(email), InviteUserScope::list); };
    // Sharing takes the whole `User`, while unsharing below takes just an id. That is why `grant`
    // and `inviteUser` resolve the user first and `revoke` does not.
    c.shareWithUser = [shareUser](QString id, User user) { return callHeld(shareUser, std::move(id), std::move(user)); };
    c.unshareWithUser = [unshareUser](QString id, QString userId) { return callHeld(unshareUser, std::move(id), std::move(userId)); };
    c.shareWithTeam = [shareTeam](QString id, QString teamId) { return callHeld(shareTeam, std::move(id), std::move(teamId)); };
    c.unshareWithTeam = [unshareTeam](QString id, QString teamId) { return callHeld(unshareTeam, std::move(id), std::move(teamId)); };
    c.enableShareLink = [enable](QString id) { return callHeld(enable, std::move(id)); };
    c.disableShareLink = [disable](QString id) { return callHeld(disable, std::move(id)); };
    if (errors) c.reportError = [errors](std::exception_ptr error) { errors->report(std::move(error)); };
    // Moved only now, after the registration above has given the container its own hold on it.
    c.searchDebouncer = std::move(debouncer);
    return c;
}

// Sharing with a team uses the same use case types as the popover's people list, so a change made
// from either side arrives through the same kind of team id watch. There is no debouncer because
// the space row has no search.
DocumentSpaceViewModel::Collaborators DocumentSpaceViewModel::fromContainer(DIContainer& container) {
    auto documents = container.get<DocumentsRepository>();
    auto userTeams = container.get<WatchTeamsForCurrentUserUseCase>();
    auto collaboratorTeams = container.get<WatchCollaboratorTeamsUseCase>();
    auto avatars = container.get<WatchTeamAvatarByTeamIdUseCase>();
    auto ownership = container.get<ChangeDocumentOwnershipUseCase>();
    auto shareTeam = container.get<ShareDocumentWithTeamUseCase>();
    auto unshareTeam = container.get<UnshareDocumentWithTeamUseCase>();
    auto errors = container.maybeGet<ErrorReportingService>();
    Collaborators c;
    c.watchDocument = [documents](const QString& id) { return documents->watchDocumentById(id); };
    c.watchTeamIds = [documents](const QString& id) { return documents->watchDocumentTeamSubscriberIds(id); };
    // These are the current user's teams, unlike the `watchAllTeams` stream above, because they
    // decide where the list may be moved and whether the row is enabled.
    c.watchUserTeams = [userTeams] { return userTeams->call(); };
    c.watchCollaboratorTeams = [collaboratorTeams] { return collaboratorTeams->call(); };
    c.watchTeamAvatarUrl = [avatars](const QString& teamId) {
        return kit::map(avatars->call(teamId), [](const Attachment& a) { return a.url; });
    };
    // The optional team is passed through unchanged: an id moves the list to that team, and an
    // empty value moves it to the signed-in account. The "personal_space" id is the view model's
    // own name for that second case.
    c.changeOwnership = [ownership](QString id, std::optional<QString> teamId) { return callHeld(ownership, std::move(id), std::move(teamId)); };
    c.shareWithTeam = [shareTeam](QString id, QString teamId) { return callHeld(shareTeam, std::move(id), std::move(teamId)); };
    c.unshareWithTeam = [unshareTeam](QString id, QString teamId) { return callHeld(unshareTeam, std::move(id), std::move(teamId)); };
    // Without an error service the function stays empty, so code that calls `reportError` directly
    // has to test it first.
    if (errors) c.reportError = [errors](std::exception_ptr error) { errors->report(std::move(error)); };
    return c;
}

}  // namespace quillane
