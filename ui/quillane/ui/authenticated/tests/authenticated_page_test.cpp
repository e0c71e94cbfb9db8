/*
 * Puts an AuthenticatedPageContainer into a window, pushes states through a subject and checks
 * which layers the page then holds: home page, overlay, background, and those on their way out.
 * services() builds a view model whose other collaborators answer with nothing or false, so the
 * pushed states move the page. Switches run on a fake clock that the tests step in 16 ms frames.
 * Widgets that left go by deferred deletion, so a test also has to deliver those events before it
 * may expect them gone. The last test builds a maintenance page by itself and checks its scaffold.
 */
#include "ui/quillane/ui/authenticated/authenticated_page.h"

#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "kit/router/router.h"
#include "ui/quillane/ui/app/routes/routes.h"
#include "ui/quillane/ui/authenticated/authenticated_view_model.h"
#include "ui/quillane/ui/authenticated/state_pages.h"
#include "ui/quillane/ui/home/home_page.h"
#include "ui/quillane/ui/home/home_page_view_model.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// The lambdas of services() hold this by reference, so it must outlive the container. The tests
// declare it before the window, whose destruction takes the container along if an assertion ends a
// test early.
struct PageFakes {
    kit::PublishSubject<AuthenticatedState> states;
    std::vector<QString> breadcrumbs;
    // Counts the home page view models made, which tells a kept home page (count unchanged) from
    // one built anew (count one higher).
    int homeModels = 0;
};

ShellServices services(PageFakes& fakes, kit::router::Router& router) {
    ShellServices s;
    s.router = &router;
    s.makeAuthenticatedViewModel = [&fakes] {
        AuthenticatedViewModel::Collaborators c;
        // The first read decides nothing: ok and the states after it come only from what a test
        // adds to `states`.
        c.getState = []() -> QCoro::Task<AuthenticatedState> { co_return AuthenticatedState::undecided; };
        c.watchState = [&fakes] { return fakes.states.stream(); };
        c.getAccountEmail = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        c.isQuillaneEmployee = [](const std::optional<QString>&) { return false; };
        c.getAppLaunchLink = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        c.watchAppLinks = [] { return kit::Stream<QString>::never(); };
        c.getInitialPath = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        return std::make_shared<AuthenticatedViewModel>(std::move(c));
    };
    s.makeHomePageViewModel = [&fakes] {
        ++fakes.homeModels;
        HomePageViewModel::Collaborators c;
        for (auto* watch : {&c.watchPendingAppUpdate, &c.watchConnectionState, &c.watchHasUnreadUpdates, &c.watchShowCoverImage,
                            &c.watchAutoHideSidebar, &c.watchForceHideSidebar})
            *watch = [] { return kit::Stream<bool>::never(); };
        c.appUpdateInstalled = []() -> QCoro::Task<bool> { co_return false; };
        return std::make_shared<HomePageViewModel>(std::move(c));
    };
    s.breadcrumb = [&fakes](const QString& message) { fakes.breadcrumbs.push_back(message); };
    return s;
}

class AuthenticatedPageTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
};

