/*
 * Turns the raw member stream into the list the page shows and runs the searches, invitations and
 * removals. The stream set up in initialize() feeds onMembers(), which queues mapMembers() behind
 * a mutex; that looks up the users, sorts them, replaces members_ and notifies. Searches go
 * through the debouncer to runSearch(), which may hand over to checkEmail(). Inviting and removing
 * never edit members_ themselves: a change shows once the stream emits again. Coroutines hold a
 * weak_ptr to alive_ and test it after an await before touching the model, which may be gone by
 * then.
 */
#include "ui/quillane/ui/teams/team_members_view_model.h"

#include "kit/async/await_all.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/design_system/components/avatar/user_stub.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/all_lists/live_watch.h"
#include "ui/quillane/utils/fuzzy_value.h"

#include <algorithm>
#include <utility>

namespace quillane {
namespace {

// `get` and `id` are taken by value so the coroutine frame owns them while it is suspended. `out`
// is a bare pointer, so what it points to has to stay in place until the task has finished.
QCoro::Task<> lookUp(std::function<QCoro::Task<std::optional<User>>(QString)> get, QString id, std::optional<User>* out) {
    auto getting = get(std::move(id));
    *out = co_await std::move(getting);
}

// The user's name; an invited address nobody has named yet shows as the address.
QString displayNameOf(const User& user) {
    // A missing display name and an empty one end up the same here, so both fall back to the
    // trimmed address.
    const QString name = UserStub::fromUser(user).displayName.value_or(QString());
    return name.isEmpty() ? user.email.trimmed() : name;
}

}  // namespace

TeamMembersViewModel::TeamMembersViewModel(Services services) : s_(std::move(services)) {}

// The weak_ptr tests in this class look at whether alive_ has expired, not at the value written
// here.
TeamMembersViewModel::~TeamMembersViewModel() { *alive_ = false; }

void TeamMembersViewModel::detach(QCoro::Task<> task) { detachWhileLive(std::move(task), alive_, s_.reportError); }

// Before initialize() there is no snackbar callback, and the message is then dropped silently.
void TeamMembersViewModel::show(zyn::SnackbarType type, const QString& message) const {
    if (showSnackbar_) showSnackbar_(type, message, TeamViewModel::kSnackbarDuration, zyn::SnackbarPlacement::bottomLeft);
}

// Stores the callback and the team id before subscribing, because both watches are opened with
// teamId_. A watch service that is not set is skipped, which leaves the members or the name empty.
// A team that arrives as nullopt empties the name.
void TeamMembersViewModel::initialize(ShowSnackbar showSnackbar, QString teamId) {
    showSnackbar_ = std::move(showSnackbar);
    teamId_ = std::move(teamId);
    std::weak_ptr<bool> alive = alive_;
    if (s_.watchMembers)
        membersSub_ = s_.watchMembers(teamId_).listen(
            [this, alive](const std::vector<TeamMember>& members) {
                if (!alive.expired()) onMembers(members);
            },
            [this, alive](std::exception_ptr error) {
                if (!alive.expired() && s_.reportError) s_.reportError(std::move(error));
            });
    if (s_.watchTeamById)
        teamSub_ = listenWhileLive(s_.watchTeamById(teamId_), *this, alive_,
                                   [this](const std::optional<TeamModel>& team) { teamName_ = team ? team->name : QString(); }, s_.reportError);
}

void TeamMembersViewModel::onMembers(std::vector<TeamMember> members) {
    // One list after another, in arrival order: an older list never overwrites a newer one.
    std::function<QCoro::Task<>()> map = [this, members = std::move(members)]() { return mapMembers(members); };
    // mapMembers() takes its list by value, so the running coroutine has its own copy and doesn't
    // depend on the one captured in `map`.
    detach(mapping_.protect<void>(std::move(map)));
}

// Builds the new list entirely in locals and assigns members_ after the last await, so readers see
// either the old list or the finished new one, never a half-mapped one.
QCoro::Task<> TeamMembersViewModel::mapMembers(std::vector<TeamMember> members) {
    std::weak_ptr<bool> alive = alive_;
    const QString me = s_.accountId ? s_.accountId() : QString();
    // Sized to its final length up front: the lookups write through pointers to its elements, and
    // growing the vector would leave those pointers dangling.
    std::vector<std::optional<User>> users(members.size());
    std::vector<QCoro::Task<>> lookups;
    lookups.reserve(members.size());
    // QCoro tasks start when they are created, so the lookups are all under way before the first
    // one is awaited.
    for (std::size_t i = 0; i < members.size(); ++i) lookups.push_back(lookUp(s_.getUserById, members[i].id, &users[i]));
    co_await kit::awaitAll(std::move(lookups));
    if (alive.expired()) co_return;
    std::vector<TeamMemberDisplayModel> shown;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::optional<User>& user = users[i];
        // A member whose user can't be found or is deleted gets no row and so is missing from
        // memberCount() and isMember() too.
        if (!user || user->status == UserStatus::deleted) continue;
        std::optional<QString> photo;
        if (!user->photoUrl.isEmpty()) photo = user->photoUrl;
        // Active needs both an accepted invitation and an active user. Somebody who accepted but
        // whose user has another status is still shown, yet doesn't count in canLeaveTeam().
        shown.push_back(TeamMemberDisplayModel{members[i].id, members[i].acceptedInvitation && user->status == UserStatus::active,
                                               members[i].id == me, displayNameOf(*user), photo});
    }
    // The signed-in user first, the others by "<displayName>-<id>", code unit by code unit (the
    // keys made once, not at every comparison).
    std::vector<std::pair<QString, std::size_t>> order;
    order.reserve(shown.size());
    // The id separates equal names: "Ann-7" sorts before "Ann-9". Comparing code units puts
    // capitals first, so "Zoe-1" comes before "adam-2".
    for (std::size_t i = 0; i < shown.size(); ++i) order.emplace_back(shown[i].displayName + QLatin1Char('-') + shown[i].id, i);
    std::stable_sort(order.begin(), order.end(), [&shown](const auto& a, const auto& b) {
        const TeamMemberDisplayModel &x = shown[a.second], &y = shown[b.second];
        // Entries with the same id count as equal, and the stable sort keeps them in arrival
        // order.
        if (x.id == y.id) return false;
        if (x.isCurrentUser != y.isCurrentUser) return x.isCurrentUser;
        return a.first < b.first;
    });
    std::vector<TeamMemberDisplayModel> sorted;
    sorted.reserve(shown.size());
    // The comparator reads `shown`, so its elements may be moved out only now that sorting is
    // over. Each index occurs once in `order`, so nothing is moved twice.
    for (const auto& entry : order) sorted.push_back(std::move(shown[entry.second]));
    members_ = std::move(sorted);
    notifyListeners();
}

