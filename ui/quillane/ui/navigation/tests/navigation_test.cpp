/*
 * Checks the navigation helpers against a real router with a small route table, and reads the
 * results from the router's location, its history or what the listeners recorded. The path and id
 * tests need no router, and the back button test drives its handler directly. Observers are
 * registered with the router before the first push, because the expected records include that
 * push.
 */
#include "ui/quillane/ui/navigation/back_button_handler.h"
#include "ui/quillane/ui/navigation/home_page_route_observer.h"
#include "ui/quillane/ui/navigation/navigation_operations.h"
#include "ui/quillane/ui/navigation/navigator_observers.h"
#include "ui/quillane/ui/navigation/paths.h"
#include "ui/zyn_logger/logger.h"
#include "ui/zyn_logger/logger_registry.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using kit::router::NestedMap;
using kit::router::Page;
using kit::router::RouteData;
using kit::router::RouteLocation;
using kit::router::RouteMap;
using kit::router::Router;

// The shape of the window's table: a root stack page over relative pages.
RouteMap navigationTable() {
    auto relative = std::make_shared<RouteMap>();
    for (const char* pattern : {"inbox", "lists/:listId", "tasks/:taskId", "today"})
        relative->add(pattern, [kind = QString(pattern)](const RouteData&) { return Page{kind, {}, {}, {}}; });
    RouteMap root;
    root.add("/", [](const RouteData&) { return Page{"root", {}, {}, QString("inbox")}; })
        .add("/*", [relative](const RouteData&) { return NestedMap{relative}; });
    return root;
}

// The builders give relative paths except topLevelList, whose leading slash makes it absolute. The
// root route test has to accept both spellings, "updates" and "/updates".
TEST(Paths, BuildersAndPathTests) {
    EXPECT_EQ(Paths::list("L"), "lists/L");
    EXPECT_EQ(Paths::task("T"), "tasks/T");
    EXPECT_EQ(Paths::transcript("M"), "transcripts/M");
    EXPECT_EQ(Paths::team("X"), "team/X");
    EXPECT_EQ(Paths::topLevelList("L"), "/lists/L");
    EXPECT_EQ(Routing::normalizePath("/sidebar/lists/L"), "/lists/L");
    EXPECT_EQ(Routing::normalizePath("/inbox"), "/inbox");
    for (const char* yes : {"updates", "/updates", "/sidebar", "sidebar/x"}) EXPECT_TRUE(pathStartsWithBottomNavigationBarRootRoute(yes)) << yes;
    EXPECT_FALSE(pathStartsWithBottomNavigationBarRootRoute("/inbox"));
}

TEST(Paths, OnlyIdsOfAnIdsFormAreWellFormed) {
    for (const QString& id : {QStringLiteral("123e4567-e89b-12d3-a456-426614174000"), QStringLiteral("L"), QStringLiteral("01HX_ab-9"),
                              QString(64, QLatin1Char('a'))})
        EXPECT_TRUE(isWellFormedId(id)) << id.toStdString();
    for (const QString& id : {QString(), QString(65, QLatin1Char('a')), QString(1 << 20, QLatin1Char('a')), QStringLiteral("a~"),
                              QStringLiteral("../x"), QStringLiteral("a b"), QStringLiteral("<script>"), QStringLiteral("a%00"),
                              QStringLiteral("\u00E9"), QString(1, QChar(0))})
        EXPECT_FALSE(isWellFormedId(id)) << id.left(80).toStdString();
}

// Removing list "L" has to move the router off any location that contains it and leave other
// locations alone. Each case starts a fresh router at `current`, so the history left by one case
// can't affect the next.
TEST(NavigationOperations, RemovingADocumentLeavesItsPages) {
    struct Case {
        const char* current;
        const char* expected;
    } cases[] = {
        {"/lists/L", "/inbox"},               // the open list: replaced by the inbox
        {"/lists/L/tasks/T", "/inbox"},       // a task above it too
        {"/inbox/lists/L", "/inbox"},         // above another page: popped back to it
        {"/inbox/lists/L/tasks/T", "/inbox"}, // with a task above it
        {"/lists/M", "/lists/M"},             // another list: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        Router router(navigationTable(), RouteLocation::parse(c.current));
        // Counted before the removal, to tell a replaced entry from an added one.
        const std::size_t entries = router.history().entries().size();
        maybeDeselectDocumentBeingRemoved("L", router);
        EXPECT_EQ(router.location().toString(), QString(c.expected));
        // This covers the two cases where the list is the first page. For "/inbox/lists/L" only
        // the final location is checked.
        if (QString(c.current).startsWith("/lists/L")) {
            EXPECT_EQ(router.history().entries().size(), entries) << "a replace adds no entry";
        }
    }
}

