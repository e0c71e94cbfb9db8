/*
 * Runs resolve() and RouteLocation on small tables and compares the final location, the page chain
 * and the data the builders received. The main table has a root page, a nested table for the rest
 * of the path and several sorts of redirect, and a list of cases walks through it. Separate tests
 * cover builder data, unknown paths, endless redirects and the query text.
 */
#include "kit/router/resolution.h"

#include "kit/async/exception.h"

#include <gtest/gtest.h>

namespace kit::router {
namespace {

// Name and data stay empty here, yet the tests expect names such as "/inbox": resolve() fills them
// from the matched path.
Page kindPage(const QString& kind) { return Page{kind, {}, {}, {}}; }

// A table shaped like an application's: a root stack page with a default child, and the rest of
// every path read as a chain of relative patterns.
RouteMap resolutionTable() {
    auto relative = std::make_shared<RouteMap>();
    relative->add("inbox", [](const RouteData&) { return kindPage("inbox"); })
        .add("lists/:listId", [](const RouteData&) { return kindPage("list"); })
        .add("tasks/:taskId", [](const RouteData&) { return kindPage("task"); })
        .add("settings", [](const RouteData& data) { return Redirect{"settings/profile", data.request.query}; })
        .add("settings/profile", [](const RouteData&) { return kindPage("profile"); })
        .add("quick-create", [](const RouteData& data) -> RouteResult {
            // "/quick-create?mode=list" becomes "/?quickCreateMode=list", and the root's default
            // child then takes it to "/inbox?quickCreateMode=list".
            if (auto mode = data.queryValue("mode")) return Redirect{"/", {{"quickCreateMode", *mode}}};
            return Redirect{"/", {}};
        })
        .add("loop", [](const RouteData&) { return Redirect{"loop", {}}; })
        .add(":integrationId", [](const RouteData&) { return kindPage("integration"); });
    RouteMap root;
    root.add("/", [](const RouteData&) { return Page{"root", {}, {}, QString("inbox")}; })
        .add("/*", [relative](const RouteData&) { return NestedMap{relative}; })
        .onUnknown([](const RouteData&) { return Redirect{"/", {}}; });
    return root;
}

struct Case {
    const char* request;
    const char* location;
    std::vector<QString> kinds;  // after the root page
    // Runs parallel to `kinds` and must be as long, since the check loop uses one index for both.
    std::vector<QString> names;
};

TEST(Resolution, PathsResolveToTheirLocationAndPageChain) {
    // For "/settings/profile" the exact second segment beats ending at "settings", so the page
    // comes without the redirect; "/settings?x=1" reaches the same page through it and keeps its
    // query because the builder passes it on.
    const std::vector<Case> cases = {
        {"/", "/inbox", {"inbox"}, {"/inbox"}},
        {"/?quickCreateMode=task", "/inbox?quickCreateMode=task", {"inbox"}, {"/inbox"}},
        {"/settings?x=1", "/settings/profile?x=1", {"profile"}, {"/settings/profile"}},
        {"/settings/profile", "/settings/profile", {"profile"}, {"/settings/profile"}},
        {"/quick-create?mode=list", "/inbox?quickCreateMode=list", {"inbox"}, {"/inbox"}},
        {"/quick-create", "/inbox", {"inbox"}, {"/inbox"}},
        {"/lists/L/tasks/T", "/lists/L/tasks/T", {"list", "task"}, {"/lists/L", "/lists/L/tasks/T"}},
        {"/inbox/tasks/T", "/inbox/tasks/T", {"inbox", "task"}, {"/inbox", "/inbox/tasks/T"}},
        {"/lists/L/inbox", "/lists/L/inbox", {"list", "inbox"}, {"/lists/L", "/lists/L/inbox"}},
        {"/somewhere", "/somewhere", {"integration"}, {"/somewhere"}},
        // "lists" cannot continue without its id: the parameter pattern takes it instead.
        {"/lists", "/lists", {"integration"}, {"/lists"}},
        // A redirect that is not the last result adds no page.
        {"/settings/inbox", "/settings/inbox", {"inbox"}, {"/settings/inbox"}},
        {"/inbox/", "/inbox", {"inbox"}, {"/inbox"}},
        {"/a/b/c/d", "/a/b/c/d", {"integration", "integration", "integration", "integration"}, {"/a", "/a/b", "/a/b/c", "/a/b/c/d"}},
    };
    const RouteMap root = resolutionTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const Resolution resolution = resolve(root, RouteLocation::parse(c.request));
        EXPECT_EQ(resolution.location.toString(), QString(c.location));
        // The root page counts as one more; stopping here on a wrong size keeps the loop below
        // from reading past the pages.
        ASSERT_EQ(resolution.pages.size(), c.kinds.size() + 1);
        EXPECT_EQ(resolution.pages[0].kind, "root");
        EXPECT_EQ(resolution.pages[0].name, "/");
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            EXPECT_EQ(resolution.pages[i + 1].kind, c.kinds[i]);
            EXPECT_EQ(resolution.pages[i + 1].name, c.names[i]);
        }
    }
}

