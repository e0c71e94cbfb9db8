// Sign-in across the real processes: the staged quillane's window signs in with the stand-in
// backend's e-mail link through the staged zynhelper, and follows the application state.
#include "tests/e2e/device_rig.h"
#include "tests/e2e/e2e_support.h"

#include "devserver/testing/dev_server_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <chrono>

namespace quillane::host {
namespace {

using namespace e2e;
using devserver::testing::DevServerProcess;

class SignInAcrossProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(xvfb_.display().isEmpty()) << "no X server";
        ASSERT_TRUE(server_.start()) << server_.errorString().toStdString();
        env_ = standInAppEnvironment(runtime_, xvfb_.display(), server_.baseUrl());
    }
    void TearDown() override {
        end_process(app_);
        // The helper the application launched ends a second after its last window.
    }

    // Asks the stand-in for a sign-in e-mail and reads the link from its outbox.
    QString requestLink(const QString& email) {
        const auto sent = server_.request("POST", "/send-sign-in-email", DevServerProcess::clientHeaders(),
                                          QByteArray(R"({"email":")") + email.toUtf8() + "\"}");
        EXPECT_EQ(sent.status, 200);
        const QDir outbox(QDir(server_.dataDir()).filePath("outbox"));
        const QStringList mails = outbox.entryList(QDir::Files, QDir::Name);
        if (mails.isEmpty()) return {};
        QFile mail(outbox.filePath(mails.back()));
        EXPECT_TRUE(mail.open(QIODevice::ReadOnly));
        return QRegularExpression("(http\\S+)").match(QString::fromUtf8(mail.readAll())).captured(1);
    }

    void start_app() {
        app_.setProcessEnvironment(env_);
        app_.setProcessChannelMode(QProcess::SeparateChannels);
        app_.start(QUILLANE_STAGED_APP, {});
        ASSERT_TRUE(app_.waitForStarted(kTimeoutMs));
    }
    bool saw(LineReader& lines, const QString& expected) {
        const bool found = lines.find([&](const QString& l) { return l == expected; }).has_value();
        EXPECT_TRUE(found) << "no \"" << expected.toStdString() << "\" in:\n"
                           << lines.transcript().toStdString() << "\n" << app_.readAllStandardError().toStdString();
        return found;
    }

    // Waits until the helper's integrations table holds `count` rows, reading the window's lines
    // meanwhile.
    bool waitForIntegrations(LineReader& lines, int count) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kTimeoutMs) {
            lines.poll();
            QDirIterator found(runtime_.home.path(), {QStringLiteral("db.sqlite")}, QDir::Files, QDirIterator::Subdirectories);
            if (found.hasNext() && databaseValue(found.next(), "SELECT count(*) FROM integrations") == json(count)) return true;
            QThread::msleep(50);
        }
        return false;
    }

    Xvfb xvfb_;
    Runtime runtime_;
    DevServerProcess server_;
    QProcessEnvironment env_;
    QProcess app_;
};

TEST_F(SignInAcrossProcesses, TheOutboxLinkSignsInAndTheNewAccountConnects) {
    const QString link = requestLink("new@example.com");
    ASSERT_FALSE(link.isEmpty());
    env_.insert("QUILLANE_E2E_SIGN_IN_EMAIL", "new@example.com");
    env_.insert("QUILLANE_E2E_SIGN_IN_LINK", link);
    env_.insert("QUILLANE_E2E_SIGN_IN_CREATE_ACCOUNT", "1");
    start_app();
    LineReader lines(app_);
    ASSERT_TRUE(saw(lines, "SIGN-IN app-state unauthenticated"));
    ASSERT_TRUE(saw(lines, "SIGN-IN login ok"));
    ASSERT_TRUE(saw(lines, "SIGN-IN app-state onboarding:password"));
    ASSERT_TRUE(saw(lines, "SIGN-IN account created"));
    ASSERT_TRUE(saw(lines, "SIGN-IN app-state authenticated:true"));
    EXPECT_TRUE(saw(lines, "SIGN-IN authenticated-state 1"));
    // The helper's socket joined the monitor with the signed-in user's token.
    const auto requests = server_.control("requests").json();
    bool created = false;
    for (const auto& request : requests["requests"]) created = created || (request["path"] == "/account" && request["method"] == "POST");
    EXPECT_TRUE(created);
    // The connection's catch-up joined the integrations channel, whose join refreshed the
    // catalogue into the helper's database: the stand-in offers each user one integration.
    EXPECT_TRUE(waitForIntegrations(lines, 1)) << lines.transcript().toStdString();
}

