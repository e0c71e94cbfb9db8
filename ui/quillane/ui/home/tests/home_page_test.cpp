/*
 * Tests the home page's widgets and their helper logic with time and deferred work under the
 * test's control. The fixture's fake clock moves timers and animations only when a test elapses
 * it, and tests that hand in their own post function collect the deferred calls in a vector and
 * run them on request. This lets a test check the state before a delay or posted call lands, and
 * again after it. Input is simulated by sending Qt events to a widget or by calling a button's
 * handler directly. Several tests also destroy objects in a chosen order to pin down who must let
 * go of whom.
 */
#include "ui/quillane/ui/home/home_page.h"

#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "kit/router/router.h"
#include "ui/quillane/ui/app/routes/routes.h"
#include "ui/quillane/ui/app_layout/action_bar_overlay.h"
#include "ui/quillane/ui/app_layout/app_layout.h"
#include "ui/quillane/ui/app_layout/card_layout.h"
#include "ui/quillane/ui/home/bottom_navigation_bar_scope.h"
#include "ui/quillane/ui/home/home_page_sidebar.h"
#include "ui/quillane/ui/home/home_page_view_model.h"
#include "ui/quillane/ui/home/offline_indicator.h"
#include "ui/quillane/ui/home/page_settings_host.h"
#include "ui/quillane/ui/home/route_pages.h"
#include "ui/quillane/ui/home/side_window_pane.h"
#include "ui/quillane/ui/home/traffic_lights.h"
#include "ui/quillane/ui/navigation/home_page_route_observer.h"
#include "ui/quillane/ui/onboarding/peek_a_boo/peek_a_boo_layout.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"

#include <QCursor>
#include <QEnterEvent>
#include <QLabel>

#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

class HomeTest : public ::testing::Test {
protected:
    // Declared before the scope that refers to it: members are destroyed in reverse order, so the
    // scope ends while the clock still exists.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
};

// Mutable inputs behind the logic's callbacks. The lambdas capture the fixture by reference, so a
// test sets a field first and then calls the notice that makes the logic look at it.
struct OfflineFixture {
    bool offline = false;
    bool resumed = true;
    int changes = 0;
};

TEST_F(HomeTest, TheBadgeWaitsItsGraceDelayAfterAResume) {
    OfflineFixture f;
    OfflineIndicatorLogic logic(10s, clock, [&] { return f.offline; }, [&] { return f.resumed; }, [&] { ++f.changes; });
    EXPECT_FALSE(logic.showOfflineIndicator());
    // Offline while resumed: at once; online: at once.
    f.offline = true;
    logic.onViewModelChanged();
    EXPECT_TRUE(logic.showOfflineIndicator());
    f.offline = false;
    logic.onViewModelChanged();
    EXPECT_FALSE(logic.showOfflineIndicator());

    // Dropped while paused, back within the delay after the resume: never shown.
    f.resumed = false;
    logic.onPause();
    f.offline = true;
    logic.onViewModelChanged();
    EXPECT_FALSE(logic.showOfflineIndicator());
    f.resumed = true;
    logic.onResume();
    logic.onViewModelChanged();
    EXPECT_FALSE(logic.showOfflineIndicator()) << "held back during the grace delay";
    // One second short of the 10 s delay, so the return online below happens while the delay is
    // still running.
    clock.elapse(9s);
    f.offline = false;
    logic.onViewModelChanged();
    EXPECT_FALSE(logic.graceDelayRunning()) << "back online cancels the delay";
    // That makes 11 s since the resume, past the point where a delay that had not been cancelled
    // would have ended.
    clock.elapse(2s);
    EXPECT_FALSE(logic.showOfflineIndicator());

    // Still down when the delay ends: shown then.
    f.resumed = false;
    logic.onPause();
    // The connection drops with no onViewModelChanged() call this time, so the badge must come
    // from the end of the delay reading the offline state itself.
    f.offline = true;
    f.resumed = true;
    logic.onResume();
    // 9999 ms leave the badge hidden and 1 ms more shows it, which fixes the end of the delay at
    // exactly 10 s.
    clock.elapse(9999ms);
    EXPECT_FALSE(logic.showOfflineIndicator());
    clock.elapse(1ms);
    EXPECT_TRUE(logic.showOfflineIndicator());

    // Resumed with the badge shown at the pause: no delay, the badge stays.
    logic.onPause();
    logic.onResume();
    EXPECT_FALSE(logic.graceDelayRunning());
    EXPECT_TRUE(logic.showOfflineIndicator());
}

