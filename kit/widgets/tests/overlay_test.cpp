#include "kit/async/fake_clock.h"
#include "kit/widgets/animation_driver.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/window_context.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace kit {
namespace {

QCoro::Task<> awaitPush(OverlayHost& host, QWidget* content, std::optional<QString>& out, bool& done,
                        OverlayHost::RouteOptions options = {}) {
    out = co_await host.push<QString>(content, options);
    done = true;
}

// A shown, active 300 x 200 window with a button "below" in its top-left corner, and its overlay.
class OverlayHostWindowTest : public ::testing::Test {
protected:
    OverlayHostWindowTest() : below(shownWithButton(window)), host(WindowContext::of(&window).overlay()) {}

    QWidget window;
    QPushButton* below;
    OverlayHost& host;

private:
    static QPushButton* shownWithButton(QWidget& window) {
        window.resize(300, 200);
        auto* button = new QPushButton("below", &window);
        button->setGeometry(10, 10, 80, 30);
        window.show();
        QApplication::setActiveWindow(&window);
        return button;
    }
};

TEST_F(OverlayHostWindowTest, PushWaitsForThePopAndRestoresFocus) {
    below->setFocusPolicy(Qt::StrongFocus);
    below->setFocus();
    EXPECT_FALSE(host.isVisible());

    auto* route = new QWidget;
    route->setGeometry(100, 50, 120, 80);
    auto* first = new QPushButton("first", route);
    auto* second = new QPushButton("second", route);
    first->setGeometry(0, 0, 50, 30);
    second->setGeometry(60, 0, 50, 30);
    for (auto* b : {first, second}) b->setFocusPolicy(Qt::StrongFocus);
    std::optional<QString> result;
    bool done = false;
    auto task = awaitPush(host, route, result, done);
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(host.routeCount(), 1);
    EXPECT_TRUE(first->hasFocus());
    // Tab wraps inside the route.
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    EXPECT_TRUE(first->hasFocus());
    // Without a barrier only the route reacts to the pointer: a click elsewhere reaches below.
    EXPECT_EQ(window.childAt(20, 20), below);
    EXPECT_EQ(window.childAt(110, 60), first);
    host.pop(QString("picked"));
    EXPECT_TRUE(done);
    EXPECT_EQ(result, QString("picked"));
    EXPECT_TRUE(below->hasFocus());
    EXPECT_FALSE(host.isVisible());
}

// The widget the keyboard came from is made again while routes are open over it (a view built
// anew in another appearance): Escape on the top route, then on the one below it that it was
// opened from, gives the keyboard back to the new widget. Without the hand-over it goes nowhere.
TEST_F(OverlayHostWindowTest, TheKeyboardGoesBackToTheWidgetMadeInThePlaceOfTheOneItCameFrom) {
    for (const bool handedOver : {true, false}) {
        SCOPED_TRACE(handedOver ? "handed over" : "not handed over");
        auto* holder = new QWidget(&window);
        holder->setGeometry(10, 50, 80, 30);
        // Out of the Tab chain, so that only the way back can give it the keyboard.
        QPointer<QPushButton> lines = new QPushButton("lines", holder);
        lines->setFocusPolicy(Qt::ClickFocus);
        holder->show();
        lines->setFocus();
        const auto route = [] {
            auto* content = new QWidget;
            content->setGeometry(100, 50, 120, 80);
            (new QPushButton("inside", content))->setFocusPolicy(Qt::StrongFocus);
            return content;
        };
        host.pushRoute(route(), {}, [](std::any) {});
        host.pushRoute(route(), {}, [](std::any) {});
        ASSERT_EQ(host.routeCount(), 2);
        if (handedOver) host.handFocusBackToReplacement(holder, [&lines]() -> QWidget* { return lines; });
        delete lines.data();
        lines = new QPushButton("lines again", holder);
        lines->setFocusPolicy(Qt::ClickFocus);
        lines->show();
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        ASSERT_EQ(host.routeCount(), 1);
        EXPECT_FALSE(lines->hasFocus()) << "the route below takes the keyboard back first";
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        ASSERT_EQ(host.routeCount(), 0);
        EXPECT_EQ(lines->hasFocus(), handedOver);
        delete holder;
    }
}

TEST(OverlayHostTest, AClosingRouteKeepsItsContentUntilItsTransitionFinishes) {
    auto window = std::make_unique<QWidget>();
    window->resize(300, 200);
    auto* below = new QPushButton("below", window.get());
    below->setGeometry(10, 10, 280, 180);
    below->setFocusPolicy(Qt::StrongFocus);
    window->show();
    QApplication::setActiveWindow(window.get());
    below->setFocus();
    OverlayHost& host = WindowContext::of(window.get()).overlay();
    std::vector<std::function<void()>> finishers;
    OverlayHost::RouteOptions options;
    options.barrier = true;
    options.closeTransition = [&](std::function<void()> finished) { finishers.push_back(std::move(finished)); };
    for (int round = 0; round < 2; ++round) {
        auto* route = new QWidget;
        route->setGeometry(100, 50, 120, 80);
        auto* inside = new QPushButton("inside", route);
        inside->setGeometry(0, 0, 50, 30);
        inside->setFocusPolicy(Qt::StrongFocus);
        QPointer<QWidget> content(route);
        std::optional<QString> result;
        bool done = false;
        auto task = awaitPush(host, route, result, done, options);
        EXPECT_TRUE(inside->hasFocus());
        host.pop(QString("picked"));
        // Closed at once: the result, the focus, the pointer all go back below...
        EXPECT_TRUE(done);
        EXPECT_EQ(result, QString("picked"));
        EXPECT_TRUE(below->hasFocus());
        EXPECT_EQ(host.routeCount(), 0);
        EXPECT_EQ(window->childAt(110, 60), below);
        // ...while the content stays shown until the transition says it is done.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(content);
        EXPECT_TRUE(content->isVisible());
        EXPECT_EQ(host.closingCount(), 1);
        ASSERT_EQ(finishers.size(), std::size_t(round + 1));
        if (round == 0) {
            finishers.back()();
            finishers.back()();  // a second call changes nothing
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(content);
            EXPECT_EQ(host.closingCount(), 0);
            EXPECT_FALSE(host.isVisible());
        }
    }
    // The host goes with a content still closing: it goes too, and a late finish is harmless.
    window.reset();
    finishers.back()();
}

TEST_F(OverlayHostWindowTest, EscapeAndTheBarrierPopWithoutResult) {
    auto* modal = new QWidget;
    modal->setGeometry(100, 50, 120, 80);
    std::optional<QString> result = QString("unset");
    bool done = false;
    auto task = awaitPush(host, modal, result, done, {true, true});
    // The barrier covers everything below.
    EXPECT_EQ(window.childAt(20, 20), &host);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(done);
    EXPECT_EQ(result, std::nullopt);

    auto* popover = new QWidget;
    popover->setGeometry(100, 50, 120, 80);
    done = false;
    result = QString("unset");
    auto task2 = awaitPush(host, popover, result, done);
    ASSERT_TRUE(popover->hasFocus());
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(done);
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(host.routeCount(), 0);
}

// Overlay content with an animation of its own; on its way out it notes whether its window's
// context (and so the animation manager its driver belongs to) is still there.
class AnimatedContent final : public QWidget {
public:
    AnimatedContent(std::string name, WindowContext* expected, std::vector<std::string>& log)
        : name_(std::move(name)), expected_(expected), log_(log), driver_(this, {100}) {
        setGeometry(100, 50, 120, 80);
    }
    ~AnimatedContent() override { log_.push_back(name_ + (WindowContext::find(this) == expected_ ? " with its context" : " after it")); }
    AnimationDriver& driver() { return driver_; }

private:
    std::string name_;
    WindowContext* expected_;
    std::vector<std::string>& log_;
    AnimationDriver driver_;
};

TEST(OverlayHostTest, AWindowDeletedWithRoutesOpenEndsTheirWidgetsBeforeItsContext) {
    using namespace std::chrono_literals;
    FakeClock clock;
    ClockScope scope{clock, clock};
    std::vector<std::string> log;
    auto* window = new QWidget;
    window->resize(300, 200);
    window->show();
    // The context comes first, the overlay and its widgets later: Qt deletes a root's children
    // in the order they came.
    WindowContext* context = &WindowContext::of(window);
    OverlayHost& host = context->overlay();

    auto* popover = new AnimatedContent("popover", context, log);
    std::optional<QString> popoverResult = QString("unset");
    bool popoverDone = false;
    auto popoverTask = awaitPush(host, popover, popoverResult, popoverDone);
    popover->driver().forward();
    clock.advance(200ms);  // ran to its end: stopped, still of the window's manager
    ASSERT_EQ(popover->driver().status(), AnimationStatus::completed);

    auto* modal = new AnimatedContent("modal", context, log);
    std::optional<QString> modalResult;
    bool modalDone = false;
    auto modalTask = awaitPush(host, modal, modalResult, modalDone, {true, true});
    modal->driver().forward();
    clock.advance(16ms);
    host.pop(QString("closed"));  // its content's deletion is deferred, still pending
    ASSERT_TRUE(modalDone);

    auto* entry = new AnimatedContent("entry", context, log);
    host.insertEntry(entry);
    entry->driver().repeat(500);  // still running
    clock.advance(16ms);

    delete window;
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"entry with its context", "modal with its context", "popover with its context"}));
    EXPECT_TRUE(popoverDone);
    EXPECT_EQ(popoverResult, std::nullopt);
}

