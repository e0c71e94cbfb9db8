// The push rules over a scripted messaging client, and a window's proxy over the IPC.
#include "ui/quillane/business_logic/notifications/push_notifications_service.h"

#include "kit/async/publish_subject.h"
#include "kit/async/random.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_reports.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <deque>

namespace quillane {
namespace {

// Answers getToken with the scripted failures first, then the token.
class ScriptedMessaging final : public PushMessagingClient {
public:
    // Taken from the front, one per call; once the queue is empty, getToken answers with the
    // token.
    std::deque<QString> tokenFailures;  // codes
    std::optional<QString> token;
    int tokenCalls = 0;
    std::optional<Data> initial;
    kit::PublishSubject<Data> opened;

    QCoro::Task<> requestPermission() override { co_return; }
    // As a coroutine it hands the exception to whoever awaits the task. The call is counted before
    // the throw, so tokenCalls includes failed attempts.
    QCoro::Task<std::optional<QString>> getToken() override {
        ++tokenCalls;
        if (!tokenFailures.empty()) {
            const QString code = tokenFailures.front();
            tokenFailures.pop_front();
            throw PushMessagingException(code, QStringLiteral("refused: ") + code);
        }
        co_return token;
    }
    QCoro::Task<> deleteToken() override { co_return; }
    QCoro::Task<std::optional<Data>> getInitialMessage() override { co_return initial; }
    kit::Stream<Data> onMessageOpenedApp() override { return opened.stream(); }
};

// Joins the real Firebase service to the scripted client and recorded reports, on top of the IPC
// fixture's server and client engines.
class PushNotificationsTest : public testing::IpcFixture {
protected:
    // Runs a task that waits on timers, such as the pauses between token attempts, by moving time
    // on in steps of 100 ms, at most 100 of them, so 10 seconds in total. A failure of the task is
    // rethrown to the test.
    template <class T>
    T settle(QCoro::Task<T> task) {
        auto outcome = testing::start(std::move(task));
        for (int i = 0; i < 100 && !outcome.done(); ++i) elapse(std::chrono::milliseconds(100));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns T.
        EXPECT_TRUE(outcome.done());
        if (*outcome.error) std::rethrow_exception(*outcome.error);
        return **outcome.value;
    }

    // Declared before randomScope_, which is built from it; members are constructed in this order
    // and destroyed in reverse. The fixed seed makes the random draws repeatable.
    kit::SeededRandom seeded_{5};
    kit::RandomScope randomScope_{seeded_};
    // The client and the reports must come before service_, whose initializer reads both.
    std::shared_ptr<ScriptedMessaging> messaging_ = std::make_shared<ScriptedMessaging>();
    std::shared_ptr<testing::RecordingReports> reports_ = std::make_shared<testing::RecordingReports>();
    std::shared_ptr<FirebasePushNotificationsService> service_ = std::make_shared<FirebasePushNotificationsService>(messaging_, reports_);
};

TEST_F(PushNotificationsTest, TokenProblemsEndInABreadcrumbOrOneWarning) {
    struct Case {
        std::deque<QString> failures;
        int expectedCalls;
        std::optional<QString> expectedToken;
        std::size_t breadcrumbs;
        QString warningEnd;
    };
    // In order: success at once; two "unavailable" failures, then the token on the third call; a
    // blocked permission, which is not retried and leaves only a breadcrumb; and three failures,
    // which use up the attempts and give one warning that ends with the last code, "network".
    const std::vector<Case> cases{
        {{}, 1, QStringLiteral("tok"), 0, {}},
        {{QStringLiteral("unavailable"), QStringLiteral("unavailable")}, 3, QStringLiteral("tok"), 0, {}},
        {{QStringLiteral("permission-blocked")}, 1, std::nullopt, 1, {}},
        {{QStringLiteral("unavailable"), QStringLiteral("unavailable"), QStringLiteral("network")}, 3, std::nullopt, 0,
         QStringLiteral("firebase|notifications|get token|network")},
    };
    for (const auto& c : cases) {
        // The trace number tells the rows apart: the second gives 3 * 10 + 2 = 32, the last 33.
        SCOPED_TRACE(c.expectedCalls * 10 + int(c.failures.size()));
        // All rows share one fixture, so the script, the call count and the recorded reports are
        // set afresh for each.
        messaging_->tokenFailures = c.failures;
        messaging_->token = QStringLiteral("tok");
        messaging_->tokenCalls = 0;
        reports_->breadcrumbs.clear();
        reports_->warnings.clear();
        EXPECT_EQ(settle(service_->getDeviceToken()), c.expectedToken);
        EXPECT_EQ(messaging_->tokenCalls, c.expectedCalls);
        EXPECT_EQ(reports_->breadcrumbs.size(), c.breadcrumbs);
        if (c.breadcrumbs) {
            EXPECT_EQ(reports_->breadcrumbs[0], "FirebasePushNotificationsService: refused: permission-blocked");
        }
        if (c.warningEnd.isEmpty()) {
            EXPECT_TRUE(reports_->warnings.empty());
        } else {
            // ASSERT, because the next lines index warnings[0].
            ASSERT_EQ(reports_->warnings.size(), 1u);
            EXPECT_TRUE(reports_->warnings[0].startsWith(QStringLiteral("Failed to retrieve the FCM token after 3 attempts\n")));
            EXPECT_TRUE(reports_->warnings[0].endsWith(c.warningEnd)) << reports_->warnings[0].toStdString();
        }
    }
}

// Follows opened messages from the server engine's service through the handler to a window's
// stream, then the calls that are answered once.
TEST_F(PushNotificationsTest, AWindowHearsOpenedPathsAndAMessageWithoutOneLeadsHome) {
    IpcPushNotificationsServiceHandler handler(*server_, [this]() -> std::shared_ptr<PushNotificationsService> { return service_; });
    IpcPushNotificationsService window(startClient());
    std::vector<QString> links;
    auto watching = window.onNotificationLink().listen([&](const QString& path) { links.push_back(path); });
    // Lets the window's listen reach the server before the messages below are added.
    pump();
    messaging_->opened.add({{QStringLiteral("path"), QStringLiteral("/lists/9")}});
    // Without a "path" entry the message still yields a link, the home path "/".
    messaging_->opened.add({{QStringLiteral("other"), QStringLiteral("x")}});
    pump();
    EXPECT_EQ(links, (std::vector<QString>{QStringLiteral("/lists/9"), QStringLiteral("/")}));

    // Set only now: the launch message is read when the window asks for it, not when the service
    // or the handler is built.
    messaging_->initial = PushMessagingClient::Data{{QStringLiteral("path"), QStringLiteral("/tasks/1")}};
    EXPECT_EQ(await(window.getAppLaunchNotificationLink()), QStringLiteral("/tasks/1"));
    messaging_->token = QStringLiteral("device-token");
    EXPECT_EQ(await(window.getDeviceToken()), QStringLiteral("device-token"));

    // The server engine without messaging: nothing at all.
    NoopPushNotificationsService noop;
    EXPECT_EQ(await(noop.getDeviceToken()), std::nullopt);
    bool ended = false;
    // The stream ends while listen is still running, so ended is checked without pumping.
    auto none = noop.onNotificationLink().listen([](const QString&) {}, {}, [&] { ended = true; });
    EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace quillane
