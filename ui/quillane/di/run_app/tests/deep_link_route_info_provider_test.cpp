/*
 * Feeds deep links to a route provider and checks what comes out: a new route, a log line, or a
 * feedback board to open. A link goes from the fixture's broadcast controller through the watch
 * use case into the provider, whose listener adds the resulting route to a vector. Log messages,
 * board requests and opened addresses are kept in vectors of their own, so a test can also show
 * that something did not happen. Route tests read these right after adding a link, while the
 * feedback test runs posted events first because its answer comes from a coroutine.
 */
#include "ui/quillane/di/run_app/deep_link_route_info_provider.h"

#include "ui/quillane/di/run_app/tests/run_app_test_support.h"
#include "kit/async/stream_controller.h"
#include "ui/quillane/di/navigation_service.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_logger/logger.h"
#include "ui/zyn_logger/logger_registry.h"

#include <QCoreApplication>
#include <set>
#include <gtest/gtest.h>

namespace quillane {
namespace {

// Deep links as a window's navigation service delivers them.
class LinkSource final : public NavigationService {
public:
    QCoro::Task<std::optional<QUrl>> getInitialUri() override { co_return std::nullopt; }
    kit::Stream<QUrl> watchDeepLinks() override { return links.stream(); }
    // Broadcast because one test may make several providers on this one source, as the
    // overlong-segment test does with a temporary one before the one it feeds.
    kit::StreamController<QUrl> links{kit::StreamKind::Broadcast};
};

class DeepLinkRouteInfoProviderTest : public ::testing::Test {
protected:
    // The log listener is in place before a provider exists, so records from its construction
    // onwards are kept too.
    DeepLinkRouteInfoProviderTest() {
        deepLinksLogger(loggers).onRecord([this](const zyn::LogRecord& record) { logged.push_back(record.message); });
    }

    // An empty namesRoute means that no host names a route. The callbacks write into the fixture's
    // vectors, so a provider must not outlive the fixture.
    std::unique_ptr<DeepLinkRouteInfoProvider> make(std::optional<QString> initialPath,
                                                    DeepLinkRouteInfoProvider::NamesRoute namesRoute = {}) {
        auto provider = std::make_unique<DeepLinkRouteInfoProvider>(
            initialPath, watch,
            [this](QString redirect) -> QCoro::Task<std::optional<QString>> {
                // The redirect is recorded before it is answered, so a test can tell what was
                // asked for apart from what was opened. The answer is the redirect appended as it
                // is, with no encoding.
                asked.push_back(redirect);
                co_return QStringLiteral("https://board.example/sso?to=") + redirect;
            },
            [this](const QUrl& url) { opened.push_back(url); }, "https://board.example/default", deepLinksLogger(loggers),
            std::move(namesRoute));
        // The raw pointer stays good after the return, since moving a unique_ptr leaves the object
        // where it is. Each notification adds the route as it reads at that moment, so a repeated
        // notification would show up as an extra entry.
        provider->addListener([this, p = provider.get()] { routes.push_back(p->routeInformation()); });
        return provider;
    }