TEST_F(HomeTest, HoveringTheCirclesMovesTheButtonsOnceAndLeavingHidesThemOnce) {
    QWidget window;
    std::vector<QPointF> offsets;
    // The callback stands where the native buttons would be moved, so the test can record each
    // requested offset. The window owns the widget through its parent link.
    auto* lights = new TrafficLights(&window, [&](QWidget*, QPointF offset) { offsets.push_back(offset); });
    lights->move(22, 22);
    window.resize(200, 100);
    window.show();
    // The local point (5, 5) plus the widget's position (22, 22) gives the window point (27, 27).
    // The event is sent twice to show that a repeated enter asks for no second move.
    QEnterEvent enter(QPointF(5, 5), QPointF(27, 27), QPointF(27, 27));
    QCoreApplication::sendEvent(lights, &enter);
    QCoreApplication::sendEvent(lights, &enter);
    EXPECT_EQ(offsets, (std::vector<QPointF>{QPointF(21, 20)}));
    QEvent leave(QEvent::Leave);
    // The real cursor is put away from the circles before the leave events, so that its position
    // agrees with them.
    QCursor::setPos(window.mapToGlobal(QPoint(150, 80)));
    QCoreApplication::sendEvent(lights, &leave);
    QCoreApplication::sendEvent(lights, &leave);
    EXPECT_EQ(offsets, (std::vector<QPointF>{QPointF(21, 20), TrafficLights::kHidden}));
}

// Builds collaborators whose streams stay silent, except the connection, which the test drives by
// hand. The subject is captured by reference and must outlive the view model that calls the
// function.
HomePageViewModel::Collaborators quietCollaborators(kit::PublishSubject<bool>& connection) {
    HomePageViewModel::Collaborators c;
    c.watchPendingAppUpdate = [] { return kit::Stream<bool>::never(); };
    c.watchConnectionState = [&connection] { return connection.stream(); };
    c.watchHasUnreadUpdates = [] { return kit::Stream<bool>::never(); };
    c.watchShowCoverImage = [] { return kit::Stream<bool>::never(); };
    c.watchAutoHideSidebar = [] { return kit::Stream<bool>::never(); };
    c.watchForceHideSidebar = [] { return kit::Stream<bool>::never(); };
    // The lambda captures nothing, so the coroutine does not depend on the lambda object still
    // being there when it resumes.
    c.appUpdateInstalled = []() -> QCoro::Task<bool> { co_return false; };
    return c;
}