// One router is used throughout, so each step depends on the location that the step before it
// left.
TEST(NavigationOperations, TaskDetailsOpenAboveAPageAndClosingAPage) {
    Router router(navigationTable(), RouteLocation::parse("/lists/L/tasks/T"));
    EXPECT_TRUE(isTaskDetailOpened(router, "/lists/L", "T"));
    EXPECT_FALSE(isTaskDetailOpened(router, "/lists/L", "U"));
    // Another page of the same length is not the page the row sits on.
    EXPECT_FALSE(isTaskDetailOpened(router, "/lists/M", "T"));
    // The list itself is now on top with no task above it, so the same question gets the opposite
    // answer.
    router.push("/lists/L");
    EXPECT_FALSE(isTaskDetailOpened(router, "/lists/L", "T"));

    router.push("/lists/L/tasks/T");
    // The route on top is named by its full path, and popping it returns to the "/lists/L" pushed
    // earlier.
    popCurrentRoute(router, "/lists/L/tasks/T");
    EXPECT_EQ(router.location().toString(), "/lists/L");

    // With a list as the parent (true), the path starts again from that list and the "/inbox" page
    // is dropped.
    openTaskParent(router, "/inbox", "T", TaskParent{true, "L"});
    EXPECT_EQ(router.location().toString(), "/lists/L/tasks/T");
    // With a task as the parent (false), the parent and then the subtask are added to the given
    // page's path. P therefore appears twice: once as the page itself and once as the parent
    // opened above it.
    openTaskParent(router, "/lists/L/tasks/P", "S", TaskParent{false, "P"});
    EXPECT_EQ(router.location().toString(), "/lists/L/tasks/P/tasks/P/tasks/S");
}

// A true result means the back press was consumed. Without an override and without backDisabled
// the handler returns false.
TEST(BackButtonHandler, DisabledSwallowsThenTheOverrideDecides) {
    BackButtonHandler handler;
    EXPECT_FALSE(handler.handlePopRoute());
    int closed = 0;
    handler.backOverride = [&] {
        // Counted before the override is cleared, because that assignment can destroy this lambda
        // together with its captured references.
        ++closed;
        handler.backOverride = nullptr;  // the search closes and clears it
        return true;
    };
    handler.backDisabled = true;
    EXPECT_TRUE(handler.handlePopRoute());
    // While back is disabled the press is consumed but the override must not run.
    EXPECT_EQ(closed, 0);
    handler.backDisabled = false;
    EXPECT_TRUE(handler.handlePopRoute());
    EXPECT_EQ(closed, 1);
    // The override removed itself during the previous press, so this one is no longer consumed.
    EXPECT_FALSE(handler.handlePopRoute());
}

// Each listener prefixes its own number, so the recorded list shows both who was called and in
// which order. After the first is removed by the value addListener returned, "/inbox" reaches the
// second alone.
TEST(HomePageRouteObserver, ListenersHearChangesInOrderUntilRemoved) {
    Router router(navigationTable());
    HomePageRouteObserver observer;
    router.addObserver(&observer);
    std::vector<QString> heard;
    const auto first = observer.addListener([&](const RouteData& data) { heard.push_back("1 " + data.request.toString()); });
    observer.addListener([&](const RouteData& data) { heard.push_back("2 " + data.request.toString()); });
    router.push("/today");
    observer.removeListener(first);
    router.push("/inbox");
    EXPECT_EQ(heard, (std::vector<QString>{"1 /today", "2 /today", "2 /inbox"}));
}

// Sends a location with a token in its query through a router to the console observer. The path
// must still be in the message while the token's value must not.
TEST(NavigatorObservers, TheConsoleLineLeavesTokensOut) {
    zyn::LoggerRegistry registry;
    zyn::Logger& logger = registry.logger("quillane.navigation");
    std::vector<QString> lines;
    logger.onRecord([&](const zyn::LogRecord& record) { lines.push_back(record.message); });
    ConsoleErrorReportingNavigatorObserver observer(logger);
    Router router(navigationTable());
    router.addObserver(&observer);
    router.pushLocation("/lists/L?token=s3cr3t");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].startsWith("didChangeRoute\nrouteData: RouteData(path: /lists/L")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("\n"));
    EXPECT_FALSE(lines[0].contains("s3cr3t")) << lines[0].toStdString();
}

}  // namespace
}  // namespace quillane
