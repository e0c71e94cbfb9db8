// Analytics events, their context and their way to the stand-in backend on 127.0.0.1.
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/analytics/analytics_service.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/analytics/microphone_analytics_event.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/di/di_container.h"
#include "ui/zyn_utils/host_platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <unordered_set>

namespace quillane::testing {
namespace {

using kit::testing::awaitNetwork;

// a and b hold the same entries, but b is parsed from text with count ahead of page, so the
// comparison must not depend on entry order.
TEST(AnalyticsEvent, EqualByNameAndEntriesInAnyOrder) {
    const AnalyticsEvent a{QStringLiteral("Task Created"), kit::Json{{"page", "inbox"}, {"count", 2}}};
    const AnalyticsEvent b{QStringLiteral("Task Created"), kit::parseJson(std::string_view(R"({"count":2,"page":"inbox"})"))};
    EXPECT_EQ(a, b);
    struct Case {
        const char* why;
        AnalyticsEvent other;
    };
    // Each case departs from a in a single way. The real is the subtle one: by numeric value alone
    // 2.0 equals 2, so the comparison must also tell the number types apart.
    for (const auto& c : std::vector<Case>{
             {"another name", {QStringLiteral("Task Deleted"), a.properties}},
             {"another value", {a.name, kit::Json{{"page", "today"}, {"count", 2}}}},
             {"a real for an integer", {a.name, kit::Json{{"page", "inbox"}, {"count", 2.0}}}},
             {"an entry less", {a.name, kit::Json{{"page", "inbox"}}}},
             {"no properties", {a.name, std::nullopt}},
         }) {
        EXPECT_NE(a, c.other) << c.why;
    }
    EXPECT_EQ(SearchTermChangedAnalyticsEvent::forPage(QStringLiteral("inbox")),
              (AnalyticsEvent{QStringLiteral("Search Term Changed"), kit::Json{{"page", "inbox"}}}));
    EXPECT_EQ(SearchTermChangedAnalyticsEvent::forPage(QStringLiteral("inbox")).toString(),
              QStringLiteral(R"(AnalyticsEvent{name: Search Term Changed, properties: {"page":"inbox"}})"));
    EXPECT_EQ(AppOpenedAnalyticsEvent::create().toString(), QStringLiteral("AnalyticsEvent{name: App Opened, properties: null}"));
}

TEST(AnalyticsEvent, TheMicrophonePromptCarriesItsAnswer) {
    EXPECT_EQ(MicrophoneAnalyticsEvent::permissionRequested(false).toString(),
              QStringLiteral(R"(AnalyticsEvent{name: Microphone permission requested, properties: {"granted":false}})"));
    EXPECT_NE(MicrophoneAnalyticsEvent::permissionRequested(true), MicrophoneAnalyticsEvent::permissionRequested(false));
}

TEST(AnalyticsContext, TextFormsListEveryFieldInOrderAndEqualValuesHashAlike) {
    AnalyticsContext context;
    context.app = AnalyticsApp{.version = QStringLiteral("2.1.0+345")};
    context.device = AnalyticsDevice{.model = QStringLiteral("Mac14,2")};
    context.os = AnalyticsOperatingSystem{QStringLiteral("macOS"), QStringLiteral("14.1")};
    EXPECT_EQ(context.toString(),
              QStringLiteral("AnalyticsContext{app: AnalyticsApp{build: null, name: null, namespace: null, version: 2.1.0+345}, "
                             "device: AnalyticsDevice{adTrackingEnabled: null, advertisingId: null, id: null, manufacturer: null, "
                             "model: Mac14,2, name: null, token: null, type: null, version: null}, "
                             "os: AnalyticsOperatingSystem{name: macOS, version: 14.1}, userAgent: null, userAgentData: null}"));
    auto copy = context;
    EXPECT_EQ(copy, context);
    EXPECT_EQ(std::hash<AnalyticsContext>()(copy), std::hash<AnalyticsContext>()(context));
    // Changes one text nested inside the copy, enough to make the whole context unequal; context
    // itself keeps 14.1.
    copy.os->version = QStringLiteral("14.2");
    EXPECT_NE(copy, context);
    // Three go in and two stay: the second context is found equal to the first, which takes a hash
    // and an equality that agree.
    std::unordered_set<AnalyticsContext> set{context, copy, context};
    EXPECT_EQ(set.size(), 2u);
}

TEST(DeviceInfoTest, EqualByModelAndVersionWhateverTheUserAgent) {
    const DeviceInfo desktop{QStringLiteral("ThinkPad"), QStringLiteral("6.1.0"), {}, {}, {}, {}};
    const DeviceInfo browser{QStringLiteral("ThinkPad"), QStringLiteral("6.1.0"), QStringLiteral("Mozilla/5.0"), QStringLiteral("Linux"),
                             QStringLiteral("Firefox"), QStringLiteral("128")};
    EXPECT_EQ(desktop, browser);
    // Equal values must share a hash, or a hashed container could hold both; the user agent
    // therefore has to stay out of the hash too.
    EXPECT_EQ(desktop.hash(), browser.hash());
    EXPECT_NE(desktop, (DeviceInfo{QStringLiteral("ThinkPad"), QStringLiteral("6.2.0"), {}, {}, {}, {}}));
    // QMap returns its keys sorted, so the expected list is in alphabetical order. The browser
    // value is used here, which shows that its user agent does not get into the map.
    EXPECT_EQ(browser.toMap().keys(), (QStringList{QStringLiteral("device_model"), QStringLiteral("os_version")}));
    EXPECT_EQ(desktop.toString(), QStringLiteral("DeviceInfo{model: ThinkPad, osVersion: 6.1.0, userAgent: null, userAgentPlatform: null, "
                                                 "userAgentBrowserName: null, userAgentBrowserVersion: null}"));
}

TEST(DeviceInfoPlusService, ModelFromTheFirmwareAndReleaseFromTheKernel) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("sys/class/dmi/id")));
    // An ASSERT inside the lambda leaves only the lambda, so a file that cannot be opened fails
    // the test but does not stop it.
    const auto write = [&](const char* path, const QByteArray& text) {
        QFile file(root.filePath(QString::fromLatin1(path)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // Both texts end in a newline, as the kernel's own files do; the model expected below has the
    // vendor first, one space, then the product, and no newline.
    write("sys/class/dmi/id/product_name", "ThinkPad X1\n");
    write("sys/class/dmi/id/sys_vendor", "LENOVO\n");
    auto info = awaitNetwork(DeviceInfoPlusService(root.path()).deviceInfo());
    EXPECT_EQ(info.model, QStringLiteral("LENOVO ThinkPad X1"));
    EXPECT_EQ(info.osVersion, QSysInfo::kernelVersion());
    EXPECT_EQ(info.toMap(), (QMap<QString, QString>{{"device_model", info.model}, {"os_version", info.osVersion}}));

    QTemporaryDir empty;
    EXPECT_EQ(awaitNetwork(DeviceInfoPlusService(empty.path()).deviceInfo()).model, QSysInfo::currentCpuArchitecture());
}

TEST(DeviceInfoPlusService, AnotherPlatformsBuildHasNoDeviceInfo) {
    zyn::HostPlatform windows;
    windows.operatingSystem = QStringLiteral("windows");
    // Kept as a named local so that it lives until the lookup below has ended; a temporary would
    // be gone at the end of this statement.
    const zyn::HostPlatformScope scope(windows);
    // Caught by hand rather than with EXPECT_THROW, because the message is checked as well;
    // reaching the line after the call means nothing was thrown.
    try {
        awaitNetwork(DeviceInfoPlusService().deviceInfo());
        ADD_FAILURE() << "answered device info for windows";
    } catch (const kit::StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("No device info for windows"));
    }
}

class FixedDevice final : public DeviceInfoService {
public:
    QCoro::Task<DeviceInfo> deviceInfo() override { co_return DeviceInfo{QStringLiteral("Mac14,2"), QStringLiteral("14.1"), {}, {}, {}, {}}; }
};

class FixedToken final : public AuthTokenSource {
public:
    explicit FixedToken(QString token) : token_(std::move(token)) {}
    QCoro::Task<QString> getToken() override { co_return QString(token_); }  // a copy: the member stays

private:
    QString token_;
};

// Members are built in the order declared: repository's initializer asks dataDir for a path, so
// dataDir has to stay above it. Each test gets a fresh fixture, hence its own server process, id
// file and list of reports.
struct TrackingFixture : ::testing::Test {
    devserver::testing::DevServerProcess server;
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    QTemporaryDir dataDir;
    std::shared_ptr<SharedPreferencesAnalyticsRepository> repository = std::make_shared<SharedPreferencesAnalyticsRepository>(
        std::make_shared<JsonFilePreferencesStore>(dataDir.filePath(QStringLiteral("preferences.json"))));
    DIContainer registry;

    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a server
    // that did not start.
    void SetUp() override { ASSERT_TRUE(server.start()) << server.errorString().toStdString(); }

    // Only the backend's address varies: the token is still minted by the running server, so a use
    // case can be aimed at a dead port. If minting fails, the token is empty and the use case is
    // built all the same. The backend and the analytics service share errors, so reports of both
    // end up in one list.
    std::unique_ptr<TrackEventUseCase> useCaseAt(const QUrl& baseUrl) {
        auto token = server.mintToken(QStringLiteral("alice@example.com"));
        auto backend = createZynBackend(registry, std::make_shared<kit::HttpClient>(), baseUrl,
                                        {std::make_shared<FixedToken>(token ? token->token : QString()), errors});
        return std::make_unique<TrackEventUseCase>(repository, AnalyticsServiceFactory::create(backend, errors),
                                                   std::make_shared<FixedDevice>(), [] { return QStringLiteral("2.1.0+345"); });
    }
    std::unique_ptr<TrackEventUseCase> useCase() { return useCaseAt(QUrl(server.baseUrl())); }

    // The bodies of the analytics calls the stand-in received, oldest first.
    std::vector<kit::Json> trackedBodies() {
        std::vector<kit::Json> bodies;
        const auto recorded = server.control(QStringLiteral("requests")).json();
        for (const auto& call : recorded["requests"]) {
            if (call["path"] == "/analytics/track" && call["method"] == "POST") bodies.push_back(call["body"]);
        }
        return bodies;
    }
    // Counts by text and not by the size of the list, because the backend is given the same
    // service for its own reports.
    int trackFailures() const {
        return int(std::count_if(errors->reports.begin(), errors->reports.end(),
                                 [](const auto& r) { return r.exception.contains(QStringLiteral("Failed to track event: ")); }));
    }
};

TEST_F(TrackingFixture, EventsCarryTheIdTheContextAndTheirPropertiesAndANewIdAfterAClear) {
    auto track = useCase();
    awaitNetwork(track->call(SearchTermChangedAnalyticsEvent::forPage(QStringLiteral("inbox"))));
    // Cleared only once the first call has completed, so that call has used the old id and the
    // next one needs a new one.
    awaitNetwork(repository->clear());
    awaitNetwork(track->call(AppOpenedAnalyticsEvent::create()));

    const auto bodies = trackedBodies();
    ASSERT_EQ(bodies.size(), 2u);
    const auto& first = bodies[0];
    EXPECT_EQ(first["event"], "Search Term Changed");
    EXPECT_EQ(first["properties"], (kit::Json{{"page", "inbox"}}));
    EXPECT_EQ(first["context"]["app"]["version"], "2.1.0+345");
    EXPECT_EQ(first["context"]["device"]["model"], "Mac14,2");
    EXPECT_EQ(first["context"]["os"]["name"], "macOS");
    EXPECT_EQ(first["context"]["os"]["version"], "14.1");
    // The key must be present with a null value. contains() comes first, so a missing key fails
    // the check without being looked up.
    EXPECT_TRUE(first["context"].contains("user_agent") && first["context"]["user_agent"].is_null());
    EXPECT_TRUE(first["context"].contains("user_agent_data") && first["context"]["user_agent_data"].is_null());
    const auto& second = bodies[1];
    EXPECT_EQ(second["event"], "App Opened");
    EXPECT_TRUE(second.contains("properties") && second["properties"].is_null());
    // The clear between the two gave the second event a new id.
    ASSERT_TRUE(first["anonymous_id"].is_string() && second["anonymous_id"].is_string());
    EXPECT_NE(first["anonymous_id"], second["anonymous_id"]);
    // Asking again returns the stored id, which shows that the id sent is the one kept and not one
    // made just for the request.
    EXPECT_EQ(second["anonymous_id"].get<QString>(), awaitNetwork(repository->anonymousId()));
    EXPECT_EQ(trackFailures(), 0);
}

TEST_F(TrackingFixture, NetworkFailuresAndErrorStatusesAreDroppedOtherFailuresReportedOnce) {
    // Nothing listens on this port: tracking completes without a word.
    QTcpServer probe;
    // Listening without a port number lets the system pick a free one, which closing the probe
    // gives up again. The number is read before close(), after which serverPort() would return 0.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const auto closedPort = probe.serverPort();
    probe.close();
    QUrl offline(server.baseUrl());
    offline.setPort(closedPort);
    awaitNetwork(useCaseAt(offline)->call(AppOpenedAnalyticsEvent::create()));
    EXPECT_TRUE(errors->reports.empty());

    // An error status is not looked at by analytics (the response log reports the status itself).
    auto track = useCase();
    server.control(QStringLiteral("rest-fault"), {{"path", "/analytics/track"}, {"status", 500}, {"count", 1}});
    awaitNetwork(track->call(AppOpenedAnalyticsEvent::create()));
    EXPECT_EQ(trackFailures(), 0);

    // A success whose body cannot be read is a failure of another kind: reported once.
    server.control(QStringLiteral("rest-fault"),
                   {{"path", "/analytics/track"}, {"status", 200}, {"body", "{not json"}, {"count", 1}});
    awaitNetwork(track->call(AppOpenedAnalyticsEvent::create()));
    // ASSERT rather than EXPECT, since back() on an empty list below would be undefined. The count
    // runs over the whole test, so 1 also means that the two calls before added none.
    ASSERT_EQ(trackFailures(), 1);
    const auto& report = errors->reports.back();
    EXPECT_TRUE(report.exception.startsWith(QStringLiteral("Exception: Failed to track event: FormatException: ")))
        << report.exception.toStdString();
    EXPECT_TRUE(report.fingerprint.isEmpty());
}

class FailingDevice final : public DeviceInfoService {
public:
    QCoro::Task<DeviceInfo> deviceInfo() override {
        throw kit::StateError(QStringLiteral("No device info for Plan 9"));
        // Not reached, but a co_return makes this function a coroutine: the exception is then kept
        // in the task and thrown where it is awaited, not at the call itself.
        co_return DeviceInfo{};
    }
};

TEST_F(TrackingFixture, AFailingLookupFailsTheCallAndSendsNothing) {
    auto token = server.mintToken(QStringLiteral("alice@example.com"));
    auto backend = createZynBackend(registry, std::make_shared<kit::HttpClient>(), QUrl(server.baseUrl()),
                                    {std::make_shared<FixedToken>(token->token), errors});
    // No version source is given; the device lookup fails before the version is asked for, so the
    // default is not used.
    TrackEventUseCase track(repository, AnalyticsServiceFactory::create(backend, errors), std::make_shared<FailingDevice>());
    // Unlike the unreadable answer in the test above, which ends up in errors, a failed lookup
    // reaches the caller.
    EXPECT_THROW(awaitNetwork(track.call(AppOpenedAnalyticsEvent::create())), kit::StateError);
    EXPECT_TRUE(trackedBodies().empty());
}

}  // namespace
}  // namespace quillane::testing
