/*
 * Keeps the state of the spaces menu in step with its sources and writes back which spaces are
 * switched off. initialize() starts the e-mail check and the watches on teams and disabled spaces;
 * a list of teams in turn starts a watch per team for its avatar. Results are stored in fields and
 * announced to the listeners. A switch goes the other way: it computes a new disabled set and
 * stores it, while the field itself changes only when the watch delivers a set.
 */
#include "ui/quillane/ui/sidebar/sidebar_menu/sidebar_menu_popover_view_model.h"

#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/app_services/small_settings_use_cases.h"
#include "ui/quillane/business_logic/app_services/support_messenger.h"
#include "ui/quillane/business_logic/auth/sign_in_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/teams/use_cases/team_use_cases.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/database/attachment.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ui/ownership/document_owner_selection_utils.h"

namespace quillane {

// Wraps the container's services in plain functions. Each function holds its service by value, so
// it keeps working after this call has returned. The staff domain is read from the environment
// once, here.
SidebarMenuPopoverViewModel::Collaborators SidebarMenuPopoverViewModel::fromContainer(DIContainer& container) {
    Collaborators c;
    auto email = container.get<GetAccountEmailUseCase>();
    auto employee = std::make_shared<QuillaneEmployeeValidator>(qEnvironmentVariable("QUILLANE_STAFF_EMAIL_DOMAIN"));
    auto teams = container.get<WatchTeamsForCurrentUserUseCase>();
    auto watchSpaces = container.get<WatchDisabledSpacesUseCase>();
    auto setSpaces = container.get<SetDisabledSpacesUseCase>();
    auto avatar = container.get<WatchTeamAvatarByTeamIdUseCase>();
    auto help = container.get<GetHelpCenterUrlUseCase>();
    auto errors = container.get<ErrorReportingService>();
    c.getAccountEmail = [email] { return email->call(); };
    c.isEmployee = [employee](const QString& address) { return employee->call(address); };
    c.watchTeamsForCurrentUser = [teams] { return teams->call(); };
    c.watchDisabledSpaces = [watchSpaces] { return watchSpaces->call(); };
    c.setDisabledSpaces = [setSpaces](QStringList ids) { return setSpaces->call(ids); };
    c.watchTeamAvatarUrl = [avatar](QString teamId) {
        // An attachment without an address becomes an empty string, which alignAvatarWatches()
        // compares with the address it already has.
        return kit::map(avatar->call(std::move(teamId)), [](const Attachment& attachment) { return attachment.url.value_or(QString()); });
    };
    c.helpCenterUrl = [help](bool reportAnIssue) { return help->call(IntercomPlatform::web, reportAnIssue); };
    c.reportError = [errors](std::exception_ptr error) { errors->report(std::move(error)); };
    return c;
}

SidebarMenuPopoverViewModel::SidebarMenuPopoverViewModel(Collaborators collaborators) : c_(std::move(collaborators)) {}

SidebarMenuPopoverViewModel::~SidebarMenuPopoverViewModel() { *alive_ = false; }

// Runs a task that nobody waits for. It may end after the view model is gone, so its error is
// reported only if alive has not expired; c_ must not be touched before that test.
void SidebarMenuPopoverViewModel::detach(QCoro::Task<> task) {
    std::weak_ptr<bool> alive = alive_;
    kit::startDetached(std::move(task), [this, alive](std::exception_ptr error) {
        if (!alive.expired() && c_.reportError) c_.reportError(std::move(error));
    });
}

// The sources are independent and may answer in any order; one whose function is not set is
// skipped.
void SidebarMenuPopoverViewModel::initialize() {
    std::weak_ptr<bool> alive = alive_;
    if (c_.getAccountEmail) {
        // Takes its values as parameters because they are copied into the coroutine's frame,
        // whereas captures would vanish with the lambda object at the first wait.
        detach([](SidebarMenuPopoverViewModel* self, std::weak_ptr<bool> alive, auto getEmail, auto isEmployee) -> QCoro::Task<> {
            const auto email = co_await getEmail();
            // During the wait the view model may have been destroyed, or disposed while still
            // referenced. The first test must come first, as isDisposed() already needs the
            // object.
            if (alive.expired() || self->isDisposed()) co_return;
            self->showDebugMenuItems_ = email && isEmployee && isEmployee(*email);
            self->notifyListeners();
        }(this, alive, c_.getAccountEmail, c_.isEmployee));
    }
    auto onError = [this, alive](std::exception_ptr error) {
        if (!alive.expired() && c_.reportError) c_.reportError(std::move(error));
    };
    if (c_.watchTeamsForCurrentUser) {
        teamsSub_ = c_.watchTeamsForCurrentUser().listen(
            [this, alive](const std::vector<TeamModel>& teams) {
                // A repeated list is ignored, but the first one passes even if it is empty and so
                // equal to the initial teams_; teamsKnown_ tells the two apart.
                if (alive.expired() || isDisposed() || (teamsKnown_ && teams == teams_)) return;
                teams_ = teams;
                teamsKnown_ = true;
                alignAvatarWatches();
                notifyListeners();
            },
            onError);
    }
    if (c_.watchDisabledSpaces) {
        spacesSub_ = c_.watchDisabledSpaces().listen(
            [this, alive](const QSet<QString>& spaces) {
                if (alive.expired() || isDisposed()) return;
                disabledSpaces_ = spaces;
                notifyListeners();
            },
            onError);
    }
}

// Matches the avatar watches to the teams: with a and b watched and the teams now b and c, a is
// dropped, b keeps its running watch and c gets a new one.
void SidebarMenuPopoverViewModel::alignAvatarWatches() {
    QSet<QString> ids;
    for (const auto& team : teams_) ids.insert(team.id);
    for (auto it = avatarSubs_.begin(); it != avatarSubs_.end();) {
        if (ids.contains(it->first)) ++it;
        else it = avatarSubs_.erase(it);
    }
    if (!c_.watchTeamAvatarUrl) return;
    std::weak_ptr<bool> alive = alive_;
    for (const auto& id : ids) {
        if (avatarSubs_.count(id)) continue;
        avatarSubs_[id] = c_.watchTeamAvatarUrl(id).listen([this, alive, id](const QString& url) {
            // value() gives an empty string for an unknown id, so an empty first address is not
            // stored and teamAvatarUrl() still answers none.
            if (alive.expired() || isDisposed() || teamAvatarUrls_.value(id) == url) return;
            teamAvatarUrls_.insert(id, url);
            notifyListeners();
        });
    }
}

// Ends the watches before the base class is disposed. Tasks already running are not stopped; they
// test isDisposed() when they resume.
void SidebarMenuPopoverViewModel::dispose() {
    teamsSub_.cancel();
    spacesSub_.cancel();
    avatarSubs_.clear();
    DisposeAwareChangeNotifier::dispose();
}

std::optional<QString> SidebarMenuPopoverViewModel::teamAvatarUrl(const QString& teamId) const {
    auto it = teamAvatarUrls_.constFind(teamId);
    if (it == teamAvatarUrls_.cend()) return std::nullopt;
    return *it;
}

std::optional<bool> SidebarMenuPopoverViewModel::isSpaceActive(const QString& spaceId) const {
    if (!disabledSpaces_) return std::nullopt;
    // An id that is not in the set counts as on, so a newly joined team starts switched on.
    return !disabledSpaces_->contains(spaceId);
}

void SidebarMenuPopoverViewModel::setSpaceActive(bool active, const QString& spaceId) {
    if (active) enableSpace(spaceId);
    else disableSpace(spaceId);
}

void SidebarMenuPopoverViewModel::store(const QSet<QString>& spaces) {
    // disabledSpaces_ is left as it is. The order of the list is arbitrary, as it comes from a
    // hash set.
    if (c_.setDisabledSpaces) detach(c_.setDisabledSpaces(QStringList(spaces.begin(), spaces.end())));
}

void SidebarMenuPopoverViewModel::enableSpace(const QString& spaceId) {
    // Before the stored set is known, a write would replace it with one built from nothing.
    if (!disabledSpaces_) return;
    QSet<QString> next = *disabledSpaces_;
    next.remove(spaceId);
    store(next);
}

// Keeps at least one current space on. With teams A and B, and A and the personal space off,
// switching B off turns the personal space on again: A and B are stored. With A and B off,
// switching the personal space off turns A, the first team, on again.
void SidebarMenuPopoverViewModel::disableSpace(const QString& spaceId) {
    if (!disabledSpaces_) return;
    const QString personal = QString::fromLatin1(kPersonalSpaceId);
    QSet<QString> next = *disabledSpaces_;
    next.insert(spaceId);
    // Only the current spaces count: ids of teams the user has left stay stored but must not
    // make it look as if every space were hidden (nor hide them all unnoticed).
    QSet<QString> current{personal};
    for (const auto& team : teams_) current.insert(team.id);
    // intersect() changes the set it is called on, so it works on a copy and next keeps the ids of
    // former teams.
    if (QSet<QString>(next).intersect(current) == current) {
        if (spaceId == personal) {
            if (teams_.empty()) return;  // the only space: it stays on
            next.remove(teams_.front().id);
        } else {
            next.remove(personal);
        }
    }
    store(next);
}

}  // namespace quillane
