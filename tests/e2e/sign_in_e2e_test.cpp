// Sign-in across the real processes: the staged quillane's window signs in with the stand-in
// backend's e-mail link through the staged zynhelper, and follows the application state.
#include "tests/e2e/device_rig.h"
#include "tests/e2e/e2e_support.h"

#include "devserver/testing/dev_server_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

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
}

TEST_F(SignInAcrossProcesses, AUsedLinkArrivesAsEmailLinkExpired) {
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
    EXPECT_TRUE(saw(lines, "SIGN-IN login failed EmailLinkExpiredException"));
    EXPECT_TRUE(saw(lines, "SIGN-IN app-state unauthenticated"));
}

// A device signed in with tokens that live 200 s, so that every stored token is inside the
// five minutes before its end in which a read refreshes it.
class OfflineRestart : public StandInDevices {
protected:
    void SetUp() override {
        server_.setTokenLifetime(std::chrono::seconds(200));
        // The helper's connection steps are written by its application-state logger, which
        // only writes with every logger on.
        qputenv("QUILLANE_E2E_LOG_ALL_LOGGERS", "1");
        StandInDevices::SetUp();
    }
    void TearDown() override {
        StandInDevices::TearDown();
        qunsetenv("QUILLANE_E2E_LOG_ALL_LOGGERS");
    }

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
    EXPECT_TRUE(saw(device, "SIGN-IN authenticated-state 1"));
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

}  // namespace
}  // namespace quillane::host
