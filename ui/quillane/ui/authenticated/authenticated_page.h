#pragma once

// The signed-in area of a main window: the container that owns the `AuthenticatedViewModel`,
// and the page that stacks the home page (kept while the connection is usable or under
// maintenance), the offline picture and the page of the current state, with the menu bar.

#include "ui/quillane/business_logic/app_state/authenticated_service.h"
#include "ui/quillane/ui/authenticated/shell_services.h"

#include "kit/widgets/animation_driver.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace panecraft::client {
class Menu;
}

namespace zyn {
class ZynButton;
}

namespace quillane {

class ActiveCoachmarkBuilder;
class AuthenticatedViewModel;
class HomePageContainer;

class AuthenticatedPage final : public QWidget {
public:
    AuthenticatedPage(std::shared_ptr<AuthenticatedViewModel> viewModel, ShellServices services, QWidget* parent = nullptr);
    ~AuthenticatedPage() override;

    HomePageContainer* home() const;
    QWidget* overlay() const { return overlay_; }
    QWidget* background() const { return background_; }
    const std::shared_ptr<panecraft::client::Menu>& menu() const { return menu_; }
    // The menu has been handed to the window and the shell holds its native form.
    bool menuReady() const;
    // The menu popped up at the window's top-left corner (the menu key, F10).
    void showMenuPopup();
    // The developer windows the Dev menu opened whose showing has completed.
    int developerWindowsShown() const { return *developerWindowsShown_; }
    // The layers on their way out of a transition (none once it ended).
    QWidget* leavingHome() const { return leavingHome_; }
    QWidget* leavingOverlay() const { return leavingOverlay_; }
    bool isSwitching() const { return homeSwitch_->value() < 1 || overlaySwitch_->value() < 1 || backgroundFade_->value() < 1; }
    // Builds the layers for the view model's state again.
    void rebuild();

protected:
    // The theme's background under the layers: it shows before the state is known and while a
    // switch has both layers faint.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void place();
    // Places a layer of a vertical shared-axis switch at progress `t` (0 to 1).
    // The sidebar's "Create new": opens the quick command dialog; the tutorial's first target.
    void attachQuickCommandButton(zyn::ZynButton* button);
    static void placeSwitching(QWidget* layer, const QRect& area, double t, bool incoming);
    void updateMenu();
    // Sends the menu's current items to the shell.
    void refreshMenu();

    std::shared_ptr<AuthenticatedViewModel> viewModel_;
    ShellServices services_;
    QPointer<HomePageContainer> home_;
    std::shared_ptr<void> homeServices_;
    QPointer<QWidget> background_;
    QPointer<QWidget> overlay_;
    std::optional<AuthenticatedState> overlayState_;
    // The home and overlay layers switch along the vertical axis in 800 ms, the offline picture
    // cross-fades in 300 ms.
    QPointer<QWidget> leavingHome_, leavingOverlay_, leavingBackground_;
    std::unique_ptr<kit::AnimationDriver> homeSwitch_, overlaySwitch_, backgroundFade_;
    std::shared_ptr<panecraft::client::Menu> menu_;
    std::unique_ptr<ActiveCoachmarkBuilder> coachmarks_;
    bool windowMenuSet_ = false;
    bool canGoBack_ = false, canGoForward_ = false;
    // Menu updates sent and not yet answered; shared with the updates, which may end after the page.
    std::shared_ptr<int> menuUpdatesPending_ = std::make_shared<int>(0);
    std::shared_ptr<int> developerWindowsShown_ = std::make_shared<int>(0);
    std::uint64_t routerListener_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Whether `widget` lies in a layer of a signed-in page while its layers switch (a probe counts
// such a control as not shown: it moves and fades).
bool onASwitchingLayer(const QWidget* widget);

class AuthenticatedPageContainer final : public QWidget {
public:
    AuthenticatedPageContainer(bool performedLogin, ShellServices services, QWidget* parent = nullptr);
    ~AuthenticatedPageContainer() override;

    AuthenticatedViewModel& viewModel() const { return *viewModel_; }
    AuthenticatedPage* page() const { return page_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<AuthenticatedViewModel> viewModel_;
    ShellServices services_;
    AuthenticatedPage* page_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