TEST_F(AuthenticatedPageTest, EachStateShowsItsLayersAndMaintenanceKeepsTheHomePage) {
    kit::router::Router router(routesBuilder({}));
    PageFakes fakes;
    QWidget window;
    zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light));
    window.resize(1280, 720);
    auto* container = new AuthenticatedPageContainer(true, services(fakes, router), &window);
    container->resize(1280, 720);
    window.show();
    AuthenticatedPage* page = container->page();
    EXPECT_EQ(fakes.breadcrumbs, (std::vector<QString>{"Initializing AuthenticatedPageContainer"}));
    // A fresh sign-in: the loading page at once.
    EXPECT_TRUE(dynamic_cast<LoadingPage*>(page->overlay()));
    EXPECT_FALSE(page->home());

    fakes.states.add(AuthenticatedState::ok);
    ASSERT_TRUE(page->home());
    EXPECT_FALSE(page->overlay());
    EXPECT_FALSE(page->background());
    QPointer<QWidget> home = page->home();
    EXPECT_TRUE(home->isVisible());
    // The loading page leaves along the vertical axis while the home page comes up from below.
    QPointer<QWidget> loading = page->leavingOverlay();
    ASSERT_TRUE(loading);
    // 10 frames of 16 ms are 160 ms, 20 % of the 800 ms switch, so both pages are caught in
    // motion.
    for (int i = 0; i < 10; ++i) clock.elapse(16ms);
    EXPECT_LT(loading->y(), 0) << "the outgoing page rises";
    EXPECT_GT(home->y(), 0) << "the incoming page comes from below";
    // With these 50 frames the total is 960 ms, past the end of the switch.
    for (int i = 0; i < 50; ++i) clock.elapse(16ms);
    // No event loop runs here, so widgets given to deleteLater stay until their DeferredDelete
    // events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(loading) << "gone once the 800 ms switch ended";
    EXPECT_EQ(home->geometry(), QRect(0, 0, 1280, 720));

    // Maintenance hides the home page and puts an overlay with a background in its place, so the
    // return to ok shows the same widget and makes no second view model.
    fakes.states.add(AuthenticatedState::maintenanceMode);
    EXPECT_EQ(page->home(), home.data()) << "maintenance keeps the home page";
    EXPECT_FALSE(home->isVisible()) << "off stage";
    ASSERT_TRUE(page->overlay());
    EXPECT_EQ(page->overlay()->objectName(), "maintenanceModePage");
    EXPECT_TRUE(page->background());
    fakes.states.add(AuthenticatedState::ok);
    EXPECT_EQ(page->home(), home.data());
    EXPECT_TRUE(home->isVisible());
    EXPECT_EQ(fakes.homeModels, 1);

    // home() is empty at once, while leavingHome() holds the old widget until the switch ends.
    fakes.states.add(AuthenticatedState::upgradeNeeded);
    EXPECT_FALSE(page->home());
    EXPECT_EQ(page->leavingHome(), home.data()) << "the home page plays its way out first";
    for (int i = 0; i < 60; ++i) clock.elapse(16ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(home) << "an update drops the home page";
    EXPECT_EQ(page->overlay()->objectName(), "upgradeNeededPage");
    fakes.states.add(AuthenticatedState::ok);
    EXPECT_TRUE(page->home());
    EXPECT_EQ(fakes.homeModels, 2) << "a fresh home page";
    // Deleted by hand, before the window would do it, so the last breadcrumb can be read while the
    // fakes still exist.
    delete container;
    EXPECT_EQ(fakes.breadcrumbs.back(), "Disposing AuthenticatedPageContainer");
}

// The state falls back to loading and comes back while the first home page is still on its way
// out: a list opened then is made once, by the home page that came in (the one leaving would
// open the list's body a second time, whose close later ended the first's presence).
TEST_F(AuthenticatedPageTest, APageOpenedWhileAHomePageLeavesIsMadeOnlyByTheOneThatCameIn) {
    kit::router::Router router(routesBuilder({}));
    PageFakes fakes;
    QWidget window;
    zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light));
    window.resize(1280, 720);
    ShellServices s = services(fakes, router);
    std::vector<QWidget*> homesOfListPages;
    // Records, for each list page made, the home page container it was made under, found by
    // climbing the parents; a null entry would mean that no home page is above it. Other routes
    // get a plain widget and leave no entry.
    s.makeRoutePage = [&homesOfListPages](const kit::router::Page& page, QWidget* parent) -> QWidget* {
        if (page.name.startsWith(QStringLiteral("/lists/"))) {
            QWidget* home = parent;
            while (home && !dynamic_cast<HomePageContainer*>(home)) home = home->parentWidget();
            homesOfListPages.push_back(home);
        }
        return new QWidget(parent);
    };
    auto* container = new AuthenticatedPageContainer(true, s, &window);
    container->resize(1280, 720);
    window.show();
    AuthenticatedPage* page = container->page();
    fakes.states.add(AuthenticatedState::ok);
    QPointer<HomePageContainer> first = page->home();
    ASSERT_TRUE(first);
    // No clock time passes between these states, so the first home page is still leaving when the
    // second comes in.
    fakes.states.add(AuthenticatedState::initialLoading);
    fakes.states.add(AuthenticatedState::ok);
    ASSERT_TRUE(page->home());
    ASSERT_NE(page->home(), first.data());
    ASSERT_EQ(page->leavingHome(), first.data()) << "the first still plays its way out";
    EXPECT_TRUE(first->isLeaving());
    router.push(QStringLiteral("/lists/L"));
    // Exactly one entry, the new home page: a list page made by the leaving one as well would add
    // a second.
    EXPECT_EQ(homesOfListPages, std::vector<QWidget*>{page->home()});
    for (int i = 0; i < 60; ++i) clock.elapse(16ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_EQ(homesOfListPages.size(), 1u);
    delete container;
}

