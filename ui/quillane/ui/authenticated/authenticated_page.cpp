/*
 * Shows the signed-in area as stacked layers and keeps the window's menu in step with them. The
 * container creates the view model and the page, then starts the initialization whose callbacks
 * steer the router. View model notifications lead to rebuild(), which swaps layers and restarts
 * the transition drivers; each driver tick runs place(), which positions, fades and finally
 * releases the outgoing layers. Router changes take a separate path through updateMenu() to
 * refreshMenu(). Work that may finish after a widget is gone holds a weak reference to its alive
 * flag, or shared counters, instead of relying on the widget.
 */
#include "ui/quillane/ui/authenticated/authenticated_page.h"

#include "kit/async/detached.h"
#include "kit/router/router.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/panecraft/menu.h"
#include "ui/panecraft/window_manager.h"
#include "ui/panecraft/window_widget.h"
#include "ui/quillane/ui/authenticated/app_menu.h"
#include "ui/quillane/ui/authenticated/authenticated_view_model.h"
#include "ui/quillane/ui/authenticated/state_pages.h"
#include "ui/quillane/ui/home/home_page.h"
#include "ui/quillane/ui/home/home_page_sidebar.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/quillane/ui/home/home_page_view_model.h"
#include "ui/quillane/ui/tutorial/coachmark_conductor.h"
#include "ui/quillane/ui/tutorial/coachmark_target.h"
#include "ui/quillane/ui/tutorial/tutorial_coachmarks.h"
#include "ui/zyn_design/src/widgets/coachmark/coachmark.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QPainter>
#include <QShortcut>

#include <algorithm>