// The filter is applied at each call, not stored as a result, so a member list that arrives later
// is filtered as well. The order of members_ is kept.
std::vector<TeamMemberDisplayModel> TeamMembersViewModel::filteredMembers() const {
    if (!filter_ || filter_->isEmpty()) return members_;
    std::vector<TeamMemberDisplayModel> out;
    for (const TeamMemberDisplayModel& member : members_)
        if (FuzzyValue(member.displayName).matches(filter_)) out.push_back(member);
    return out;
}

void TeamMembersViewModel::setFilterTerm(std::optional<QString> term) {
    filter_ = std::move(term);
    notifyListeners();
}

bool TeamMembersViewModel::isMember(const QString& userId) const {
    return std::any_of(members_.begin(), members_.end(), [&userId](const TeamMemberDisplayModel& m) { return m.id == userId; });
}

bool TeamMembersViewModel::canLeaveTeam() const {
    // The signed-in user is counted too: with one other active member the count is 2 and leaving
    // is allowed, while one active member and three invited ones give 1 and it is not.
    return std::count_if(members_.begin(), members_.end(), [](const TeamMemberDisplayModel& m) { return m.isActiveMember; }) > 1;
}

void TeamMembersViewModel::searchUsers(const QString& term) {
    if (isDisposed()) return;
    std::weak_ptr<bool> alive = alive_;
    searchDebouncer_.call([this, alive, term] {
        if (!alive.expired()) detach(runSearch(term));
    });
}

QCoro::Task<> TeamMembersViewModel::runSearch(QString term) {
    std::weak_ptr<bool> alive = alive_;
    // Set before the request goes out, because the answer is compared with it. If "an" is searched
    // and then "ann", the answer for "an" finds "ann" here and is dropped.
    searchTerm_ = term;
    inviteCheck_.reset();
    if (term.isEmpty()) {
        results_.clear();
        notifyListeners();
        co_return;
    }
    notifyListeners();
    if (!s_.searchUsers) co_return;
    auto searching = s_.searchUsers(term);
    const std::vector<User> found = co_await std::move(searching);
    // An answer for a term the user has since changed is dropped.
    if (alive.expired() || searchTerm_ != term) co_return;
    const QString me = s_.accountId ? s_.accountId() : QString();
    results_.clear();
    for (const User& user : found)
        if (user.id != me) results_.push_back(SearchUser::fromUser(user));
    notifyListeners();
    // Tested after the signed-in user was left out, so a search that finds nobody else also leads
    // to the address check. The empty results have been announced by then; the check's answer
    // follows with its own notification.
    if (results_.empty() && s_.checkEmailForInvitation) detach(checkEmail(term));
}

QCoro::Task<> TeamMembersViewModel::checkEmail(QString term) {
    std::weak_ptr<bool> alive = alive_;
    auto checking = s_.checkEmailForInvitation(term);
    const std::optional<UserInviteCheckResult> result = co_await std::move(checking);
    // The same test as in runSearch(): the term may have changed while the address was being
    // checked.
    if (alive.expired() || searchTerm_ != term) co_return;
    inviteCheck_ = result;
    notifyListeners();
}

