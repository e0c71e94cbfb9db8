#include "ui/quillane/ui/quick_command/quick_create_route_observer.h"

#include <gtest/gtest.h>

namespace quillane {
// Its own namespace: the folder's tests compile as one unit.
namespace quick_create_route_observer_tests {
namespace {

kit::router::RouteData routeTo(const QString& location) {
    kit::router::RouteData data;
    data.request = kit::router::RouteLocation::parse(location);
    data.path = data.request.path;
    return data;
}

// A window's observers share one claim: only the newest observer takes a request (a page on its
// way out beside the one coming in takes none), each request once however often it is told, and
// after a route without a request the next is taken again.
TEST(QuickCreateClaim, OnlyTheNewestObserverTakesEachRequestOnce) {
    QuickCreateClaim claim;
    const int leaving = claim.join();
    const int coming = claim.join();
    const struct {
        int member;
        const char* route;
        bool taken;
    } cases[] = {
        {leaving, "/inbox?quickCreateMode=list", false},
        {coming, "/inbox?quickCreateMode=list", true},
        {coming, "/inbox?quickCreateMode=list", false},
        {leaving, "/inbox", false},
        {coming, "/inbox?quickCreateMode=list", true},
        {coming, "/inbox?quickCreateMode=task", true},
        {coming, "/inbox?quickCreateMode=task", false},
    };
    for (const auto& c : cases) EXPECT_EQ(claim.take(c.member, routeTo(QString::fromUtf8(c.route))), c.taken) << c.member << " " << c.route;
    // The newest gone, the one left takes the next request.
    claim.leave(coming);
    EXPECT_FALSE(claim.take(leaving, routeTo(QStringLiteral("/inbox"))));
    EXPECT_TRUE(claim.take(leaving, routeTo(QStringLiteral("/inbox?quickCreateMode=task"))));
}

}  // namespace
}  // namespace quick_create_route_observer_tests
}  // namespace quillane