    zyn::LoggerRegistry loggers;
    std::shared_ptr<LinkSource> source = std::make_shared<LinkSource>();
    // Has to stay below source: members are initialised in the order they are declared, and this
    // one copies the pointer.
    WatchDeepLinksUseCase watch{source};
    std::vector<QString> logged, asked;
    std::vector<QUrl> opened, routes;
};

TEST_F(DeepLinkRouteInfoProviderTest, TheRouteStartsAtTheInitialPathOrAtTheRoot) {
    EXPECT_EQ(make(std::nullopt)->routeInformation(), QUrl("/"));
    // An engaged optional holding an empty string is a different input from no value, and ends at
    // the root as well.
    EXPECT_EQ(make(QString())->routeInformation(), QUrl("/"));
    EXPECT_EQ(make(QStringLiteral("/lists/4"))->routeInformation(), QUrl("/lists/4"));
}

TEST_F(DeepLinkRouteInfoProviderTest, DeepLinksBecomeTheirPathAndQuery) {
    auto provider = make(std::nullopt);
    source->links.add(QUrl("quillane://app/lists/1?focus=2"));
    // A question mark with nothing after it is dropped, so both the route and the log line read
    // "/tasks/7".
    source->links.add(QUrl("quillane://app/tasks/7?"));
    source->links.add(QUrl("quillane://app/tasks/8"));
    EXPECT_EQ(routes, (std::vector<QUrl>{QUrl("/lists/1?focus=2"), QUrl("/tasks/7"), QUrl("/tasks/8")}));
    EXPECT_EQ(logged, (std::vector<QString>{"Deep link received: '/lists/1?focus=2'", "Deep link received: '/tasks/7'",
                                            "Deep link received: '/tasks/8'"}));
}

TEST_F(DeepLinkRouteInfoProviderTest, ALinkWhoseHostNamesARouteStartsWithIt) {
    const std::set<QString> names = {"quick-create", "tasks", "shared-content"};
    // The lookup is an exact match on lower-case names. "Quick-Create" still matches because QUrl
    // lower-cases a host.
    auto provider = make(std::nullopt, [&](const QString& host) { return names.count(host) > 0; });
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"quillane://quick-create?mode=list", "/quick-create?mode=list"},
        {"quillane://Quick-Create?mode=task", "/quick-create?mode=task"},
        {"quillane://tasks/7", "/tasks/7"},
        {"quillane://shared-content?text=a%20b", "/shared-content?text=a%20b"},
        // The application's own host and hosts that name no route keep the path alone.
        {"quillane://app/quick-create?mode=list", "/quick-create?mode=list"},
        {"quillane://app/tasks/tasks/1", "/tasks/tasks/1"},
        {"quillane://sign-in/again", "/again"},
        {"quillane://widget/inbox", "/inbox"},
        {"quillane:///lists/1", "/lists/1"},
    };
    for (const auto& [link, route] : cases) source->links.add(QUrl(QString::fromLatin1(link)));
    // Stops the test if a link gave no route or two, since the loop below pairs routes with cases
    // by index.
    ASSERT_EQ(routes.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(routes[i], QUrl(QString::fromLatin1(cases[i].second))) << cases[i].first;
    EXPECT_EQ(logged.front(), "Deep link received: '/quick-create?mode=list'");
}

TEST_F(DeepLinkRouteInfoProviderTest, WithoutRouteNamesALinksHostIsNeverPartOfItsRoute) {
    auto provider = make(std::nullopt);
    // No lookup is passed here, so the host "tasks" is lost and only "/7" remains, where the test
    // above gets "/tasks/7" from the same link.
    source->links.add(QUrl("quillane://tasks/7"));
    EXPECT_EQ(routes, (std::vector<QUrl>{QUrl("/7")}));
}

TEST_F(DeepLinkRouteInfoProviderTest, AShareLinksTokenReachesTheRouteButNotTheLog) {
    auto provider = make(std::nullopt);
    source->links.add(QUrl("quillane://app/lists/1?token=s3cr3t&focus=2"));
    EXPECT_EQ(routes, (std::vector<QUrl>{QUrl("/lists/1?token=s3cr3t&focus=2")}));
    ASSERT_EQ(logged.size(), 1u);
    // The three checks pin what surrounds the token and that the token is gone, but leave open
    // what is written in its place.
    EXPECT_FALSE(logged[0].contains("s3cr3t")) << logged[0].toStdString();
    EXPECT_TRUE(logged[0].startsWith("Deep link received: '/lists/1?token=")) << logged[0].toStdString();
    EXPECT_TRUE(logged[0].endsWith("&focus=2'")) << logged[0].toStdString();
}

// A sign-in link opened while signed in is no route: the history never holds its code, and the
// log line leaves the code out.
TEST_F(DeepLinkRouteInfoProviderTest, SignInLinksAreNoRouteAndTheirCodesAreNotLogged) {
    // The lookup accepts "sign-in" on purpose: the first link would count as a route by its host,
    // so it must be recognised as a sign-in link regardless.
    auto provider = make(std::nullopt, [](const QString& host) { return host == QStringLiteral("sign-in"); });
    // Four places a code can sit: behind a host that names a route, on the application's root, on
    // an ordinary list path without a mode, and percent-encoded inside another link's address.
    const char* const links[] = {
        "quillane://sign-in?mode=signIn&oobCode=C0DE1",
        "quillane://app/?mode=signIn&oobCode=C0DE2",
        "quillane://app/lists/123e4567-e89b-12d3-a456-426614174000?oobCode=C0DE3",
        "quillane://app/inbox?link=http%3A%2F%2Fh%2Fsign-in%3Fmode%3DsignIn%26oobCode%3DC0DE4",
    };
    for (const char* link : links) source->links.add(QUrl(QString::fromLatin1(link)));
    EXPECT_TRUE(routes.empty());
    EXPECT_EQ(provider->routeInformation(), QUrl("/"));
    // Without a line to look at, the loop below would pass without checking anything. All four
    // codes begin with "C0DE", so one search covers them.
    ASSERT_FALSE(logged.empty());
    for (const QString& line : logged) EXPECT_FALSE(line.contains(QStringLiteral("C0DE"))) << line.toStdString();
    // Other links still route.
    source->links.add(QUrl("quillane://app/inbox"));
    EXPECT_EQ(routes, (std::vector<QUrl>{QUrl("/inbox")}));
}

// An id from a link is bounded before anything keeps it: a segment longer than 64 characters is
// cut to 32 and marked with "~" (no id's character), and an overlong query is left out.
TEST_F(DeepLinkRouteInfoProviderTest, OverlongSegmentsAreCutAndOverlongQueriesLeftOut) {
    const QString megabyte(1 << 20, QLatin1Char('a'));
    // The initial path goes through the same bound as a link: the segment of 1,048,576 letters
    // becomes 32 letters and "~".
    EXPECT_EQ(make(QStringLiteral("/lists/") + megabyte)->routeInformation(), QUrl(QStringLiteral("/lists/") + megabyte.left(32) + "~"));
    auto provider = make(std::nullopt);
    source->links.add(QUrl(QStringLiteral("quillane://app/lists/") + megabyte));
    source->links.add(QUrl(QStringLiteral("quillane://app/lists/123e4567-e89b-12d3-a456-426614174000?token=") + megabyte));
    // Exactly 64 characters is still allowed, so this segment and its short query come through
    // unchanged. The 65 characters given to boundedRoutePath below are the first length to be cut.
    source->links.add(QUrl(QStringLiteral("quillane://app/lists/") + QString(64, QLatin1Char('b')) + QStringLiteral("?focus=2")));
    ASSERT_EQ(routes.size(), 3u);
    EXPECT_EQ(routes[0], QUrl(QStringLiteral("/lists/") + megabyte.left(32) + "~"));
    EXPECT_EQ(routes[1], QUrl("/lists/123e4567-e89b-12d3-a456-426614174000"));
    EXPECT_EQ(routes[2], QUrl(QStringLiteral("/lists/") + QString(64, QLatin1Char('b')) + QStringLiteral("?focus=2")));
    // The log line has to be bounded as well as the route, or a single link could write a
    // megabyte.
    for (const QString& line : logged) EXPECT_LT(line.size(), 400) << line.left(100).toStdString();
    EXPECT_EQ(boundedRoutePath(QStringLiteral("/a/") + QString(65, QLatin1Char('c')) + QStringLiteral("/d")),
              QStringLiteral("/a/") + QString(32, QLatin1Char('c')) + QStringLiteral("~/d"));
}

TEST_F(DeepLinkRouteInfoProviderTest, FeedbackLinksOpenTheBoardTheBackendNamesInsteadOfRouting) {
    auto provider = make(std::nullopt);
    // With no redirect of its own, the link asks for the default board address given to the
    // provider. The next link's redirect is percent-decoded before it is asked for.
    source->links.add(QUrl("quillane://app/frill"));
    source->links.add(QUrl("quillane://app/frill?redirect=https%3A%2F%2Fboard.example%2Fpost%2F1"));
    // The address to open is the result of a coroutine, so posted events are run before the
    // vectors are read.
    pumpPostedEvents();
    EXPECT_EQ(asked, (std::vector<QString>{"https://board.example/default", "https://board.example/post/1"}));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], QUrl("https://board.example/sso?to=https://board.example/post/1"));
    EXPECT_TRUE(routes.empty());
    EXPECT_EQ(provider->routeInformation(), QUrl("/"));
    EXPECT_EQ(logged.size(), 2u);
}

TEST_F(DeepLinkRouteInfoProviderTest, DisposingEndsTheSubscription) {
    auto provider = make(std::nullopt);
    // The provider stays alive here, so it is dispose() and not destruction that has to stop the
    // link from being routed or logged.
    provider->dispose();
    source->links.add(QUrl("quillane://app/lists/1"));
    EXPECT_TRUE(routes.empty());
    EXPECT_TRUE(logged.empty());
}

}  // namespace
}  // namespace quillane
