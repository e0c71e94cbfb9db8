// The server engine's notifications against a notification-server stand-in on a private bus,
// with the scheduler's time on a fake clock.
#include "ui/quillane/business_logic/notifications/zyn_local_notifications_service.h"

#include "kit/async/detached.h"
#include "kit/async/fake_clock.h"
#include "ui/quillane/business_logic/auth/secret_store.h"
#include "ui/quillane/business_logic/notifications/desktop_notifications.h"
#include "ui/quillane/business_logic/notifications/testing/notification_server_stand_in.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// Runs bus traffic until done holds (bounded in real time); whether it held.
using testing::busUntil;

template <class T>
T run(QCoro::Task<T> task) {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    kit::startDetached([](QCoro::Task<T> t, auto& r, std::exception_ptr& e) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                r = true;
            } else {
                r = co_await std::move(t);
            }
        } catch (...) {
            e = std::current_exception();
        }
    }(std::move(task), result, error));
    EXPECT_TRUE(busUntil([&] { return result.has_value() || error; }));
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return *result;
}

class LocalNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.ok()) << "dbus-daemon must be installed";
        ASSERT_TRUE(server.registered());
        start();
    }

    // A helper start: a new service over the same pending file.
    void start() {
        service.reset();
        connection = QStringLiteral("helper%1").arg(++starts);
        desktop = std::make_shared<DesktopNotifications>(bus.connect(connection));
        service = std::make_shared<ZynLocalNotificationsService>(desktop, std::make_shared<FileSecretStore>(pendingFile));
        run(service->initialize());
    }

    // A round trip to the server: whatever it sent before has arrived and been handled.
    void settle() {
        const QDBusPendingCall call = QDBusConnection(bus.connectionName(connection)).asyncCall(QDBusMessage::createMethodCall(
            DesktopNotifications::kService, DesktopNotifications::kPath, QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("GetCapabilities")));
        EXPECT_TRUE(busUntil([&] { return call.isFinished(); }));
        QCoreApplication::processEvents();
    }

    ScheduleNotificationData reminder(const char* title, std::chrono::seconds ahead, const char* path = nullptr) {
        std::optional<NotificationPayload> payload;
        if (path) payload = NotificationPayload{QString::fromLatin1(path)};
        return {QString::fromLatin1(title), QStringLiteral("Due"),
                zyn::UtcDateTime::fromMicrosecondsSinceEpoch(clock.nowMicros() + std::chrono::microseconds(ahead).count()), payload};
    }

    int show(const char* title, const char* path = nullptr) {
        std::optional<NotificationPayload> payload;
        if (path) payload = NotificationPayload{QString::fromLatin1(path)};
        const int id = run(service->showNotification({QString::fromLatin1(title), QStringLiteral("Body"), payload}));
        // The id mapping is kept once the server has answered.
        EXPECT_TRUE(busUntil([&] {
            const std::vector<int> ids = desktop->shownIds();
            return std::count(ids.begin(), ids.end(), id) == 1;
        }));
        return id;
    }

    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    testing::PrivateSessionBus bus;
    testing::NotificationServerStandIn server{bus.connect(QStringLiteral("server"))};
    QTemporaryDir dir;
    QString pendingFile = dir.filePath(QStringLiteral("notifications.json"));
    int starts = 0;
    QString connection;
    std::shared_ptr<DesktopNotifications> desktop;
    std::shared_ptr<ZynLocalNotificationsService> service;
};