// What the window shows where no layer covers the page (before the state is known, and while
// the loading page has faded out and the home page is still faint): the theme's background,
// never the window's default light grey, which flashed in a dark window after the survey.
TEST_F(AuthenticatedPageTest, BetweenItsLayersThePageShowsTheThemesBackground) {
    for (const zyn::Brightness brightness : {zyn::Brightness::dark, zyn::Brightness::light}) {
        const zyn::QuillaneThemeData theme = zyn::themeFor(zyn::InterfaceTheme::light, brightness);
        const QColor expected = theme.colorScheme().background;
        // Samples a point near the top left corner and one near the bottom edge. The differences
        // of the three colour channels are summed and may reach 24, so 8 off in each passes and 9
        // off in each (27) fails; this leaves room for a home page that is just starting to show.
        const auto showsBackground = [&](QWidget& window, const char* when) {
            const QImage picture = window.grab().toImage();
            for (const QPoint at : {QPoint(20, 20), QPoint(640, 700)}) {
                const QColor shown = picture.pixelColor(at);
                EXPECT_LE(std::abs(shown.red() - expected.red()) + std::abs(shown.green() - expected.green()) +
                              std::abs(shown.blue() - expected.blue()),
                          24)
                    << when << ": " << shown.name().toStdString() << " instead of " << expected.name().toStdString();
            }
        };
        // Without a login the page has no layer until a state arrives; after one it starts on the
        // loading page, which has to be switched away first.
        for (const bool performedLogin : {false, true}) {
            kit::router::Router router(routesBuilder({}));
            PageFakes fakes;
            QWidget window;
            zyn::QuillaneTheme::provide(&window, theme);
            window.resize(1280, 720);
            auto* container = new AuthenticatedPageContainer(performedLogin, services(fakes, router), &window);
            container->resize(1280, 720);
            window.show();
            AuthenticatedPage* page = container->page();
            if (!performedLogin) {
                ASSERT_FALSE(page->overlay());
                ASSERT_FALSE(page->home());
                showsBackground(window, "no state yet");
                continue;
            }
            ASSERT_TRUE(dynamic_cast<LoadingPage*>(page->overlay()));
            fakes.states.add(AuthenticatedState::ok);
            // 40 % into the 800 ms switch: the loading page is gone (it fades over the first
            // 30 %), the home page only starts to show.
            for (int i = 0; i < 20; ++i) clock.elapse(16ms);
            // Makes sure the picture is taken in mid-switch; after the switch it would show the
            // home page and prove nothing about the gap.
            ASSERT_TRUE(page->isSwitching());
            showsBackground(window, "during the switch");
        }
    }
}

TEST_F(AuthenticatedPageTest, TheScaffoldUsesTheNarrowStylesBelowNineHundred) {
    // The two widths on either side of the limit: 899 is narrow, 900 already is not.
    for (int width : {899, 900}) {
        // No theme is provided on this window, so the dark brightness found below comes from the
        // page itself.
        QWidget window;
        window.resize(width, 700);
        QWidget* page = makeMaintenanceModePage(&window);
        page->resize(width, 700);
        window.show();
        AuthenticatedPageScaffold* scaffold = nullptr;
        for (QWidget* widget : page->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<AuthenticatedPageScaffold*>(widget)) scaffold = found;
        ASSERT_TRUE(scaffold);
        EXPECT_EQ(scaffold->isNarrow(), width < 900);
        EXPECT_EQ(zyn::QuillaneTheme::of(scaffold).brightness(), zyn::Brightness::dark) << "the scaffold's components are the dark theme's";
    }
}

}  // namespace
}  // namespace quillane
