/*
 * Declares the view model that feeds the spaces menu and takes its switches. The owner passes in
 * the collaborators, calls initialize() to start the watches and dispose() to end them; between
 * the two, the getters give the latest values and listeners are told of changes. Work that
 * finishes late is held off by alive_ and by the disposed state.
 */
#pragma once

// The state behind the sidebar's spaces menu: the user's teams with their avatars, which spaces
// are switched off, and whether the staff-only entries show. Lives as long as the open menu.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"
#include "ui/quillane/utils/change_notifier.h"

#include <QHash>
#include <QSet>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class DIContainer;

class SidebarMenuPopoverViewModel final : public DisposeAwareChangeNotifier {
public:
    // The sources, the setter and reportError may be left empty and are then skipped.
    // helpCenterUrl is called without a test, so it must be set before either address is asked
    // for.
    struct Collaborators {
        std::function<QCoro::Task<std::optional<QString>>()> getAccountEmail;
        std::function<bool(const QString& email)> isEmployee;
        std::function<kit::Stream<std::vector<TeamModel>>()> watchTeamsForCurrentUser;
        std::function<kit::Stream<QSet<QString>>()> watchDisabledSpaces;
        std::function<QCoro::Task<>(QStringList ids)> setDisabledSpaces;
        // The team's avatar address as it changes.
        std::function<kit::Stream<QString>(QString teamId)> watchTeamAvatarUrl;
        std::function<QCoro::Task<QString>(bool reportAnIssue)> helpCenterUrl;
        std::function<void(std::exception_ptr)> reportError;
    };
    static Collaborators fromContainer(DIContainer& container);

    explicit SidebarMenuPopoverViewModel(Collaborators collaborators);
    ~SidebarMenuPopoverViewModel() override;

    void initialize();
    void dispose() override;

    const std::vector<TeamModel>& currentUserTeams() const { return teams_; }
    std::optional<QString> teamAvatarUrl(const QString& teamId) const;
    // None until the first disabled set has arrived.
    std::optional<bool> isSpaceActive(const QString& spaceId) const;
    void setSpaceActive(bool active, const QString& spaceId);
    bool showDebugMenuItems() const { return showDebugMenuItems_; }
    QCoro::Task<QString> helpCenterUrl() const { return c_.helpCenterUrl(false); }
    QCoro::Task<QString> reportIssueUrl() const { return c_.helpCenterUrl(true); }

private:
    void enableSpace(const QString& spaceId);
    void disableSpace(const QString& spaceId);
    void store(const QSet<QString>& spaces);
    void alignAvatarWatches();
    void detach(QCoro::Task<> task);

    Collaborators c_;
    std::vector<TeamModel> teams_;
    bool teamsKnown_ = false;
    QHash<QString, QString> teamAvatarUrls_;
    std::map<QString, kit::Subscription> avatarSubs_;
    // Unset differs from empty: unset means not yet known and blocks changes, empty means that all
    // spaces are on.
    std::optional<QSet<QString>> disabledSpaces_;
    bool showDebugMenuItems_ = false;
    kit::Subscription teamsSub_, spacesSub_;
    // The only strong reference; callbacks hold weak ones and stop once it has expired. Declared
    // last, it is destroyed first, before the subscriptions and c_.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