TEST_F(LocalNotificationsTest, ShowsWithConsecutiveIdsAndReportsOpenedPaths) {
    std::vector<QString> links;
    auto watching = service->onNotificationLink().listen([&](const QString& path) { links.push_back(path); });
    EXPECT_EQ(show("First", "/tasks/a"), 0);
    EXPECT_EQ(show("Second"), 1);
    ASSERT_EQ(server.notified.size(), 2u);
    EXPECT_EQ(server.notified[0].summary, "First");
    EXPECT_EQ(server.notified[0].body, "Body");
    EXPECT_EQ(server.notified[0].actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));
    EXPECT_TRUE(server.notified[1].actions.isEmpty());

    // Opening the second (no payload) adds nothing; the first yields its path.
    server.invokeAction(server.notified[1].id, QStringLiteral("default"));
    server.invokeAction(server.notified[0].id, QStringLiteral("default"));
    // Another application's notification on the same server is not ours.
    server.invokeAction(999, QStringLiteral("default"));
    ASSERT_TRUE(busUntil([&] { return !links.empty(); }));
    settle();
    EXPECT_EQ(links, (std::vector<QString>{QStringLiteral("/tasks/a")}));
    EXPECT_EQ(run(service->getAppLaunchNotificationLink()), std::nullopt);
}