TEST_F(HomeTest, TheHomePageShowsTheRoutesPagesAsCardsBesideTheSidebar) {
    kit::router::Router router(routesBuilder({}));
    HomePageRouteObserver observer;
    router.addObserver(&observer);
    kit::PublishSubject<bool> connection;
    QWidget window;
    zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light));
    window.resize(1600, 900);
    auto model = std::make_shared<HomePageViewModel>(quietCollaborators(connection));
    auto* home = new HomePageContainer(model, router, &observer, nullptr, &window);
    home->resize(1600, 900);
    window.show();
    // One 16 ms frame passes before the cards are read.
    clock.elapse(16ms);
    ASSERT_EQ(home->cardLayout()->cards().size(), 1u);
    EXPECT_EQ(home->cardLayout()->cards()[0].key, "/inbox");
    auto* card = qobject_cast<zyn::PageCard*>(home->cardLayout()->cards()[0].widget.data());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title(), "Quillane | Inbox");
    // The Inbox's content sits in an action-bar overlay that the views inside find; a settings
    // page's does not.
    EXPECT_NE(ActionBarOverlay::maybeOf(card->findChild<zyn::PageCardToolbar*>()), nullptr);
    EXPECT_TRUE(pageHasActionBarSlot(page_kind::list));
    EXPECT_FALSE(pageHasActionBarSlot(page_kind::settingsProfile));
    // The card starts at 270, which is 10 px to the right of the 260 px wide sidebar.
    EXPECT_EQ(home->cardLayout()->cardGeometry(0).left(), 270);
    EXPECT_EQ(home->sidebar()->geometry(), QRect(0, 0, 260, 900));
    EXPECT_EQ(home->sidebar()->trafficLights()->mapTo(&window, QPoint(0, 0)), QPoint(22, 22));
    EXPECT_EQ(model->title(), QString("Inbox"));
    EXPECT_FALSE(home->offlineBadge()->isVisible()) << "online: no badge, also after the layout took new values";

    // A path without a leading slash is taken relative to the current location, so from the inbox
    // this leads to "/inbox/today" and adds a second card instead of replacing the first.
    router.push("today");
    // 30 frames of 16 ms are 480 ms, time for the change of cards to settle before they are
    // counted.
    for (int i = 0; i < 30; ++i) clock.elapse(16ms);
    ASSERT_EQ(home->cardLayout()->cards().size(), 2u);
    EXPECT_EQ(home->cardLayout()->cards()[1].key, "/inbox/today");
    EXPECT_EQ(home->bottomBars()->contentBuilders().count("/inbox/today"), 1u);
    router.back();
    for (int i = 0; i < 30; ++i) clock.elapse(16ms);
    ASSERT_EQ(home->cardLayout()->cards().size(), 1u);
    // Compares the widget pointer, not just the key: rebuilding the inbox card under the same path
    // would fail here.
    EXPECT_EQ(home->cardLayout()->cards()[0].widget, card) << "the first card keeps its view";

    // The pages with a bottom bar registered their contents under their paths after the frame
    // they came in; Today's entry went with its card.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GlobalBottomNavigationBarScope* bars = home->bottomBars();
    ASSERT_EQ(GlobalBottomNavigationBarScope::maybeOf(card), bars);
    std::vector<QString> paths;
    for (const auto& [path, builder] : bars->contentBuilders()) paths.push_back(path);
    EXPECT_EQ(paths, (std::vector<QString>{"/inbox", "/sidebar", "/updates"}));
    EXPECT_EQ(bars->height(), 0) << "no bar outside the compact layout";

    // The whole content lies in the page's peek-a-boo layout, in place and undecorated at rest;
    // the views inside it (the tutorial's panels' callers) find that layout.
    PeekABooLayout* peek = home->peekABooLayout();
    ASSERT_TRUE(peek);
    EXPECT_EQ(&PeekABooLayout::of(card), peek);
    EXPECT_EQ(home->appLayout()->parentWidget(), peek);
    EXPECT_EQ(peek->geometry(), home->rect());
    EXPECT_EQ(home->appLayout()->geometry(), peek->rect());
    EXPECT_FALSE(peek->state().isPeeking());
    EXPECT_FALSE(home->appLayout()->graphicsEffect()) << "drawn directly while in place";

    // The stream carries whether the connection is up, so false brings the badge. The check
    // follows directly, with no clock step between.
    connection.add(false);
    EXPECT_TRUE(home->offlineBadge()->isVisible());
    EXPECT_EQ(home->offlineBadge()->geometry().left(), 260 + 16);
    connection.add(true);
    EXPECT_FALSE(home->offlineBadge()->isVisible());
    EXPECT_EQ(observer.listenerCount(), 1u);
    // The home page going takes its cards with it while its view model is still there: the pages
    // in the cards stop listening to that model (and to the settings host and bottom bars) as
    // they go.
    const std::weak_ptr<HomePageViewModel> held = model;
    // Drops the test's own reference so that the home page's side decides how long the model
    // lives; the weak pointer watches it without extending that.
    model.reset();
    // Three outcomes are told apart: empty means the card was not destroyed at all, true means the
    // model still existed at that moment, false means it had gone first.
    std::optional<bool> modelThere;
    QObject::connect(card, &QObject::destroyed, [&] { modelThere = !held.expired(); });
    // Deleted by hand, ahead of the window that owns it, so that the checks below can run while
    // the observer and the weak pointer are still in scope. The card pointer is dangling from here
    // on.
    delete home;
    EXPECT_EQ(observer.listenerCount(), 0u) << "a gone home page leaves no route listener";
    ASSERT_TRUE(modelThere.has_value()) << "the card went with the home page";
    EXPECT_TRUE(*modelThere) << "the card went after the home's view model";
    EXPECT_TRUE(held.expired()) << "the view model went with the home page";
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// The hero panel: the cover's buttons while it is hovered, the settings panel the page gave
// under the cover sliding down by 440 px, "Done", and a fresh pane for another page.
TEST_F(HomeTest, TheSideWindowPaneOpensThePagesSettingsUnderItsCoverAndTogglesTheCover) {
    std::vector<std::function<void()>> posted;
    // The host's deferred work goes into the vector, so a panel that is set or unset takes effect
    // for the pane when runPosted() is called.
    PageSettingsWidgetHost host([&](std::function<void()> f) { posted.push_back(std::move(f)); });
    const auto runPosted = [&] {
        // The queue is swapped out before it is run: a call that posts more work then appends to
        // the new vector instead of invalidating the one being walked, and that work waits for the
        // next runPosted().
        for (auto& f : std::exchange(posted, {})) f();
    };
    bool showCover = true;
    int toggles = 0;
    QWidget window;
    zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light));
    auto* cover = new QLabel("cover");
    SideWindowPane::Props props;
    props.showCoverImage = [&] { return showCover; };
    // Counts the request without changing the setting. The cover stays as it is until the test
    // changes showCover and calls refresh(), as when a stored setting comes back later.
    props.toggleShowCoverImage = [&] { ++toggles; };
    auto* pane = new SideWindowPane(host, cover, std::move(props), &window);
    pane->setPaneKey("list-A");
    pane->resize(404, 880);
    window.resize(404, 880);
    window.show();
    const auto hover = [&](bool in) {
        // The events go to the foreground that holds the cover, not to the pane itself, since
        // hovering is meant to count over the cover.
        QEvent event(in ? QEvent::Enter : QEvent::Leave);
        QCoreApplication::sendEvent(pane->foreground(), &event);
    };

    // Without a panel the hovered cover offers only its toggle, 24 from the top right.
    EXPECT_FALSE(pane->coverToggle()->isVisible());
    hover(true);
    EXPECT_TRUE(pane->coverToggle()->isVisible());
    EXPECT_FALSE(pane->settingsButton()->isVisible());
    // 404 - 24 - 32 = 348: the 24 px margin and the button's own width are taken from the right
    // edge.
    EXPECT_EQ(pane->coverToggle()->geometry(), QRect(404 - 24 - 32, 24, 32, 32));
    EXPECT_EQ(pane->coverToggle()->tooltipText(), "Hide cover image");
    pane->coverToggle()->press();
    EXPECT_EQ(toggles, 1);
    showCover = false;  // the stored setting came back
    pane->refresh();
    EXPECT_FALSE(cover->isVisibleTo(&window));
    EXPECT_EQ(pane->coverToggle()->tooltipText(), "Show cover image");
    showCover = true;
    pane->refresh();

    // The page gives its panel: the settings button comes beside the toggle.
    auto* panel = new QLabel("Customize list");
    host.setPageSettingsWidget(panel);
    runPosted();
    EXPECT_TRUE(pane->settingsButton()->isVisible());
    // The settings button sits to the left of the toggle with an 8 px gap: 348 - 8 - 32 = 308.
    EXPECT_EQ(pane->settingsButton()->geometry(), QRect(404 - 24 - 32 - 8 - 32, 24, 32, 32));
    EXPECT_FALSE(panel->isVisibleTo(&window));
    pane->settingsButton()->press();
    EXPECT_TRUE(pane->isOpen());
    clock.elapse(16ms);
    // With the frame above this is 6 x 16 = 96 ms, which must fall inside the slide; the ten
    // frames after the midway check bring it to 256 ms, by which time it must be over.
    for (int i = 0; i < 5; ++i) clock.elapse(16ms);
    const double midway = pane->foregroundTop();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 440);
    for (int i = 0; i < 10; ++i) clock.elapse(16ms);
    EXPECT_EQ(pane->foregroundTop(), 440);
    // The pane is 880 high, so a cover pushed down by 440 keeps the lower 440 px and the panel
    // fills the upper 440.
    EXPECT_EQ(pane->foreground()->geometry(), QRect(0, 440, 404, 440));
    EXPECT_TRUE(panel->isVisibleTo(&window));
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 404, 440));
    EXPECT_TRUE(pane->doneButton()->isVisibleTo(&window));
    EXPECT_FALSE(pane->settingsButton()->isVisible()) << "no settings button while the backdrop is open";
    // QRect::right() is left + width - 1, hence the extra 1 beside the 24 px margin.
    EXPECT_EQ(pane->doneButton()->geometry().right(), 404 - 24 - 1);
    EXPECT_EQ(pane->doneButton()->geometry().top(), 24);

    // "Done" slides the cover back.
    dynamic_cast<zyn::ZynButton*>(pane->doneButton())->props().onPressed();
    for (int i = 0; i < 15; ++i) clock.elapse(16ms);
    EXPECT_FALSE(pane->isOpen());
    EXPECT_EQ(pane->foregroundTop(), 0);
    EXPECT_FALSE(panel->isVisibleTo(&window));

    // Another list while the backdrop is open: its pane starts closed.
    pane->toggleBackdrop();
    for (int i = 0; i < 15; ++i) clock.elapse(16ms);
    ASSERT_TRUE(pane->isOpen());
    // The clock does not move between this call and the checks, so the cover must jump back to 0
    // and not slide there.
    pane->setPaneKey("list-B");
    EXPECT_FALSE(pane->isOpen());
    EXPECT_EQ(pane->foregroundTop(), 0);
    hover(false);
    EXPECT_FALSE(pane->coverToggle()->isVisible());
    EXPECT_FALSE(pane->settingsButton()->isVisible());

    // The page goes and its remover runs: no panel, no settings button.
    delete pane;
    // The remover passes the generation it belongs to; here it is the current one, so the panel is
    // cleared.
    host.unsetPageSettingsWidget(host.generation());
    runPosted();
    EXPECT_EQ(host.pageSettingsWidget(), nullptr);
    delete panel;
    host.dispose();
}

