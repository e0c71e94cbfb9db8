#pragma once

// The page of one team ("team/<id>"): after the checks that the team exists, that the user is a
// member and that its space shows (else the page is empty while the first synchronisation runs,
// then one of three error pages), the toolbar (the team's name, a dismiss button beside another
// page, New list and the more menu), the avatar and the name (renamed in place), and the tabs:
// search, "Lists" and "Members", the selected one with its count. The team's cover goes behind
// the card and its settings to the home's side pane while the page shows. With "?draft" it is the
// page on which a new team is named and created instead.

#include "ui/quillane/ui/common/cover_image/cover_image_view_model.h"
#include "ui/quillane/ui/common/scaffolds/scaffolds.h"
#include "ui/quillane/ui/image_search/image_search_view_model.h"
#include "ui/quillane/ui/teams/team_members_list.h"
#include "ui/quillane/ui/teams/team_name_field.h"
#include "ui/quillane/ui/teams/team_shared_lists.h"

#include "ui/zyn_design/src/widgets/snackbar/snackbar_entry.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zyn {
class ZynTabBar;
class ZynTabBarController;
class PageCardToolbar;
}

namespace quillane {

class TeamMembersViewModel;
class TeamSharedListsViewModel;
class TeamViewModel;

enum class TeamPageParameter { isDraft, isNewTeam, isNewMember, isShowMembers };
enum class TeamTabType { search, sharedLists, members };

// The parameter by its name as the route table gives it ("isDraft", "isNewTeam", "isNewMember",
// "isShowMembers"; from the query keys draft, promoted, accepted, members in that order).
std::optional<TeamPageParameter> teamPageParameterOf(const std::optional<QString>& key);

class TeamPage final : public QWidget {
public:
    struct Services {
        std::shared_ptr<TeamViewModel> viewModel;  // initialised and disposed by the page
        std::function<std::shared_ptr<TeamMembersViewModel>()> makeMembersViewModel;
        std::function<std::shared_ptr<TeamSharedListsViewModel>()> makeSharedListsViewModel;
        // The lists tab's rows (their view model and New list are the page's).
        TeamSharedLists::Services lists;
        std::function<std::shared_ptr<CoverImageDelegate>(const QString& teamId)> makeCoverDelegate;
        // The home's cover view model (none outside the home).
        std::function<std::shared_ptr<CoverImageViewModel>(QWidget* page)> coverImageViewModel;
        std::function<std::unique_ptr<ImageSearchViewModel>(const QString& teamId)> makeImageSearch;
        // Hands the settings panel to the home's side pane; answers what takes it back.
        std::function<std::function<void()>(QWidget* page, QWidget* settings)> showPageSettings;
        // Whether the home reports a connection to the server, and what tells each change of it
        // (answering what stops telling); the settings offer the photo search only while connected.
        std::function<bool(QWidget* page)> isOnline;
        std::function<std::function<void()>(QWidget* page, std::function<void()> onChange)> listenOnline;
        // Replaces the route with a location ("/team/<id>?promoted", "/inbox").
        std::function<void(const QString& location)> replace;
        // The router's history: going back, and whether there is somewhere to go.
        std::function<void()> goBack;
        std::function<bool()> canGoBack;
        // Beside another page ("/team/…" is not the main page): the dismiss button and what it does.
        bool showDismiss = false;
        std::function<void()> dismiss;
        std::function<void(const QString& title)> setWindowTitle;
    };

    TeamPage(QString teamId, std::optional<TeamPageParameter> parameter, Services services, QWidget* parent = nullptr);
    ~TeamPage() override;

    TeamViewModel& viewModel() const { return *s_.viewModel; }
    TeamMembersViewModel* membersViewModel() const { return members_.get(); }
    TeamSharedListsViewModel* sharedListsViewModel() const { return lists_.get(); }
    bool isDraftPage() const { return parameter_ == TeamPageParameter::isDraft; }
    // "teamLoading", "teamNotFound", "teamNoAccess", "teamSpaceDisabled", "teamContent", "draftTeamContent".
    QWidget* stateView() const { return stateView_; }
    std::optional<TeamTabType> selectedTab() const;
    bool welcomeShown() const { return welcomeShown_; }
    TeamNameField* nameField() const { return nameField_; }
    TeamMembersList* membersList() const { return membersList_; }
    TeamSharedLists* sharedLists() const { return sharedLists_; }
    zyn::ZynTabBar* tabBar() const { return tabBar_; }
    QWidget* moreButton() const { return more_; }
    QWidget* createListButton() const { return createList_; }
    QWidget* createTeamButton() const { return createTeam_; }
    QWidget* cancelButton() const { return cancel_; }
    QWidget* avatarView() const { return avatar_; }
    QWidget* dismissButton() const { return dismiss_; }
    // The settings panel the page handed to the home's side pane, while the team shows.
    QWidget* settingsPanel() const { return settings_; }
    // What the invite row opens.
    void openInvitePopover();
    void openMoreMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<void(zyn::SnackbarType, const QString&, std::chrono::milliseconds, zyn::SnackbarPlacement)> pageSnackbar();
    void rebuild();
    void refresh();
    QWidget* makeMessage(const QString& name, const QString& title, const QString& description);
    QWidget* makeContent();
    QWidget* makeDraftContent();
    QWidget* makeTitle(QWidget* parent, bool draft);
    void enterAccessGranted();
    void leaveAccessGranted();
    void installDelegate(std::function<std::shared_ptr<CoverImageDelegate>(const std::shared_ptr<CoverImageViewModel>&)> make);
    void removeDelegate();
    void tabsChanged();
    void refreshTabs();
    void refreshToolbar();
    void setEditing(bool editing);
    void submitName();
    void createTeamFromButton();
    void showWelcome();

    QString teamId_;
    std::optional<TeamPageParameter> parameter_;
    Services s_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::shared_ptr<QPointer<QWidget>> snackbarHost_ = std::make_shared<QPointer<QWidget>>();
    zyn::ChangeNotifier::ListenerId listener_ = 0;
    std::optional<int> shownState_;
    QPointer<QWidget> stateView_;
    std::shared_ptr<TeamMembersViewModel> members_;
    std::shared_ptr<TeamSharedListsViewModel> lists_;
    zyn::ChangeNotifier::ListenerId membersListener_ = 0, listsListener_ = 0;
    std::shared_ptr<CoverImageDelegate> delegate_;
    std::weak_ptr<CoverImageViewModel> coverModel_;
    int delegateGeneration_ = 0;
    QPointer<QWidget> settings_;
    std::function<void()> removeSettings_, unlistenOnline_;
    std::unique_ptr<zyn::ZynTabBarController> tabs_;
    kit::Subscription tabsListening_;
    int shownSelected_ = -1;
    QPointer<zyn::ZynTabBar> tabBar_;
    ZynTabBarConstraints tabBarConstraints_;
    QPointer<zyn::PageCardToolbar> toolbar_;
    QPointer<TeamNameField> nameField_;
    QPointer<TeamMembersList> membersList_;
    QPointer<TeamSharedLists> sharedLists_;
    QPointer<QWidget> more_, createList_, createTeam_, cancel_, avatar_, dismiss_, avatarPencil_;
    bool editing_ = false;
    QString initialTeamName_;
    bool welcomePending_ = false, welcomeShown_ = false;
    bool createdFromButton_ = false;
};

}  // namespace quillane