namespace quillane {

namespace {

// A new developer window of the given class (its own engine), shown once it is made. Each use
// opens another one.
QCoro::Task<> openDeveloperWindow(kit::EngineInstance* engine, std::string windowClass, std::shared_ptr<int> shown) {
    const panecraft::Value initData(panecraft::ValueMap{{panecraft::Value("class"), panecraft::Value(windowClass)}});
    auto creating = panecraft::client::WindowManager::of(*engine).createWindow(initData);
    std::shared_ptr<panecraft::client::Window> window = co_await std::move(creating);
    // A window that could not be made is not counted, and one that was made counts only after its
    // show() has completed.
    if (!window) co_return;
    auto showing = window->show();
    co_await std::move(showing);
    ++*shown;
}

}  // namespace

AuthenticatedPage::AuthenticatedPage(std::shared_ptr<AuthenticatedViewModel> viewModel, ShellServices services, QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)), services_(std::move(services)) {
    setObjectName(QStringLiteral("authenticatedPage"));
    // A repaint is enough for the page itself on a theme change, because paintEvent looks the
    // colour up each time.
    zyn::QuillaneTheme::depend(this, [this] { update(); });
    std::weak_ptr<bool> alive = alive_;
    homeSwitch_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{800, 800, 0, 1, 1});
    overlaySwitch_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{800, 800, 0, 1, 1});
    backgroundFade_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{300, 300, 0, 1, 1});
    // All three drivers share one listener, so place() has to work out from their values which
    // transitions are running.
    for (kit::AnimationDriver* driver : {homeSwitch_.get(), overlaySwitch_.get(), backgroundFade_.get()})
        driver->addListener([this] { place(); });
    if (services_.engine) {
        // The builder reads the view model and the stored back and forward flags when it runs, so
        // the items are a snapshot: a change to any of these inputs shows only after
        // refreshMenu(). The menu is shared with detached updates and can outlive the page, hence
        // the alive check here and in the actions that use the page.
        menu_ = panecraft::client::Menu::create(*services_.engine, [this, alive]() -> std::vector<panecraft::client::MenuItem> {
            if (alive.expired()) return {};
            AppMenuInputs in;
            in.ok = viewModel_->state() == AuthenticatedState::ok;
            in.isQuillaneEmployee = viewModel_->isQuillaneEmployee();
            in.canGoBack = canGoBack_;
            in.canGoForward = canGoForward_;
            kit::router::Router* router = services_.router;
            in.checkForUpdates = [this, alive] {
                if (!alive.expired()) kit::startDetached(viewModel_->updateApp());
            };
            in.goTo = [router](const QString& path) { router->push(path); };
            in.closeWindow = [this, alive] {
                if (alive.expired()) return;
                if (panecraft::client::WindowState* state = panecraft::client::WindowState::maybeOf(this))
                    kit::startDetached(state->windowCloseRequested());
            };
            in.back = [router] { router->back(); };
            in.forward = [router] { router->forward(); };
            const auto open = [this, alive](bool reportIssue) {
                if (alive.expired() || !services_.openUrl) return;
                // The coroutine lambda captures nothing and takes its values as parameters: those
                // are copied into the coroutine's frame, while captures would vanish with the
                // temporary lambda at the first suspension.
                kit::startDetached([](AuthenticatedPage* self, std::weak_ptr<bool> alive, bool reportIssue) -> QCoro::Task<> {
                    auto asking = reportIssue ? self->viewModel_->reportIssueUri() : self->viewModel_->helpCenterUri();
                    const QUrl url = co_await std::move(asking);
                    // The page can be destroyed while the address is being fetched, so the check
                    // made before the start is repeated before self is used.
                    if (!alive.expired()) self->services_.openUrl(url);
                }(this, alive, reportIssue));
            };
            kit::EngineInstance* engine = services_.engine;
            std::shared_ptr<int> shown = developerWindowsShown_;
            // The developer actions capture the engine and the shared counter but not the page, so
            // a window still opening when the page goes away can finish and count itself.
            in.openFeatureFlags = [engine, shown] { kit::startDetached(openDeveloperWindow(engine, "FeatureFlagsWindow", shown)); };
            in.openNotifications = [engine, shown] { kit::startDetached(openDeveloperWindow(engine, "NotificationsWindow", shown)); };
            in.openShowcase = [engine, shown] { kit::startDetached(openDeveloperWindow(engine, "ShowcaseWindow", shown)); };
            in.openHelpCenter = [open] { open(false); };
            in.reportIssue = [open] { open(true); };
            return toMenuItems(*services_.engine, buildAppMenuModel(in));
        });
    }
    if (services_.router) {
        // Removed again in the destructor through the stored id.
        routerListener_ = services_.router->addListener([this, alive] {
            if (!alive.expired()) updateMenu();
        });
    }
    // Both calls are needed: rebuild() changes the layers, while the menu takes its navigation and
    // Dev entries from the same view model. The view model is shared and may outlive the page,
    // which the check covers.
    viewModel_->addListener([this, alive] {
        if (alive.expired()) return;
        rebuild();
        refreshMenu();
    });
    // GNOME's menu key: the window's menu pops up at its top-left corner.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // With the window context the key works whichever child has the focus, as long as this window
    // is the active one.
    menuKey->setContext(Qt::WindowShortcut);
    connect(menuKey, &QShortcut::activated, this, [this] { showMenuPopup(); });
    // Ctrl+K: the quick command dialog over the home page.
    if (services_.openQuickCommand) {
        auto* quickCommand = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
        quickCommand->setContext(Qt::WindowShortcut);
        connect(quickCommand, &QShortcut::activated, this, [this] {
            // Not while the tutorial shows a coachmark.
            if (home_ && home_->isVisible() && !CoachmarkConductor::activeCoachmark(this)) services_.openQuickCommand(this, true);
        });
    }
    // The first layers are built from the current state at once, without waiting for a
    // notification.
    rebuild();
}