// Another user's task title reaches the summary and the body: the server gets plain, bounded
// text, and a body escaped when the server renders markup in bodies (asked once).
TEST_F(LocalNotificationsTest, TitlesAndBodiesReachTheServerPlainBoundedAndEscapedForMarkup) {
    const QString megabyte(1 << 20, QLatin1Char('m'));
    struct Case {
        QString given;
        QString summary;
        QString plainBody;
        QString markupBody;
    };
    const QString ellipsis(QChar(0x2026));
    const std::vector<Case> cases = {
        {QStringLiteral("<b>bold</b> & <a href=\"https://evil.example\">x</a><img src=\"https://evil.example/p.png\"/>"),
         QStringLiteral("<b>bold</b> & <a href=\"https://evil.example\">x</a><img src=\"https://evil.example/p.png\"/>"),
         QStringLiteral("<b>bold</b> & <a href=\"https://evil.example\">x</a><img src=\"https://evil.example/p.png\"/>"),
         QStringLiteral("&lt;b&gt;bold&lt;/b&gt; &amp; &lt;a href=&quot;https://evil.example&quot;&gt;x&lt;/a&gt;&lt;img "
                        "src=&quot;https://evil.example/p.png&quot;/&gt;")},
        {QStringLiteral("fish &amp; chips's"), QStringLiteral("fish &amp; chips's"), QStringLiteral("fish &amp; chips's"),
         QStringLiteral("fish &amp;amp; chips&apos;s")},
        {QStringLiteral("bell\a esc\x1b[31m nul") + QChar(0) + QStringLiteral("end\u0085"), QStringLiteral("bell esc[31m nulend"),
         QStringLiteral("bell esc[31m nulend"), QStringLiteral("bell esc[31m nulend")},
        {QStringLiteral("invoice\u202Egpj.exe \u2066x\u2069\u200F\u061C"), QStringLiteral("invoicegpj.exe x"),
         QStringLiteral("invoicegpj.exe x"), QStringLiteral("invoicegpj.exe x")},
        {QStringLiteral("two\nlines\tand tab"), QStringLiteral("two lines and tab"), QStringLiteral("two\nlines and tab"),
         QStringLiteral("two\nlines and tab")},
        {megabyte, QString(DesktopNotifications::kMaxSummaryLength, QLatin1Char('m')) + ellipsis,
         QString(DesktopNotifications::kMaxBodyLength, QLatin1Char('m')) + ellipsis,
         QString(DesktopNotifications::kMaxBodyLength, QLatin1Char('m')) + ellipsis},
        {QString(300, QChar(0x00E9)) + QStringLiteral("\U0001F600"), QString(200, QChar(0x00E9)) + ellipsis,
         QString(300, QChar(0x00E9)) + QStringLiteral("\U0001F600"), QString(300, QChar(0x00E9)) + QStringLiteral("\U0001F600")},
    };
    for (const bool markup : {false, true}) {
        server.capabilities = markup ? QStringList{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")}
                                     : QStringList{QStringLiteral("actions"), QStringLiteral("body")};
        start();
        server.notified.clear();
        for (const Case& c : cases) {
            run(service->showNotification({c.given, c.given, std::nullopt}));
            ASSERT_TRUE(busUntil([&] { return !server.notified.empty(); }));
            const auto shown = server.notified.back();
            server.notified.clear();
            const std::string trace = c.given.left(80).toStdString();
            EXPECT_EQ(shown.summary, c.summary) << trace;
            EXPECT_EQ(shown.body, markup ? c.markupBody : c.plainBody) << trace;
        }
    }
}

TEST_F(LocalNotificationsTest, CancellingDerivesTheNextIdFromWhatIsLeft) {
    for (int i = 0; i < 8; ++i) show("n");
    // The user dismisses all but 3 and 7.
    for (const auto& n : server.notified)
        if (n.id != 4 && n.id != 8) server.dismiss(n.id);
    ASSERT_TRUE(busUntil([&] { return desktop->shownIds() == std::vector<int>{3, 7}; }));
    run(service->scheduleNotification(reminder("later", 3600s)));  // id 8, pending
    run(service->cancelPendingNotifications());
    EXPECT_TRUE(service->pendingIds().empty());
    EXPECT_EQ(show("after pending"), 8);

    run(service->scheduleNotification(reminder("later", 3600s)));  // id 9, pending
    run(service->cancelActiveNotifications());
    EXPECT_TRUE(busUntil([&] { return desktop->shownIds().empty(); }));
    EXPECT_EQ(server.closeRequests.size(), 3u);
    EXPECT_EQ(show("after active"), 10);

    run(service->cancelAllNotifications());
    EXPECT_TRUE(service->pendingIds().empty());
    EXPECT_EQ(show("after all"), 0);
}

TEST_F(LocalNotificationsTest, AReminderArrivesAtItsMomentAndSurvivesARestart) {
    const int soon = run(service->scheduleNotification(reminder("Soon", 2s, "/tasks/soon")));
    const int later = run(service->scheduleNotification(reminder("Later", 60s, "/tasks/later")));
    EXPECT_EQ(QFileInfo(pendingFile).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    clock.elapse(1900ms);
    settle();
    EXPECT_TRUE(server.notified.empty());
    clock.elapse(100ms);
    ASSERT_TRUE(busUntil([&] { return server.notified.size() == 1; }));
    EXPECT_EQ(server.notified[0].summary, "Soon");
    EXPECT_EQ(service->pendingIds(), std::vector<int>{later});

    // The helper stops; its reminder's moment passes while it is gone.
    service.reset();
    desktop.reset();
    clock.elapse(120s);
    start();
    clock.flush();
    ASSERT_TRUE(busUntil([&] { return server.notified.size() == 2; }));
    EXPECT_EQ(server.notified[1].summary, "Later");
    EXPECT_TRUE(service->pendingIds().empty());
    // The counter goes on after the largest id still known (the shown "Later").
    EXPECT_EQ(run(service->scheduleNotification(reminder("Next", 5s))), later + 1);
    EXPECT_GT(later, soon);

    std::vector<QString> links;
    auto watching = service->onNotificationLink().listen([&](const QString& path) { links.push_back(path); });
    server.invokeAction(server.notified[1].id, QStringLiteral("default"));
    ASSERT_TRUE(busUntil([&] { return !links.empty(); }));
    EXPECT_EQ(links.front(), "/tasks/later");
}

// The wall clock as a user sets it: the fake clock's elapsed time moved by a shift, while the
// timers go on counting elapsed time (as real timers do when the clock is set).
class SetWallClock final : public kit::Clock {
public:
    explicit SetWallClock(const kit::FakeClock& elapsed) : elapsed_(elapsed) {}
    std::int64_t nowMicros() const override { return elapsed_.nowMicros() + shift_; }
    void set(std::chrono::seconds by) { shift_ += std::chrono::microseconds(by).count(); }

private:
    const kit::FakeClock& elapsed_;
    std::int64_t shift_ = 0;
};

TEST_F(LocalNotificationsTest, RemindersFollowTheWallClockSetBackAndForward) {
    SetWallClock wall(clock);
    kit::ClockScope wallScope(wall, clock);
    const auto shown = [&] {
        settle();
        std::vector<QString> titles;
        for (const auto& n : server.notified) titles.push_back(n.summary);
        return titles;
    };
    run(service->scheduleNotification(reminder("In 45 s", 45s)));
    run(service->scheduleNotification(reminder("In 120 s", 120s)));
    // Set back an hour: 60 s later by the timers, neither moment is reached on the clock.
    wall.set(-3600s);
    clock.elapse(60s);
    EXPECT_TRUE(shown().empty());
    // Set forward again (60 s after the schedule): the first moment passed meanwhile and fires
    // at once; the second fires when it is reached, each once.
    wall.set(3600s);
    clock.elapse(1s);
    ASSERT_TRUE(busUntil([&] { return server.notified.size() == 1; }));
    EXPECT_EQ(shown(), std::vector<QString>{QStringLiteral("In 45 s")});
    clock.elapse(58s);
    EXPECT_EQ(shown().size(), 1u);
    clock.elapse(2s);
    ASSERT_TRUE(busUntil([&] { return server.notified.size() == 2; }));
    EXPECT_EQ(shown(), (std::vector<QString>{QStringLiteral("In 45 s"), QStringLiteral("In 120 s")}));
    EXPECT_TRUE(service->pendingIds().empty());

    // Set back for good: a reminder fires when the clock reaches its moment again, not earlier.
    run(service->scheduleNotification(reminder("In 30 s", 30s)));
    wall.set(-600s);
    clock.elapse(60s);
    EXPECT_EQ(shown().size(), 2u);
    clock.elapse(570s);
    ASSERT_TRUE(busUntil([&] { return server.notified.size() == 3; }));
    EXPECT_EQ(shown().back(), QStringLiteral("In 30 s"));
    clock.elapse(120s);
    EXPECT_EQ(shown().size(), 3u);
}

TEST_F(LocalNotificationsTest, APastMomentFailsBeforeAnythingIsScheduled) {
    try {
        run(service->scheduleNotification(reminder("Gone", -1s)));
        FAIL() << "scheduled in the past";
    } catch (const kit::ArgumentError& error) {
        EXPECT_EQ(error.name(), "notifyAt");
        EXPECT_EQ(error.message(), "Cannot schedule a notification in the past.");
    }
    EXPECT_TRUE(service->pendingIds().empty());
    EXPECT_FALSE(QFileInfo::exists(pendingFile));
    EXPECT_EQ(show("first"), 0);
}

// From a sign-out on, a reminder asked for is refused and nothing is stored; once the gate
// opens again (the next account signed in) reminders are scheduled as before.
TEST_F(LocalNotificationsTest, AReminderAskedForWhileSchedulingIsClosedFailsAndStoresNothing) {
    bool signedOut = true;
    service->closeSchedulingWhile([&] { return signedOut; });
    try {
        run(service->scheduleNotification(reminder("Later", 60s)));
        FAIL() << "scheduled while signed out";
    } catch (const kit::StateError& error) {
        EXPECT_EQ(error.message(), "Cannot schedule a notification while signed out.");
    }
    EXPECT_TRUE(service->pendingIds().empty());
    EXPECT_FALSE(QFileInfo::exists(pendingFile));
    signedOut = false;
    EXPECT_EQ(run(service->scheduleNotification(reminder("Later", 60s))), 0);
    EXPECT_EQ(service->pendingIds(), std::vector<int>{0});
    EXPECT_TRUE(QFileInfo::exists(pendingFile));
}

}  // namespace
}  // namespace quillane