void TeamMembersViewModel::clearSearch() {
    // Emptying the term also makes an answer still under way for the old term fail its comparison,
    // so it can't refill the results.
    searchTerm_.clear();
    results_.clear();
    inviteCheck_.reset();
    notifyListeners();
}

// Shows one snackbar for success or for either of the two handled failures. Any other exception
// passes on to whoever awaits the task.
QCoro::Task<> TeamMembersViewModel::inviteUser(QString accountId) {
    const AppLocalizations& t = AppLocalizations::current();
    std::weak_ptr<bool> alive = alive_;
    try {
        auto inviting = s_.inviteTeamMember(teamId_, accountId);
        co_await std::move(inviting);
    } catch (const CannotReachServerException&) {
        if (!alive.expired()) show(zyn::SnackbarType::error, t.teamMemberInviteFailedCannotReachServer());
        co_return;
    } catch (const ServerRejectedEventException&) {
        if (!alive.expired()) show(zyn::SnackbarType::error, t.teamMemberInviteFailedServerRejects());
        co_return;
    }
    if (!alive.expired()) show(zyn::SnackbarType::success, t.teamMemberInvitedSnackbar());
}

QCoro::Task<> TeamMembersViewModel::inviteNewUser(QString email) {
    const AppLocalizations& t = AppLocalizations::current();
    std::weak_ptr<bool> alive = alive_;
    // The search state is emptied before the request starts, so the popover's results are gone
    // whatever the outcome.
    inviteCheck_.reset();
    results_.clear();
    searchTerm_.clear();
    notifyListeners();
    std::optional<QString> accountId;
    bool offline = false, failed = false;
    try {
        auto inviting = s_.inviteUser(email, InviteUserScope::team);
        accountId = co_await std::move(inviting);
    } catch (const CannotReachServerException&) {
        offline = true;
    } catch (...) {
        // Every exception other than an unreachable server ends here and is told as a general
        // failure with the address; it doesn't reach the caller.
        failed = true;
    }
    if (alive.expired()) co_return;
    if (offline) {
        show(zyn::SnackbarType::error, t.teamMemberInviteFailedCannotReachServer());
        co_return;
    }
    // An invitation that returns no account id counts as failed, since there is nobody to add to
    // the team.
    if (failed || !accountId) {
        show(zyn::SnackbarType::error, t.teamMemberInviteFailed(email));
        co_return;
    }
    // The second step adds the new account to the team and shows the closing snackbar itself, so
    // none is shown here.
    co_await inviteUser(*accountId);
}

QCoro::Task<> TeamMembersViewModel::removeFromTeam(QString accountId) {
    const AppLocalizations& t = AppLocalizations::current();
    std::weak_ptr<bool> alive = alive_;
    // The name is taken before the removal: by its end the members watch may have dropped them.
    QString name;
    for (const TeamMemberDisplayModel& member : members_)
        if (member.id == accountId) name = member.displayName;
    try {
        auto removing = s_.removeTeamMember(teamId_, accountId);
        co_await std::move(removing);
    } catch (const CannotReachServerException&) {
        if (!alive.expired()) show(zyn::SnackbarType::error, t.teamMemberRemoveFailedCannotReachServer());
        co_return;
    } catch (const ServerRejectedEventException&) {
        if (!alive.expired()) show(zyn::SnackbarType::error, t.teamMemberRemoveFailedServerRejects());
        co_return;
    }
    if (!alive.expired()) show(zyn::SnackbarType::success, t.teamMemberRemovedSnackbar(name, teamName_));
}

QCoro::Task<> TeamMembersViewModel::leaveTeam() {
    // Checked again at the call, because the member list may have changed since the page last
    // asked.
    if (!canLeaveTeam()) co_return;
    const AppLocalizations& t = AppLocalizations::current();
    std::weak_ptr<bool> alive = alive_;
    const QString me = s_.accountId ? s_.accountId() : QString();
    try {
        // Success shows no snackbar. Both handled failures end the task normally, so a caller
        // can't tell them from success by awaiting it.
        auto removing = s_.removeTeamMember(teamId_, me);
        co_await std::move(removing);
    } catch (const CannotReachServerException&) {
        if (!alive.expired()) show(zyn::SnackbarType::error, t.teamLeaveFailedCannotReachServer());
    } catch (const ServerRejectedEventException&) {
        if (!alive.expired()) show(zyn::SnackbarType::error, t.teamLeaveFailedServerRejects());
    }
}

void TeamMembersViewModel::dispose() {
    // Pending searches and both watches are stopped before the base class is disposed, so they
    // start no new work on a disposed model.
    searchDebouncer_.dispose();
    membersSub_.cancel();
    teamSub_.cancel();
    DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