// Requires services_.openQuickCommand to be set, since the handler calls it unchecked; rebuild()
// tests this before calling. It runs once for each home page made.
void AuthenticatedPage::attachQuickCommandButton(zyn::ZynButton* button) {
    // A click, or Enter on the tutorial's first card, moves the tutorial on and opens the dialog.
    auto open = [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        CoachmarkConductor::show(this, CoachmarkKeys::selectNewList);
        services_.openQuickCommand(this, false);
    };
    // Starting from the button's current properties keeps everything but the press handler as the
    // sidebar set it.
    zyn::ZynButton::Props create = button->props();
    create.onPressed = open;
    // The tooltip is saved before any coachmark can clear it. Read later from the button it could
    // already be empty, and could not be restored when the coachmark closes.
    const std::optional<QString> tooltip = create.tooltip;
    button->setProps(std::move(create));
    // The card sits above the button, its left edge at the button's centre.
    CoachmarkTargetConfiguration target;
    target.padding = QMarginsF(8, 8, 8, 8);
    target.alignment = QPointF(0, -1);
    target.fractionalOffset = QPointF(0, -1);
    target.offset = QPointF(0, -8);
    target.onEnter = open;
    new CoachmarkTarget(button, CoachmarkKeys::createYourFirstList, std::move(target),
                        std::make_shared<CoachmarkCardBuilder>([](QWidget* parent) -> QWidget* { return TutorialCoachmark1(parent); }));
    // No tooltip while a coachmark shows.
    QPointer<zyn::ZynButton> guarded(button);
    // The builder belongs to the page but the button to the home page's sidebar, which can go
    // first, so the callback holds a guarded pointer. A later home page replaces this builder with
    // one for its own button.
    coachmarks_ = std::make_unique<ActiveCoachmarkBuilder>(button, [guarded, tooltip](const std::optional<CoachmarkKey>& active) {
        if (!guarded) return;
        zyn::ZynButton::Props props = guarded->props();
        props.tooltip = active ? std::nullopt : tooltip;
        guarded->setProps(std::move(props));
    });
}

AuthenticatedPage::~AuthenticatedPage() {
    *alive_ = false;
    // The page does not own the router, which must therefore still exist at this point.
    if (services_.router) services_.router->removeListener(routerListener_);
}

HomePageContainer* AuthenticatedPage::home() const { return home_.data(); }

// The windowMenuSet_ flag only says that the hand-over was started, so the native handle and an
// empty pending count are required as well. With two updates under way the count is 2, and the
// first answer leaves 1: still not ready.
bool AuthenticatedPage::menuReady() const {
    return windowMenuSet_ && menu_ && menu_->state().handle().has_value() && *menuUpdatesPending_ == 0;
}

void AuthenticatedPage::refreshMenu() {
    if (!menu_) return;
    // Counted until the shell has the new items, so that the menu reads as ready only once its
    // accelerators are those of the page's state (Back right after a navigation, say).
    ++*menuUpdatesPending_;
    // The menu and the counter are passed as shared pointers, so the update can finish after the
    // page is gone.
    kit::startDetached([](std::shared_ptr<panecraft::client::Menu> menu, std::shared_ptr<int> pending) -> QCoro::Task<> {
        try {
            auto updating = menu->update();
            co_await std::move(updating);
        } catch (...) {
            // A failed update has to be counted down too, or menuReady() would stay false for
            // good; the exception is then passed on.
            --*pending;
            throw;
        }
        --*pending;
    }(menu_, menuUpdatesPending_));
}

// Sends the menu again only if the availability of Back or Forward changed. A navigation that
// turns Back from false to true triggers an update; the next one, which leaves both values as they
// were, does not.
void AuthenticatedPage::updateMenu() {
    if (!services_.router) return;
    const bool back = services_.router->history().canGoBack();
    const bool forward = services_.router->history().canGoForward();
    if (back == canGoBack_ && forward == canGoForward_) return;
    // The flags are stored before the refresh because the menu builder reads these members, not
    // the router.
    canGoBack_ = back;
    canGoForward_ = forward;
    refreshMenu();
}