// The bottom bars' registry: pages below it register their content under their path once, after
// the current work; a page that goes removes its entry at once; the height stays 0 outside the
// compact layout.
TEST_F(HomeTest, PagesRegisterTheirBottomBarContentWithTheScopeAboveThem) {
    std::vector<std::function<void()>> posted;
    const auto runPosted = [&] {
        for (auto& f : std::exchange(posted, {})) f();
    };
    QWidget home;
    int changes = 0;
    const BottomBarContentBuilder homeBar = [] { return GlobalBottomNavigationBarContent{}; };
    GlobalBottomNavigationBarScope scope(&home, {{"/sidebar", homeBar}, {"/updates", homeBar}},
                                         [&](std::function<void()> f) { posted.push_back(std::move(f)); });
    // Set after the scope was built with its two home entries, so those are not among the counted
    // changes.
    scope.setOnChanged([&] { ++changes; });
    auto* card = new QWidget(&home);
    auto* page = new QWidget(card);
    // The lookup climbs the parents, from the page through the card to the home widget that
    // carries the scope; a null widget gives null.
    EXPECT_EQ(GlobalBottomNavigationBarScope::maybeOf(page), &scope);
    EXPECT_EQ(GlobalBottomNavigationBarScope::maybeOf(nullptr), nullptr);

    auto registration = std::make_unique<GlobalBottomNavigationBarRegistration>([] {
        GlobalBottomNavigationBarContent content;
        content.type = BottomBarContentType::document;
        // The choice depends on the content shown before: coming from task details it fades, and
        // from another type or from nothing it slides.
        content.animation = [](std::optional<BottomBarContentType> previous) {
            return previous == BottomBarContentType::taskDetails ? BottomBarContentAnimation::fade : BottomBarContentAnimation::slide;
        };
        return content;
    });
    registration->attach(page, "/lists/L");
    registration->attach(page, "/lists/other");  // only the first placing counts
    EXPECT_EQ(scope.contentBuilders().count("/lists/L"), 0u) << "registered after the current work";
    runPosted();
    ASSERT_EQ(scope.contentBuilders().count("/lists/L"), 1u);
    EXPECT_EQ(scope.contentBuilders().count("/lists/other"), 0u);
    EXPECT_EQ(changes, 1);
    const GlobalBottomNavigationBarContent content = scope.contentBuilders().at("/lists/L")();
    EXPECT_EQ(content.animationFrom(BottomBarContentType::taskDetails), BottomBarContentAnimation::fade);
    // This content sets no animation function, so animationFrom() falls back to a slide.
    EXPECT_EQ(scope.contentBuilders().at("/sidebar")().animationFrom(std::nullopt), BottomBarContentAnimation::slide);

    scope.updateHeight(56);
    runPosted();
    EXPECT_EQ(scope.height(), 0) << "no bar outside the compact layout";
    registration.reset();
    EXPECT_EQ(scope.contentBuilders().count("/lists/L"), 0u) << "removed at once";
    EXPECT_EQ(changes, 2) << "a removal tells nobody";

    // A page gone before its registration landed leaves nothing behind (its builder may reach
    // into it); a page given its registration loses the entry when it is destroyed.
    auto brief = std::make_unique<GlobalBottomNavigationBarRegistration>(homeBar);
    brief->attach(page, "/lists/gone");
    // The posted registration is still in the queue when its owner goes. Running it afterwards
    // must add nothing, although the page itself is still alive.
    brief.reset();
    runPosted();
    EXPECT_EQ(scope.contentBuilders().count("/lists/gone"), 0u);
    auto* taskPage = new QWidget(card);
    // Here no registration object is held by the test: the entry's life is tied to the page, and
    // deleting the page removes it without another runPosted().
    registerBottomNavigationBarContent(taskPage, "/lists/L/tasks/T", homeBar);
    runPosted();
    EXPECT_EQ(scope.contentBuilders().count("/lists/L/tasks/T"), 1u);
    delete taskPage;
    EXPECT_EQ(scope.contentBuilders().count("/lists/L/tasks/T"), 0u);

    // A page outside any scope registers nothing.
    QWidget alone;
    GlobalBottomNavigationBarRegistration outside(homeBar);
    outside.attach(&alone, "/today");
    // Registered means here that the one attach has been used up, not that an entry exists: with
    // no scope above the page, nothing was even posted.
    EXPECT_TRUE(outside.isRegistered());
    EXPECT_TRUE(posted.empty());
}