TEST(Resolution, BuildersSeeTheirParametersAndTheWholeRequest) {
    std::vector<RouteData> seen;
    auto relative = std::make_shared<RouteMap>();
    relative->add("lists/:listId", [&](const RouteData& data) {
        seen.push_back(data);
        return kindPage("list");
    });
    relative->add("tasks/:taskId", [&](const RouteData& data) {
        seen.push_back(data);
        return kindPage("task");
    });
    RouteMap root;
    root.add("/", [](const RouteData&) { return kindPage("root"); }).add("/*", [relative](const RouteData&) { return NestedMap{relative}; });
    resolve(root, RouteLocation::parse("/lists/L1/tasks/T1?token=abc&autofocus=title"));
    ASSERT_EQ(seen.size(), 2u);
    // `path` ends at the segments matched so far, while the query belongs to the whole request and
    // is there for both builders.
    EXPECT_EQ(seen[0].path, "/lists/L1");
    EXPECT_EQ(seen[0].pathParameter("listId"), "L1");
    EXPECT_EQ(seen[0].queryValue("token"), QString("abc"));
    EXPECT_EQ(seen[1].path, "/lists/L1/tasks/T1");
    EXPECT_EQ(seen[1].pathParameter("taskId"), "T1");
    EXPECT_EQ(seen[1].queryValue("autofocus"), QString("title"));
    EXPECT_FALSE(seen[1].queryValue("missing"));
}

TEST(Resolution, UnknownPathsGoToTheUnknownTargetAndLoopsAreRefused) {
    auto relative = std::make_shared<RouteMap>();
    relative->add("inbox", [](const RouteData&) { return kindPage("inbox"); });
    RouteMap root;
    root.add("/", [](const RouteData&) { return Page{"root", {}, {}, QString("inbox")}; })
        .add("/*", [relative](const RouteData&) { return NestedMap{relative}; });
    // No pattern takes "nowhere" and this table has no onUnknown(), so the default goes to "/" and
    // from there to the default child.
    EXPECT_EQ(resolve(root, RouteLocation::parse("/nowhere/at/all")).location.toString(), "/inbox");

    // "loop" redirects to itself, so only the redirect limit ends it.
    EXPECT_THROW(resolve(resolutionTable(), RouteLocation::parse("/loop")), StateError);
}

TEST(RouteLocation, ParsesAndWritesQueriesInOrder) {
    // Covers a missing leading "/", a doubled and a trailing one, and a key without "=", which is
    // stored with an empty value and written back as "flag=".
    const RouteLocation location = RouteLocation::parse("lists//L/?b=2&a=x%20y&flag");
    EXPECT_EQ(location.path, "/lists/L");
    ASSERT_EQ(location.query.size(), 3u);
    EXPECT_EQ(location.query[1].second, "x y");
    EXPECT_EQ(location.query[2].first, "flag");
    EXPECT_EQ(location.toString(), "/lists/L?b=2&a=x%20y&flag=");
}

}  // namespace
}  // namespace kit::router