void AuthenticatedPage::showEvent(QShowEvent*) {
    // Picks up history that was already there when the router listener was added, since the
    // listener reports only later changes.
    updateMenu();
    // Show events can come repeatedly, but the menu is handed over once. If no window state is
    // found below, the flag stays false and the next show event tries again.
    if (windowMenuSet_ || !menu_) return;
    panecraft::client::WindowState* state = panecraft::client::WindowState::maybeOf(this);
    if (!state) return;
    windowMenuSet_ = true;
    kit::startDetached(state->window().setWindowMenu(menu_));
}

void AuthenticatedPage::showMenuPopup() {
    panecraft::client::WindowState* state = panecraft::client::WindowState::maybeOf(this);
    if (!state || !menu_) return;
    kit::startDetached(state->window().showPopupMenu(menu_, QPointF(0, 0)));
}

// Brings the home page, the offline picture and the state's own page in line with the current
// state, each on its own. Calling it again with an unchanged state keeps the existing widgets, so
// each notification can simply run it. The home part must come before the overlay part, because it
// reads overlayState_ as the previous state.
void AuthenticatedPage::rebuild() {
    const AuthenticatedState state = viewModel_->state();
    const bool homeLayer = state == AuthenticatedState::ok || state == AuthenticatedState::maintenanceMode;
    // Without a router or a view model factory there is no home page, and the other layers still
    // work.
    if (homeLayer && !home_ && services_.router && services_.makeHomePageViewModel) {
        TrampolineServices trampoline;
        trampoline.track = services_.track;
        if (services_.openUrl) trampoline.openUrl = [open = services_.openUrl](const QString& url) { open(QUrl(url)); };
        home_ = new HomePageContainer(services_.makeHomePageViewModel(), *services_.router, services_.routeObserver, services_.lifecycle, this,
                                      std::move(trampoline), services_.makeRoutePage);
        if (services_.makeCoverImageViewModel) home_->setCoverImageViewModel(services_.makeCoverImageViewModel());
        if (services_.makeSidebarPage) home_->sidebar()->setSidebarPage(services_.makeSidebarPage(home_->sidebar()));
        if (services_.openQuickCommand) attachQuickCommandButton(home_->sidebar()->quickCommandButton());
        if (services_.startHomeServices) homeServices_ = services_.startHomeServices();
        home_->lower();
        // The home layer comes in (its switch plays unless nothing was shown before it).
        if (overlayState_) {
            homeSwitch_->setValue(0);
            homeSwitch_->forward();
        }
    } else if (!homeLayer && home_) {
        // The home services are released while the home page still exists, before it is told to
        // leave.
        homeServices_.reset();
        // There is one slot for an outgoing home page, so one still fading from an earlier switch
        // is deleted at once.
        if (leavingHome_) delete leavingHome_.data();
        home_->leave();
        // Moving the page to the leaving slot makes home() null immediately, while the old page
        // stays on screen until place() sees the switch finished.
        leavingHome_ = home_;
        home_ = nullptr;
        homeSwitch_->setValue(0);
        homeSwitch_->forward();
    }
    // Under maintenance the home page stays (its state survives) but is off stage.
    if (home_) home_->setVisible(state == AuthenticatedState::ok);

    // Both states share one picture, so going from maintenance to a needed upgrade leaves it in
    // place without a new fade.
    const bool offlinePicture = state == AuthenticatedState::upgradeNeeded || state == AuthenticatedState::maintenanceMode;
    if (offlinePicture && !background_) {
        if (leavingBackground_) delete leavingBackground_.data();
        background_ = new BackgroundImage(this);
        backgroundFade_->setValue(0);
        backgroundFade_->forward();
    } else if (!offlinePicture && background_) {
        if (leavingBackground_) delete leavingBackground_.data();
        leavingBackground_ = background_;
        background_ = nullptr;
        backgroundFade_->setValue(0);
        backgroundFade_->forward();
    }

    // The overlay is replaced only when the state differs from the last one built; otherwise a
    // notification about something else would recreate the page and restart its transition.
    if (overlayState_ != state) {
        const bool first = !overlayState_;
        if (leavingOverlay_) delete leavingOverlay_.data();
        // This is null if the previous state had no page of its own, which placeSwitching() and
        // the clean-up in place() both accept.
        leavingOverlay_ = overlay_;
        overlay_ = nullptr;
        // On the first build nothing was shown before, so the page appears without a transition.
        if (!first) {
            overlaySwitch_->setValue(0);
            overlaySwitch_->forward();
        }
        overlayState_ = state;
        switch (state) {
        case AuthenticatedState::initialLoading: overlay_ = new LoadingPage(this); break;
        case AuthenticatedState::upgradeNeeded: {
            std::weak_ptr<bool> alive = alive_;
            overlay_ = makeUpgradeNeededPage([this, alive] {
                if (!alive.expired()) kit::startDetached(viewModel_->updateApp());
            }, this);
            break;
        }
        case AuthenticatedState::maintenanceMode: overlay_ = makeMaintenanceModePage(this); break;
        // These states have no overlay: ok shows the home page, and undecided leaves the painted
        // background.
        case AuthenticatedState::ok:
        case AuthenticatedState::undecided: break;
        }
    }
    // Raising the picture first and the overlay second puts the state's page on top, whatever
    // order the two were created in.
    if (background_) background_->raise();
    if (overlay_) {
        overlay_->raise();
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        overlay_->show();
    }
    if (background_) background_->show();
    // Gives new layers their geometry and opacity now; with no transition running, no driver tick
    // would do it.
    place();
}