// The identity service's "invalid-action-code" arrives as an AuthenticationException whose
// text carries "[auth/invalid-action-code]".
TEST_F(SignInAcrossProcesses, AUsedLinkArrivesAsAnInvalidActionCode) {
    const QString link = requestLink("used@example.com");
    ASSERT_FALSE(link.isEmpty());
    const QString code = QRegularExpression("code=([^&]+)").match(link).captured(1);
    ASSERT_EQ(server_.request("POST", "/sign-in/email-link", DevServerProcess::clientHeaders(),
                              QByteArray(R"({"email":"used@example.com","code":")") + code.toUtf8() + "\"}")
                  .status,
              200);
    env_.insert("QUILLANE_E2E_SIGN_IN_EMAIL", "used@example.com");
    env_.insert("QUILLANE_E2E_SIGN_IN_LINK", link);
    start_app();
    LineReader lines(app_);
    EXPECT_TRUE(saw(lines, "SIGN-IN login failed AuthenticationException"));
    EXPECT_TRUE(saw(lines, "SIGN-IN app-state unauthenticated"));
}

// Devices whose helpers write their connection steps: the application-state logger only
// writes with every logger on.
class LoggingDevices : public LoggingStandInDevices {
protected:
    // The lines the device's window and helper logged since the last start of the window: the
    // loggers' lines on standard output (read anew from that start), and standard error from
    // `from` (the size of its file then).
    QStringList loggedSince(const Device& device, qint64 from) const {
        QStringList lines = device.lines->transcript().split(u'\n');
        QFile file(device.logFile());
        if (file.open(QIODevice::ReadOnly) && file.seek(from)) lines += QString::fromUtf8(file.readAll()).split(u'\n');
        return lines;
    }
    // The end of those lines, for failure messages.
    std::string since(const Device& device, qint64 from) const { return loggedSince(device, from).join(u'\n').right(6000).toStdString(); }
    static int linesWith(const QStringList& lines, const QString& text) {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(text); }));
    }
    // How many probe lines equal to `line` the window printed since its last start.
    static int printed(const Device& device, const QString& line) {
        const QStringList lines = device.lines->transcript().split(u'\n');
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // Waits for one more probe line `line` than the `before` there were.
    bool printedAgain(const Device& device, const QString& line, int before, int timeoutMs = 60000) {
        return until([&] { return printed(device, line) > before; }, timeoutMs);
    }
    // How many of the device's lines since its last start hold `text`.
    int loggedCount(const Device& device, const QString& text) const { return linesWith(loggedSince(device, 0), text); }
};

// A device signed in with tokens that live 200 s, so that every stored token is inside the
// five minutes before its end in which a read refreshes it.
class OfflineRestart : public LoggingDevices {
protected:
    void SetUp() override {
        server_.setTokenLifetime(std::chrono::seconds(200));
        LoggingDevices::SetUp();
    }

    int refreshes() {
        int found = 0;
        const auto recorded = server_.control("requests").json();
        for (const auto& request : recorded["requests"])
            found += request["path"] == "/sign-in/refresh" && request["method"] == "POST" && !request["bearer_user"].is_null();
        return found;
    }
};

TEST_F(OfflineRestart, TheStoredSignInOpensOfflineAndIsConfirmedOnceTheBackendIsBackWithoutASecondStart) {
    Device& device = firstDevice(QStringLiteral("offline"), QStringLiteral("offline@example.com"));
    ASSERT_FALSE(HasFailure());
    qint64 restartedAt = 0;
    // The window and its helper end; the backend goes down before they start again.
    ASSERT_TRUE(restartDevice(device, [&] {
        server_.stop();
        restartedAt = QFileInfo(device.logFile()).size();
    }));
    ASSERT_TRUE(saw(device, "SIGN-IN app-state authenticated:false"));
    // The helper keeps trying to reach the backend meanwhile; the window stays signed in.
    ASSERT_TRUE(until([&] { return linesWith(loggedSince(device, restartedAt), "Failed to start connection") >= 1; }, 60000))
        << since(device, restartedAt);

    ASSERT_TRUE(server_.restart()) << server_.errorString().toStdString();
    ASSERT_TRUE(saw(device, "SIGN-IN app-state authenticated:true"));
    EXPECT_TRUE(until([&] { return linesWith(loggedSince(device, restartedAt), "Authenticated state changed to AuthenticatedState.ok") >= 1; }))
        << since(device, restartedAt);
    EXPECT_TRUE(until([&] { return refreshes() >= 1; })) << "the stored token was not refreshed";
    EXPECT_TRUE(until([&] { return linesWith(loggedSince(device, restartedAt), "Connection started") == 1; }, 60000))
        << since(device, restartedAt);
    const QStringList logged = loggedSince(device, restartedAt);
    // One start: the provider's confirmation did not start the connection again.
    EXPECT_EQ(linesWith(logged, "AuthenticatedService.startConnection() was already called"), 0) << since(device, restartedAt);
    EXPECT_EQ(linesWith(logged, "Connection started"), 1) << since(device, restartedAt);
    int monitorJoins = 0;
    const auto socketLog = server_.control("socket-log").json();
    for (const auto& entry : socketLog["entries"])
        monitorJoins += entry["kind"] == "join" && entry["topic"] == "monitor";
    EXPECT_EQ(monitorJoins, 1) << socketLog.dump() << "\n" << since(device, restartedAt);
}

