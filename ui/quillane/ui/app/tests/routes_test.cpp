/*
 * Resolves request paths against the table from routesBuilder and checks the location after
 * redirects, the chain of page kinds above the root page and the ids reported as no UUID. The
 * reports of the first test pile up over its whole list of cases, so a new case can change the
 * expected reports as well. The other tests read the data and name of the topmost page, and ask
 * which words count as a route's name.
 */
#include "ui/quillane/ui/app/routes/routes.h"

#include "kit/router/resolution.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using kit::router::resolve;
using kit::router::RouteLocation;

struct RouteCase {
    const char* request;
    // Where the request ends after redirects, query included: /quick-create?mode=list becomes
    // /inbox?quickCreateMode=list.
    const char* location;
    std::vector<QString> kinds;  // above the root page
};

TEST(RouteTable, PathsOpenTheirPages) {
    std::vector<QString> reports;
    RouteTableHooks hooks;
    // Captures reports by reference, so that vector must outlive the last resolve on this table.
    hooks.reportInvalidDocumentId = [&](const QString& message) { reports.push_back(message); };
    const kit::router::RouteMap table = routesBuilder(hooks);
    const std::vector<RouteCase> cases = {
        {"/", "/inbox", {"inbox"}},
        {"/?quickCreateMode=task", "/inbox?quickCreateMode=task", {"inbox"}},
        {"/settings?x=1", "/settings/profile?x=1", {"settings/profile"}},
        {"/settings/profile", "/settings/profile", {"settings/profile"}},
        {"/settings/integrations/I", "/settings/integrations/I", {"settings/integrations", "integration"}},
        {"/quick-create?mode=list", "/inbox?quickCreateMode=list", {"inbox"}},
        {"/quick-create", "/inbox", {"inbox"}},
        {"/somewhere", "/somewhere", {"integration"}},
        {"/inbox/tasks/T", "/inbox/tasks/T", {"inbox", "task"}},
        {"/lists/L/inbox", "/lists/L/inbox", {"list", "inbox"}},
        {"/team/X?accepted=&members=", "/team/X?accepted=&members=", {"team"}},
        {"/sidebar/lists/x", "/sidebar/lists/x", {"sidebar", "list"}},
        {"/a/b/c", "/a/b/c", {"integration", "integration", "integration"}},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.request);
        const auto resolution = resolve(table, RouteLocation::parse(c.request));
        EXPECT_EQ(resolution.location.toString(), QString(c.location));
        // One page more than the kinds, for the root page. The loop below indexes the pages by the
        // size of kinds, hence ASSERT.
        ASSERT_EQ(resolution.pages.size(), c.kinds.size() + 1);
        EXPECT_EQ(resolution.pages[0].kind, page_kind::root);
        for (std::size_t i = 0; i < c.kinds.size(); ++i) EXPECT_EQ(resolution.pages[i + 1].kind, c.kinds[i]);
    }
    EXPECT_EQ(reports, (std::vector<QString>{"Invalid document UUID: L (route: /lists/L)", "Invalid document UUID: x (route: /sidebar/lists/x)"}));
    resolve(table, RouteLocation::parse("/lists/123e4567-e89b-12d3-a456-426614174000"));
    EXPECT_EQ(reports.size(), 2u) << "a UUID is not reported";
    // An id of any length is reported by its first 64 characters and its length.
    const QString longId(100000, QLatin1Char('z'));
    resolve(table, RouteLocation::parse(QStringLiteral("/lists/") + longId));
    ASSERT_EQ(reports.size(), 3u);
    // The id and the route are cut separately. /lists/ takes 7 of the route's 64 characters, which
    // leaves 57 of the id, and the full length is 7 + 100000 = 100007.
    EXPECT_EQ(reports[2], QStringLiteral("Invalid document UUID: %1... (100000 characters) (route: /lists/%2... (100007 characters))")
                              .arg(longId.left(64), longId.left(57)));
}

TEST(RouteTable, QueryParametersOfTaskAndTeamPages) {
    const kit::router::RouteMap table = routesBuilder({});
    // Returns a copy of the page, as the resolution it comes from is a temporary.
    const auto page = [&](const char* path) { return resolve(table, RouteLocation::parse(path)).pages.back(); };
    EXPECT_EQ(taskDetailsAutofocus(page("/tasks/T?autofocus=bogus").data), "root");
    EXPECT_EQ(taskDetailsAutofocus(page("/tasks/T").data), "root");
    EXPECT_EQ(taskDetailsAutofocus(page("/tasks/T?autofocus=message").data), "message");
    // Presence decides, not the value: accepted and members are both empty here, and accepted
    // wins. Below, draft has not even an equals sign.
    EXPECT_EQ(teamPageParameter(page("/team/T?accepted=&members=").data), QString("isNewMember"));
    EXPECT_EQ(teamPageParameter(page("/team/T?members=1").data), QString("isShowMembers"));
    EXPECT_EQ(teamPageParameter(page("/team/T?draft").data), QString("isDraft"));
    EXPECT_FALSE(teamPageParameter(page("/team/T").data));
    // Pages are named by their path without the query.
    EXPECT_EQ(page("/lists/L?token=t").name, "/lists/L");
}

TEST(RouteTable, TheFirstFixedSegmentsOfTheRoutesNameThem) {
    // First segments only: profile and integrations, which come second after settings, are refused
    // below.
    for (const char* name : {"inbox", "lists", "tasks", "quick-create", "shared-content", "settings", "team", "sidebar"})
        EXPECT_TRUE(isRouteName(QString::fromLatin1(name))) << name;
    // A link's host that is no route (the app's own, sign-in and widget links, an integration's
    // id that only the parameter would take).
    for (const char* other : {"app", "sign-in", "widget", "profile", "integrations", "frill", "", ":integrationId", "*"})
        EXPECT_FALSE(isRouteName(QString::fromLatin1(other))) << other;
}

}  // namespace
}  // namespace quillane