// The walk starts at the widget itself and the nearest enclosing page decides. A null widget, or
// one outside such a page, gives false.
bool onASwitchingLayer(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const auto* page = dynamic_cast<const AuthenticatedPage*>(w)) return page->isSwitching();
    return false;
}

void AuthenticatedPage::placeSwitching(QWidget* layer, const QRect& area, double t, bool incoming) {
    if (!layer) return;
    // The vertical shared axis: the outgoing layer rises 30 px and fades out over the first 30 %,
    // the incoming one rises from 30 px below and fades in over the rest.
    static const kit::Curve curve = kit::Curve::cubic(0.4, 0, 0.2, 1);
    // Only the movement follows the curve; the opacity uses t directly. Where c is 0.5 the
    // incoming layer is 15 px low and the outgoing one 15 px high. At t = 0.3 both opacities are
    // 0, so the layers never show through each other, and at t = 0.65 the incoming one is at (0.65
    // - 0.3) / 0.7 = 0.5.
    const double c = curve.transform(t);
    const double shift = incoming ? 30 * (1 - c) : -30 * c;
    const double opacity = incoming ? std::clamp((t - 0.3) / 0.7, 0.0, 1.0) : 1 - std::clamp(t / 0.3, 0.0, 1.0);
    layer->setGeometry(area.translated(0, qRound(shift)));
    kit::setFadeOpacity(layer, opacity);
}