// The monitor's flags set by the stand-in's control while a device is signed in.
class MonitorByControl : public LoggingDevices {
protected:
    void setMonitor(const json& update) { ASSERT_EQ(server_.control("monitor", update).status, 200); }
    // The domain channels joined since the socket log was last read.
    std::vector<std::string> domainJoins() {
        std::vector<std::string> topics;
        const auto log = server_.control("socket-log", {{"clear", true}}).json();
        for (const auto& entry : log["entries"]) {
            const std::string topic = entry.value("topic", std::string());
            if (entry.value("kind", std::string()) == "join" && topic != "monitor") topics.push_back(topic);
        }
        return topics;
    }
};

TEST_F(MonitorByControl, MaintenanceAndAnUpgradeKeepTheEnginesOutUntilTheyClear) {
    Device& device = firstDevice(QStringLiteral("monitor"), QStringLiteral("monitor@example.com"));
    ASSERT_FALSE(HasFailure());
    const auto user = server_.mintToken("monitor@example.com");
    ASSERT_TRUE(user);
    ASSERT_TRUE(until([&] { return loggedCount(device, "INFO: Synced with server") >= 1; }, 60000)) << since(device, 0);
    const QString okLine = QStringLiteral("SIGN-IN authenticated-state 1");

    // Maintenance: the engines are left, and a new connection joins none of them.
    setMonitor({{"maintenance_mode", true}});
    ASSERT_TRUE(saw(device, "SIGN-IN authenticated-state 4"));
    ASSERT_TRUE(until([&] { return loggedCount(device, "INFO: Left sync engines") >= 1; })) << since(device, 0);
    domainJoins();
    ASSERT_EQ(server_.control("drop", {{"userId", user->userId.toStdString()}}).status, 200);
    ASSERT_TRUE(until([&] { return loggedCount(device, "Not joining channels or syncing with server.") >= 1; }, 60000)) << since(device, 0);
    EXPECT_EQ(domainJoins(), std::vector<std::string>());

    // Cleared: the engines join again and a sync runs.
    int synced = loggedCount(device, "INFO: Synced with server");
    const int oksInMaintenance = printed(device, okLine);
    setMonitor({{"maintenance_mode", false}});
    ASSERT_TRUE(printedAgain(device, okLine, oksInMaintenance));
    EXPECT_TRUE(until([&] { return loggedCount(device, "INFO: Synced with server") > synced; }, 60000)) << since(device, 0);
    EXPECT_FALSE(domainJoins().empty());

    // An upgrade is demanded; an unreadable version keeps it; a version not above this app's
    // clears it, and the engines join again and sync.
    setMonitor({{"app_required_version", "99.0.0"}});
    ASSERT_TRUE(saw(device, "SIGN-IN authenticated-state 3"));
    const int oks = printed(device, okLine);
    const int updates = loggedCount(device, "Monitor channel updated:");
    setMonitor({{"app_required_version", "garbage"}});
    ASSERT_TRUE(until([&] { return loggedCount(device, "Monitor channel updated:") > updates; })) << since(device, 0);
    EXPECT_EQ(printed(device, okLine), oks);
    domainJoins();
    synced = loggedCount(device, "INFO: Synced with server");
    setMonitor({{"app_required_version", "2.0.0"}});
    ASSERT_TRUE(printedAgain(device, okLine, oks));
    EXPECT_TRUE(until([&] { return loggedCount(device, "INFO: Synced with server") > synced; }, 60000)) << since(device, 0);
    EXPECT_FALSE(domainJoins().empty());
}

}  // namespace
}  // namespace quillane::host