// A press on a barrier that passes it closes the route and reaches what lies below with its
// whole click: a button there that opens another route opens it at the first press.
TEST_F(OverlayHostWindowTest, ABarrierThatPassesThePressClosesAndTheClickReachesTheButtonBelow) {
    int clicks = 0;
    auto* opened = new QWidget;
    opened->setGeometry(150, 100, 60, 40);
    QObject::connect(below, &QPushButton::clicked, [&] {
        ++clicks;
        host.pushRoute(opened, {true, true}, [](std::any) {});
    });

    auto* search = new QWidget;
    search->setGeometry(100, 50, 120, 40);
    OverlayHost::RouteOptions passing{true, true};
    passing.barrierPassesPress = true;
    std::optional<QString> result = QString("unset");
    bool done = false;
    auto task = awaitPush(host, search, result, done, passing);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(done) << "the press closed the route";
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(clicks, 1) << "and clicked the button below";
    ASSERT_EQ(host.routeCount(), 1);
    EXPECT_EQ(host.topRoute(), opened);

    // A plain barrier keeps the press: the button below is not clicked.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(host.routeCount(), 0);
    EXPECT_EQ(clicks, 1);
}

// A route of a page closes once another page covers it (closeRoutesOf), once the page is hidden,
// and once it is deleted; the keyboard does not go back onto the page it leaves.
TEST(OverlayHostTest, ARouteOfAPageClosesWhenThePageIsCoveredHiddenOrDeleted) {
    QWidget window;
    window.resize(300, 200);
    auto* other = new QPushButton("other", &window);
    other->setGeometry(200, 10, 80, 30);
    window.show();
    QApplication::setActiveWindow(&window);
    OverlayHost& host = WindowContext::of(&window).overlay();
    const auto pageWithButton = [&] {
        auto* page = new QWidget(&window);
        page->setGeometry(0, 0, 150, 200);
        markNavigationPage(page);
        auto* button = new QPushButton("opener", page);
        button->setGeometry(10, 10, 80, 30);
        page->show();
        button->setFocus();
        return std::pair<QWidget*, QPushButton*>(page, button);
    };
    for (const std::string way : {"covered", "hidden", "deleted"}) {
        SCOPED_TRACE(way);
        auto [page, button] = pageWithButton();
        EXPECT_EQ(navigationPageOf(button), page);
        EXPECT_EQ(navigationPageOf(other), nullptr);
        auto* popover = new QWidget;
        popover->setGeometry(100, 50, 120, 40);
        OverlayHost::RouteOptions options{true, true};
        options.page = navigationPageOf(button);
        std::optional<QString> result = QString("unset");
        bool done = false;
        auto task = awaitPush(host, popover, result, done, options);
        // A route above it, opened from inside it, goes with it.
        auto* nested = new QWidget;
        host.pushRoute(nested, {true, true}, [](std::any) {});
        ASSERT_EQ(host.routeCount(), 2);
        QApplication::processEvents();
        EXPECT_EQ(host.routeCount(), 2) << "nothing closes before the page goes";
        if (way == "covered") host.closeRoutesOf(page);
        else if (way == "hidden") page->hide();
        else delete page;
        EXPECT_EQ(host.routeCount(), 2) << "closed on the next turn of the loop";
        QApplication::processEvents();
        EXPECT_TRUE(done);
        EXPECT_EQ(host.routeCount(), 0);
        if (way != "deleted") {
            EXPECT_FALSE(button->hasFocus()) << "the keyboard stays off the page it left";
            delete page;
        }
    }
}

}  // namespace
}  // namespace kit