// Derives everything from the three driver values and the current size, so driver ticks, resizes
// and rebuild() can call it at any time. A value below 1 means that the transition is still
// running.
void AuthenticatedPage::place() {
    const bool homeSwitching = homeSwitch_->value() < 1;
    const bool overlaySwitching = overlaySwitch_->value() < 1;
    const bool fading = backgroundFade_->value() < 1;
    // A finished transition lets its outgoing layer go, after the frame (its own animations are
    // among those that frame runs).
    for (auto [leaving, running] : {std::pair{&leavingHome_, homeSwitching}, std::pair{&leavingOverlay_, overlaySwitching},
                                    std::pair{&leavingBackground_, fading}}) {
        // Each outgoing layer depends on its own driver alone: a picture whose fade has ended is
        // released even while the longer home or overlay switch goes on.
        if (running || !*leaving) continue;
        (*leaving)->hide();
        (*leaving)->deleteLater();
        *leaving = nullptr;
    }
    // One driver value serves both layers of a pair, which keeps the incoming and outgoing halves
    // in step. Missing layers are skipped inside the call.
    placeSwitching(home_, rect(), homeSwitch_->value(), true);
    placeSwitching(leavingHome_, rect(), homeSwitch_->value(), false);
    placeSwitching(overlay_, rect(), overlaySwitch_->value(), true);
    placeSwitching(leavingOverlay_, rect(), overlaySwitch_->value(), false);
    for (QWidget* picture : {background_.data(), leavingBackground_.data()}) {
        if (!picture) continue;
        picture->setGeometry(rect());
        const double t = backgroundFade_->value();
        // The two pictures get complementary opacities: at t = 0.25 the new one has 0.25 and the
        // old one 0.75.
        kit::setFadeOpacity(picture, picture == background_ ? t : 1 - t);
    }
}

void AuthenticatedPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), zyn::QuillaneTheme::of(this).colorScheme().background);
}

void AuthenticatedPage::resizeEvent(QResizeEvent*) { place(); }

// Requires makeAuthenticatedViewModel to be set, as it is called unchecked. The page is created
// before initialize() starts, so its listener is already in place for state changes made during
// initialization.
AuthenticatedPageContainer::AuthenticatedPageContainer(bool performedLogin, ShellServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("authenticatedPageContainer"));
    if (services_.breadcrumb) services_.breadcrumb(QStringLiteral("Initializing AuthenticatedPageContainer"));
    viewModel_ = services_.makeAuthenticatedViewModel();
    page_ = new AuthenticatedPage(viewModel_, services_, this);
    std::weak_ptr<bool> alive = alive_;
    kit::router::Router* router = services_.router;
    auto onAppLink = [this, alive, router](const QString& path) {
        if (alive.expired() || !router) return;
        router->pushLocation(path, QStringLiteral("/"));
        if (services_.activateWindow) services_.activateWindow();
    };
    // The order of precedence is a pending redirect, then a running tutorial, then the given path.
    // A redirect ends the handling even when the router is already there, so the initial path
    // cannot replace that page.
    auto onInitialPath = [this, alive, router](const QString& path) {
        if (alive.expired() || !router) return;
        // The new account's page, which the survey went to before this home was shown, stays.
        if (const std::optional<QString> redirect = services_.takeRedirect ? services_.takeRedirect() : std::nullopt) {
            // Pushing only when the location differs avoids a second history entry for the page
            // already shown.
            if (router->location().toString() != *redirect) router->pushLocation(*redirect, QStringLiteral("/"));
            return;
        }
        if (services_.tutorialRunning && services_.tutorialRunning()) return;
        router->pushLocation(path, QStringLiteral("/"));
    };
    auto onShareIntent = [alive, router] {
        if (!alive.expired() && router) router->push(QStringLiteral("shared-content"), {}, QStringLiteral("/"));
    };
    // Initialization runs detached and may call back after the container is gone, which is why
    // each callback checks the alive flag first.
    kit::startDetached(viewModel_->initialize(std::move(onAppLink), std::move(onInitialPath), std::move(onShareIntent), performedLogin));
}

AuthenticatedPageContainer::~AuthenticatedPageContainer() {
    *alive_ = false;
    if (services_.breadcrumb) services_.breadcrumb(QStringLiteral("Disposing AuthenticatedPageContainer"));
    // Deleted by hand so that the page goes before the view model is disposed. Left to Qt's parent
    // clean-up, it would be destroyed only after this destructor's body and the container's
    // members.
    delete page_;
    viewModel_->dispose();
}

// No layout manages the page, so it has to be given the container's full area here.
void AuthenticatedPageContainer::resizeEvent(QResizeEvent*) { page_->setGeometry(rect()); }

}  // namespace quillane
