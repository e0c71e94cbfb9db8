/*
 * Checks how a quickCreateMode parameter in a route becomes a new list or the quick create dialog.
 * The handler takes the parameter out of the address at once and acts after a delay, so the tests
 * move a fake clock and compare the noted calls before and after the deadline.
 */
#include "ui/quillane/ui/quick_command/quick_create_route_handler.h"

#include "kit/async/fake_clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace quillane {
namespace {

// Fills in just the request and its path, parsed from the text.
kit::router::RouteData routeTo(const QString& location) {
    kit::router::RouteData data;
    data.request = kit::router::RouteLocation::parse(location);
    data.path = data.request.path;
    return data;
}

struct QuickCreateRouteFixture : ::testing::Test {
    kit::FakeClock clock;
    // Built from the clock, so it has to be declared after it; members go in reverse order, which
    // ends the scope first.
    kit::ClockScope scope{clock, clock};
    QStringList calls;
    int lists = 0;

    // The handler gets the fake clock as well, so its delays pass only when a test calls elapse.
    std::unique_ptr<QuickCreateRouteHandler> make(bool supported) {
        QuickCreateRouteHandler::Services s;
        s.quickCommandSupported = supported;
        s.replaceRoute = [this](kit::router::RouteLocation location) { calls << "replace " + location.toString(); };
        s.createNewDocument = [this]() -> QCoro::Task<QString> {
            ++lists;
            co_return QStringLiteral("L%1").arg(lists);
        };
        s.pushRoute = [this](QString path) { calls << "push " + path; };
        s.showDialog = [this] { calls << "dialog"; };
        return std::make_unique<QuickCreateRouteHandler>(std::move(s), &clock);
    }
};

// The second request comes at 10 ms and starts the wait anew: nothing has happened at 29 ms, and
// at 30 ms one list is made for both. Each address is still cleaned separately, and the other
// parameters keep their order.
TEST_F(QuickCreateRouteFixture, ModeListCreatesOneListForABurstAndOpensIt) {
    auto handler = make(true);
    handler->verifyAndOpenQuickCreate(routeTo("/inbox?a=1&quickCreateMode=list&b=2"));
    clock.elapse(10ms);
    handler->verifyAndOpenQuickCreate(routeTo("/inbox?quickCreateMode=list"));
    clock.elapse(19ms);
    EXPECT_EQ(lists, 0) << "still within 20 ms of the last request";
    clock.elapse(1ms);
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(calls, (QStringList{"replace /inbox?a=1&b=2", "replace /inbox", "push lists/L1"}));
}

TEST_F(QuickCreateRouteFixture, AnyOtherModeOpensTheDialogAfter300Milliseconds) {
    auto handler = make(true);
    handler->verifyAndOpenQuickCreate(routeTo("/?quickCreateMode=task"));
    clock.elapse(299ms);
    EXPECT_EQ(calls, QStringList{"replace /"});
    clock.elapse(1ms);
    EXPECT_EQ(calls, (QStringList{"replace /", "dialog"}));
    EXPECT_EQ(lists, 0);
}

// Two different reasons to do nothing: the first handler has no quick command, the second gets a
// parameter of another name.
TEST_F(QuickCreateRouteFixture, RoutesWithoutTheModeAndEnginesWithoutAQuickCommandAreLeftAlone) {
    auto noOp = make(false);
    noOp->verifyAndOpenQuickCreate(routeTo("/inbox?quickCreateMode=list"));
    auto handler = make(true);
    handler->verifyAndOpenQuickCreate(routeTo("/inbox?mode=list"));
    clock.elapse(1s);
    EXPECT_TRUE(calls.isEmpty()) << "the parameter stays in the address of a no-op engine";
    EXPECT_EQ(lists, 0);
}

// Disposal drops only the delayed part. Both addresses were already replaced when the requests
// came in, so those two calls remain.
TEST_F(QuickCreateRouteFixture, NothingPendingRunsOnceTheViewIsGone) {
    auto handler = make(true);
    handler->verifyAndOpenQuickCreate(routeTo("/?quickCreateMode=list"));
    handler->dispose();
    auto other = make(true);
    other->verifyAndOpenQuickCreate(routeTo("/?quickCreateMode=task"));
    other->dispose();
    clock.elapse(1s);
    EXPECT_EQ(lists, 0);
    EXPECT_EQ(calls, (QStringList{"replace /", "replace /"}));
}

}  // namespace
}  // namespace quillane