TEST_F(HomeTest, TheSidebarPanesButtonsFollowTheHistoryAndTheHover) {
    kit::router::Router router(routesBuilder({}));
    QWidget window;
    std::vector<QString> calls;
    HomePageSidebar::Props props;
    props.router = &router;
    props.onToggleSidebar = [&] { calls.push_back("toggle"); };
    auto* pane = new HomePageSidebar(props, &window);
    pane->resize(260, 800);
    window.resize(800, 800);
    window.show();
    // A button counts as enabled when it has a handler. A disabled one holds an empty function,
    // and calling that would throw, so the test checks this before it presses.
    const auto enabled = [](zyn::ZynIconButton* button) { return static_cast<bool>(button->props().onPressed); };
    EXPECT_FALSE(enabled(pane->backButton())) << "the oldest entry";
    EXPECT_FALSE(enabled(pane->forwardButton()));
    // With a second entry in the history, going back becomes possible; pressing back then leaves
    // "/today" ahead, which is what enables the forward button.
    router.push("/today");
    EXPECT_TRUE(enabled(pane->backButton()));
    pane->backButton()->props().onPressed();
    EXPECT_EQ(router.location().toString(), "/inbox");
    EXPECT_TRUE(enabled(pane->forwardButton()));

    // Enabled and visible are separate states: the back button above was pressed through its
    // handler while it was hidden.
    EXPECT_FALSE(pane->backButton()->isVisible()) << "shown while the pane is hovered";
    QEnterEvent enter(QPointF(100, 100), QPointF(100, 100), QPointF(100, 100));
    QCoreApplication::sendEvent(pane, &enter);
    EXPECT_TRUE(pane->backButton()->isVisible());
    EXPECT_EQ(pane->quickCommandButton()->geometry().left(), 16);
    // 260 - 32 = 228, which leaves 16 px on both sides of the button.
    EXPECT_EQ(pane->quickCommandButton()->geometry().width(), 260 - 32);
}

}  // namespace
}  // namespace quillane
