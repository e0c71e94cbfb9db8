#pragma once

// The home page: the app layout with the sidebar pane beside the row of page cards that follows
// the route, the offline badge, and the home view model they share.

#include "kit/router/router.h"
#include "ui/quillane/ui/home/page_settings_host.h"
#include "ui/quillane/ui/home/snack_bar_trampoline.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace kit {
class AppLifecycle;
}
namespace kit::router {
class PageStackView;
}

namespace quillane {

class AppLayout;
class GlobalBottomNavigationBarScope;
class CardLayout;
class CoverImageViewModel;
class HeroImage;
class HomePageRouteObserver;
class HomePageSidebar;
class HomePageViewModel;
class OfflineIndicatorBadge;
class OfflineIndicatorLogic;
class PeekABooLayout;
class SideWindowPane;

// The view of a route's page inside its card; none (or a maker answering null) gives the page's
// least form, a titled card.
using RoutePageMaker = std::function<QWidget*(const kit::router::Page& page, QWidget* parent)>;

class HomePageContainer final : public QWidget {
public:
    // The view model is the container's (a new one per home page).
    // The route observer (none: the route is read once) and the lifecycle (none: always resumed)
    // are the engine's.
    HomePageContainer(std::shared_ptr<HomePageViewModel> viewModel, kit::router::Router& router, HomePageRouteObserver* observer,
                      kit::AppLifecycle* lifecycle, QWidget* parent, TrampolineServices trampoline = {},
                      RoutePageMaker makePage = {});
    ~HomePageContainer() override;

    HomePageViewModel& viewModel() const { return *viewModel_; }
    AppLayout* appLayout() const { return layout_; }
    // Around the whole content: the panels kept behind it at the top and the bottom (none yet;
    // the in-app tutorial's come here) come into view while it steps aside.
    PeekABooLayout* peekABooLayout() const { return peek_; }
    CardLayout* cardLayout() const { return cards_; }
    HomePageSidebar* sidebar() const { return sidebar_; }
    OfflineIndicatorBadge* offlineBadge() const { return badge_; }
    OfflineIndicatorLogic* offlineLogic() const { return offline_.get(); }
    SnackBarTrampoline* trampoline() const { return trampoline_; }
    // The cover behind the cards: the view model is the home content's (initialised here with
    // the theme's brightness and the route's path, refreshed on each change of either, disposed
    // with the page); its displayed cover shows in the hero panel.
    void setCoverImageViewModel(std::shared_ptr<CoverImageViewModel> model);
    CoverImageViewModel* coverImageViewModel() const { return cover_.get(); }
    HeroImage* heroImage() const { return hero_; }
    // The hero panel around the cover: the page's settings panel and the cover's buttons.
    SideWindowPane* sideWindowPane() const { return pane_; }
    // The bottom bars' registry the pages register their bar contents with (the bar itself is the
    // compact layout's, never shown here).
    GlobalBottomNavigationBarScope* bottomBars() const { return bottomBars_.get(); }
    // Where the open page hands its settings panel (one per home page).
    PageSettingsWidgetHost& pageSettingsHost() { return pageSettings_; }
    // On its way out the home page no longer follows the routes: a page opened meanwhile is made
    // only by the home page that comes in (two would each open the list's body).
    void leave();
    bool isLeaving() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyViewModel();
    void refreshCover();
    QString routePath() const;
    // The side window pane's key: the open list's id, else the page's title.
    QString paneKey() const;

    std::shared_ptr<HomePageViewModel> viewModel_;
    kit::router::Router& router_;
    HomePageRouteObserver* observer_;
    kit::AppLifecycle* lifecycle_;
    AppLayout* layout_ = nullptr;
    PeekABooLayout* peek_ = nullptr;
    CardLayout* cards_ = nullptr;
    HomePageSidebar* sidebar_ = nullptr;
    OfflineIndicatorBadge* badge_ = nullptr;
    kit::router::PageStackView* pages_ = nullptr;
    std::unique_ptr<OfflineIndicatorLogic> offline_;
    SnackBarTrampoline* trampoline_ = nullptr;
    std::shared_ptr<CoverImageViewModel> cover_;
    HeroImage* hero_ = nullptr;
    SideWindowPane* pane_ = nullptr;
    std::uint64_t coverRouteListener_ = 0;
    QString coverPath_;
    PageSettingsWidgetHost pageSettings_;
    std::unique_ptr<GlobalBottomNavigationBarScope> bottomBars_;
    std::uint64_t routeListener_ = 0;
    std::uint64_t lifecycleListener_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
