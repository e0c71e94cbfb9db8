/*
 * Drives a router through pushes, pops, history moves and table changes and checks where it ends
 * up. The tests start from the same table, where "/" leads on to "/inbox". Some also check the
 * history, since a pop adds an entry while going back only moves the index. Observers and
 * listeners record what they hear, so the lists show both the order and the silence after removal.
 */
#include "kit/router/router.h"

#include <gtest/gtest.h>

#include <memory>

namespace kit::router {
namespace {

RouteMap routerTable() {
    auto relative = std::make_shared<RouteMap>();
    // Each name serves as pattern and as page kind; the builder captures a QString of its own, so
    // it does not depend on the loop variable.
    for (const char* name : {"inbox", "today", "settings/profile"})
        relative->add(name, [kind = QString(name)](const RouteData&) { return Page{kind, {}, {}, {}}; });
    relative->add("lists/:listId", [](const RouteData&) { return Page{"list", {}, {}, {}}; });
    relative->add("tasks/:taskId", [](const RouteData&) { return Page{"task", {}, {}, {}}; });
    RouteMap root;
    root.add("/", [](const RouteData&) { return Page{"root", {}, {}, QString("inbox")}; })
        .add("/*", [relative](const RouteData&) { return NestedMap{relative}; });
    return root;
}

struct RouteRecorder final : RouteObserver {
    std::vector<QString> seen;
    void didChangeRoute(const RouteData& data, const Page& page) override { seen.push_back(data.request.toString() + " " + page.kind); }
};

TEST(Router, PushesJoinRelativePathsAndRecordHistory) {
    Router router(routerTable());
    EXPECT_EQ(router.location().toString(), "/inbox");
    EXPECT_FALSE(router.history().canGoBack());
    EXPECT_FALSE(router.history().canGoForward());

    router.push("/lists/L");
    router.push("inbox");  // relative to the current path
    EXPECT_EQ(router.location().toString(), "/lists/L/inbox");
    // Without the base it would join the current path and give "/lists/L/inbox/tasks/T".
    router.push("tasks/T", {}, QString("/lists/L"));  // relative to a page's path
    EXPECT_EQ(router.location().toString(), "/lists/L/tasks/T");
    EXPECT_TRUE(router.history().canGoBack());

    // There are four entries by now, from "/inbox" to "/lists/L/tasks/T", with the index at 3;
    // back() takes it to 2.
    EXPECT_TRUE(router.back());
    EXPECT_EQ(router.location().toString(), "/lists/L/inbox");
    EXPECT_TRUE(router.history().canGoForward());
    EXPECT_TRUE(router.forward());
    EXPECT_FALSE(router.history().canGoForward());

    // A push after going back drops the entries ahead.
    router.back();
    router.back();
    // Index 1 is "/lists/L", so the two entries after it go and "/today" becomes the third.
    router.push("/today");
    EXPECT_FALSE(router.history().canGoForward());
    EXPECT_EQ(router.history().entries().size(), 3u);

    // A replace changes the current entry only.
    router.replace("/inbox", {{"x", "1"}});
    EXPECT_EQ(router.history().entries().size(), 3u);
    EXPECT_EQ(router.history().entries().back().toString(), "/inbox?x=1");
}

TEST(Router, AClearedHistoryKeepsOnlyTheCurrentEntry) {
    Router router(routerTable());
    router.push("/lists/L");
    router.push("/today");
    router.push("/settings/profile");
    // Moves to "/today", so entries lie both before and after the current one when the history is
    // cleared.
    ASSERT_TRUE(router.back());
    router.clearHistory();
    EXPECT_EQ(router.location().toString(), "/today");
    ASSERT_EQ(router.history().entries().size(), 1u);
    EXPECT_EQ(router.history().entries()[0].toString(), "/today");
    EXPECT_FALSE(router.history().canGoBack());
    EXPECT_FALSE(router.history().canGoForward());
    EXPECT_FALSE(router.back());
    EXPECT_EQ(router.location().toString(), "/today");
    // A replace then leaves no way back to where the history was cleared.
    router.replace("/");
    EXPECT_EQ(router.location().toString(), "/inbox");
    EXPECT_EQ(router.history().entries().size(), 1u);
    EXPECT_FALSE(router.back());
}

TEST(Router, PopsAndBackRequestsGoThroughTheHookFirst) {
    Router router(routerTable(), RouteLocation::parse("/lists/L/tasks/T"));
    int hookCalls = 0;
    bool swallow = true;
    router.setPopRouteHook([&] {
        ++hookCalls;
        return swallow;
    });
    // The hook answers true, which ends the request before pop() is tried.
    EXPECT_TRUE(router.handlePopRoute());
    EXPECT_EQ(router.location().toString(), "/lists/L/tasks/T");
    swallow = false;
    // With three pages the pop pushes "/lists/L" as a second history entry, and the next request
    // needs that entry to have something to go back from.
    EXPECT_TRUE(router.handlePopRoute());
    EXPECT_EQ(router.location().toString(), "/lists/L");
    EXPECT_EQ(hookCalls, 2);
    // With one page above the root, a back request goes back in the history.
    EXPECT_TRUE(router.handlePopRoute());
    EXPECT_EQ(router.location().toString(), "/lists/L/tasks/T");

    // Page 0 is the root and page 1 is "/lists/L"; the task at 2 is on top.
    router.popUntilIndex(1);
    EXPECT_EQ(router.location().toString(), "/lists/L");
}

TEST(Router, ObserversAndListenersHearEachChangeInOrder) {
    Router router(routerTable());
    RouteRecorder recorder;
    std::vector<QString> order;
    router.addObserver(&recorder);
    const auto id = router.addListener([&] { order.push_back(router.location().toString()); });
    router.pushLocation("/lists/L?token=t");
    // A push without a query carries nothing over, so "token" is gone from here on.
    router.push("/settings/profile");
    router.removeObserver(&recorder);
    router.removeListener(id);
    router.push("/today");
    EXPECT_EQ(recorder.seen, (std::vector<QString>{"/lists/L?token=t list", "/settings/profile settings/profile"}));
    EXPECT_EQ(order, (std::vector<QString>{"/lists/L?token=t", "/settings/profile"}));
}

// A listening held as a subscription hears each change until it is cancelled; one that outlives
// its router (a page's model let go after the window) is cancelled without reaching it.
TEST(Router, AListeningSubscriptionHearsChangesUntilCancelledAlsoAfterTheRouterWent) {
    auto router = std::make_unique<Router>(routerTable());
    std::vector<QString> heard;
    Subscription held = router->listen([&] { heard.push_back(router->location().toString()); });
    Subscription outliving = router->listen([&] { heard.push_back("outliving"); });
    router->push("/today");
    held.cancel();
    router->push("/settings/profile");
    // "/today" reaches both in the order they were added; the second push reaches only the one not
    // cancelled.
    EXPECT_EQ(heard, (std::vector<QString>{"/today", "outliving", "outliving"}));
    EXPECT_TRUE(outliving.isActive());
    router.reset();
    outliving.cancel();
    EXPECT_FALSE(outliving.isActive());
}

TEST(Router, ANewTableKeepsTheLocationAndHistory) {
    Router router(routerTable(), RouteLocation::parse("/lists/L"));
    router.push("/today");
    int changes = 0;
    router.addListener([&] { ++changes; });
    // Equal tables give an equal resolution, and setRoutes() then returns before telling anyone.
    router.setRoutes(routerTable());
    EXPECT_EQ(changes, 0);  // the same pages
    RouteMap other;
    other.add("/", [](const RouteData&) { return Page{"splash", {}, {}, {}}; });
    // This table has no pattern for "/today", so the router falls back to "/" and shows the splash
    // page, but the history entry still says "/today".
    router.setRoutes(other);
    EXPECT_EQ(changes, 1);
    // Resolved from the kept entry, not from the "/" shown meanwhile.
    router.setRoutes(routerTable());
    EXPECT_EQ(router.location().toString(), "/today");
    EXPECT_EQ(router.history().index(), 1);
}

}  // namespace
}  // namespace kit::router
