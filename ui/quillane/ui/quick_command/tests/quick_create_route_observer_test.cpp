#include "ui/quillane/ui/quick_command/quick_create_route_observer.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

kit::router::RouteData routeTo(const QString& location) {
    kit::router::RouteData data;
    data.request = kit::router::RouteLocation::parse(location);
    data.path = data.request.path;
    return data;
}

// A window's observers share one claim: a request told twice (to a second sidebar page, or again
// before its replacement) is taken once; once a route without it came, the next is taken again.
TEST(QuickCreateRouteObserver, AWindowsClaimTakesEachRequestOnce) {
    const struct {
        const char* route;
        bool taken;
    } cases[] = {
        {"/inbox?quickCreateMode=list", true},
        {"/inbox?quickCreateMode=list", false},
        {"/inbox", false},
        {"/inbox?quickCreateMode=list", true},
        {"/inbox?quickCreateMode=task", true},
        {"/inbox?quickCreateMode=task", false},
    };
    const QuickCreateRouteObserver::Claim claim = QuickCreateRouteObserver::sharedClaim();
    for (const auto& c : cases) EXPECT_EQ(claim(routeTo(QString::fromUtf8(c.route))), c.taken) << c.route;
    const QuickCreateRouteObserver::Claim another = QuickCreateRouteObserver::sharedClaim();
    EXPECT_TRUE(another(routeTo(QStringLiteral("/inbox?quickCreateMode=task")))) << "each window has its own";
}

}  // namespace
}  // namespace quillane
