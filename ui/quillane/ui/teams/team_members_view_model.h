/*
 * Holds the state of the members tab and announces changes to its listeners, which then read it
 * again through the getters. The owner constructs it with its services, calls initialize() to
 * start the watches and dispose() to stop them. The actions are coroutines that take their
 * arguments by value, so a caller's strings need not outlive the call.
 */
#pragma once

// A team's members on the team page: the members as shown (the signed-in user first, then by
// name), a filter by name, the invitation popover's user search with its check of a typed
// address, and inviting, removing and leaving with the snackbars that tell their outcome.

#include "kit/async/debouncer.h"
#include "kit/async/mutex.h"
#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/teams/team_member_display_model.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"
#include "ui/quillane/business_logic/users/users_service.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/ui/common/search/search_items.h"
#include "ui/quillane/ui/teams/team_view_model.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class DIContainer;

class TeamMembersViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    using ShowSnackbar = TeamViewModel::ShowSnackbar;
    static constexpr std::chrono::milliseconds kSearchDelay{100};

    // The model tests accountId, watchMembers, watchTeamById, searchUsers and
    // checkEmailForInvitation before calling them, so these may stay empty. getUserById,
    // inviteTeamMember, inviteUser and removeTeamMember are called without a test and must be set
    // before they are needed.
    struct Services {
        std::function<QString()> accountId;
        std::function<kit::Stream<std::vector<TeamMember>>(QString teamId)> watchMembers;
        std::function<kit::Stream<std::optional<TeamModel>>(QString teamId)> watchTeamById;
        std::function<QCoro::Task<std::optional<User>>(QString id)> getUserById;
        std::function<QCoro::Task<std::vector<User>>(QString term)> searchUsers;
        std::function<QCoro::Task<std::optional<UserInviteCheckResult>>(QString email)> checkEmailForInvitation;
        std::function<QCoro::Task<>(QString teamId, QString accountId)> inviteTeamMember;
        std::function<QCoro::Task<std::optional<QString>>(QString email, InviteUserScope scope)> inviteUser;
        std::function<QCoro::Task<>(QString teamId, QString accountId)> removeTeamMember;
        std::function<void(std::exception_ptr)> reportError;
    };

    explicit TeamMembersViewModel(Services services);
    ~TeamMembersViewModel() override;
    static Services fromContainer(DIContainer& container);

    // Comes before inviting, removing or leaving: these pass on the team id stored here.
    void initialize(ShowSnackbar showSnackbar, QString teamId);
    void dispose() override;

    // The reference is to the live list, whose contents are replaced when a new member list has
    // been mapped. Copy it to keep it across an await.
    const std::vector<TeamMemberDisplayModel>& members() const { return members_; }
    int memberCount() const { return int(members_.size()); }
    std::vector<TeamMemberDisplayModel> filteredMembers() const;
    // Notifies even when the term is unchanged; nullopt and an empty string both mean no filter.
    void setFilterTerm(std::optional<QString> term);
    const QString& teamName() const { return teamName_; }
    bool isMember(const QString& userId) const;
    // More than one active member (invited ones do not count).
    bool canLeaveTeam() const;

    // Searches `term` once 100 ms passed without another call.
    void searchUsers(const QString& term);
    void clearSearch();
    const QString& searchTerm() const { return searchTerm_; }
    const std::vector<SearchUser>& userSearchResults() const { return results_; }
    // nullopt while no check has answered for the current term, and also when the check itself
    // gave nothing.
    const std::optional<UserInviteCheckResult>& inviteCheckResult() const { return inviteCheck_; }

    QCoro::Task<> inviteUser(QString accountId);
    QCoro::Task<> inviteNewUser(QString email);
    QCoro::Task<> removeFromTeam(QString accountId);
    QCoro::Task<> leaveTeam();

private:
    void onMembers(std::vector<TeamMember> members);
    QCoro::Task<> mapMembers(std::vector<TeamMember> members);
    QCoro::Task<> runSearch(QString term);
    QCoro::Task<> checkEmail(QString term);
    void detach(QCoro::Task<> task);
    void show(zyn::SnackbarType type, const QString& message) const;

    Services s_;
    // Never handed out as a bare pointer: callbacks and coroutines take a weak_ptr to learn
    // whether the model still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QString teamId_;
    ShowSnackbar showSnackbar_;
    std::vector<TeamMemberDisplayModel> members_;
    QString teamName_;
    // The term of the latest search that started, not of one still waiting in the debouncer.
    QString searchTerm_;
    std::vector<SearchUser> results_;
    std::optional<UserInviteCheckResult> inviteCheck_;
    std::optional<QString> filter_;
    kit::Debouncer searchDebouncer_{kSearchDelay};
    // Makes the mappings run one at a time.
    kit::Mutex mapping_;
    kit::Subscription membersSub_, teamSub_;
};

}  // namespace quillane
