/*
 * Tests the error reporting service that writes to a file, the factory that may put a log in front
 * of it, and the redaction of secrets. The file tests share a fixture with a temporary directory:
 * they run each call to its end, then parse the reports file back, one JSON object per line, and
 * check its content and order. The redaction tests call the free functions directly and need no
 * file.
 */
#include "ui/quillane/business_logic/error_reporting/remote_error_reporting_service.h"
#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"

#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "kit/async/wait.h"
#include "kit/json/json.h"
#include "ui/quillane/utils/loggers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane {
namespace {

// An exception whose type name is chosen at run time, so a test can imitate types by name without
// having their classes.
class NamedFailure : public kit::Exception {
public:
    NamedFailure(QString type, QString message) : Exception(std::move(message)), type_(std::move(type)) {}
    QString typeName() const override { return type_; }

private:
    QString type_;
};

std::vector<kit::Json> readLines(const QString& path) {
    QFile file(path);
    std::vector<kit::Json> out;
    // A file that cannot be opened reads as no reports, which lets a test expect emptiness before
    // anything was written.
    if (!file.open(QIODevice::ReadOnly)) return out;
    for (const auto& line : file.readAll().split('\n')) {
        // The newline that ends the last report leaves an empty piece after the split, which is no
        // JSON and is skipped.
        if (!line.isEmpty()) out.push_back(kit::parseJson(line));
    }
    return out;
}

// Each test gets its own fixture object, and with it a new temporary directory that is removed
// afterwards, so no reports carry over.
struct ReporterFixture : ::testing::Test {
    QTemporaryDir dir;
    // The "reports" directory is not made here, so the service has to create it before its first
    // write.
    QString path() const { return dir.path() + QStringLiteral("/reports/errors.jsonl"); }
};

TEST_F(ReporterFixture, WritesReportsWithUserContextAndBreadcrumbsSinceThePreviousReport) {
    RemoteErrorReportingService service(QStringLiteral("dsn"), path());
    kit::runPostedUntilDone(service.init());
    // The second init must do nothing: the count stays at 1.
    kit::runPostedUntilDone(service.init());
    EXPECT_EQ(service.initCount(), 1);
    kit::runPostedUntilDone(service.setUserIdentifier(QStringLiteral("user-1")));
    kit::runPostedUntilDone(service.setContext(QStringLiteral("Push notifications"), kit::Json{{"enabled", true}}));
    // The token in this message must be gone by the time the breadcrumb is written out, while the
    // vsn parameter after it survives.
    kit::runPostedUntilDone(service.addBreadcrumb({.message = QStringLiteral("Connected to socket?token=abc&vsn=2.0.0"),
                                                   .category = QStringLiteral("websocket"),
                                                   .level = LogLevel::warning}));
    kit::runPostedUntilDone(service.logException(std::make_exception_ptr(kit::StateError(QStringLiteral("boom"))),
                                                 QStringLiteral("#0 main"), {"http", "/v1/me", "500"}));
    // Sent after the exception to show that a report uses up the breadcrumbs: its own list is
    // empty, though none was cleared by hand.
    kit::runPostedUntilDone(service.logWarning(QStringLiteral("careful"), {}));

    auto lines = readLines(path());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["exception"], "StateError: boom");
    EXPECT_EQ(lines[0]["fingerprint"], kit::Json::array({"http", "/v1/me", "500"}));
    EXPECT_EQ(lines[0]["user"], "user-1");
    EXPECT_EQ(lines[0]["contexts"]["Push notifications"]["enabled"], true);
    ASSERT_EQ(lines[0]["breadcrumbs"].size(), 1u);
    EXPECT_EQ(lines[0]["breadcrumbs"][0]["message"], "Connected to socket?token=<redacted>&vsn=2.0.0");
    EXPECT_EQ(lines[0]["breadcrumbs"][0]["level"], "warning");
    EXPECT_EQ(lines[1]["message"], "careful");
    // An empty fingerprint is left out of the line altogether, not written as an empty array.
    EXPECT_FALSE(lines[1].contains("fingerprint"));
    EXPECT_TRUE(lines[1]["breadcrumbs"].empty());
    // Neither the group nor others may read the file.
    EXPECT_EQ(QFile(path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

// The type name decides whether a failure is dropped. A plain exception whose text merely begins
// with "SocketException" is still written, as happens when a failure arrives already turned into
// text.
TEST_F(ReporterFixture, DropsSocketLevelFailuresButNotTheirForwardedText) {
    RemoteErrorReportingService service(QStringLiteral("dsn"), path());
    for (const auto* type : {"PhoenixException", "WebSocketChannelException", "SocketException"}) {
        kit::runPostedUntilDone(service.logException(
            std::make_exception_ptr(NamedFailure(QString::fromLatin1(type), QStringLiteral("closed"))), {}));
    }
    EXPECT_TRUE(readLines(path()).empty());
    kit::runPostedUntilDone(service.logException(
        std::make_exception_ptr(kit::Exception(QStringLiteral("SocketException: closed"))), {}));
    EXPECT_EQ(readLines(path()).size(), 1u);
}

// Reports are counted per kind, and the fingerprint makes the kind where there is one: the "bad
// frame" texts all differ, yet share one limit.
TEST_F(ReporterFixture, RepeatedReportsOfOneKindAreLimitedPerWindow) {
    kit::FakeClock clock;
    // Time moves only through the fake clock, so all reports before the elapse below fall into one
    // window however slowly the test runs.
    kit::ClockScope scope(clock, clock);
    RemoteErrorReportingService service(QStringLiteral("dsn"), path());
    const QStringList frames{"ipc", "undecodable"};
    for (int i = 0; i < 25; ++i) kit::runPostedUntilDone(service.logWarning(QStringLiteral("bad frame %1").arg(i), frames));
    // Another kind, and the same text without a fingerprint, each counted on its own.
    for (int i = 0; i < 12; ++i) {
        kit::runPostedUntilDone(service.logException(std::make_exception_ptr(kit::StateError(QStringLiteral("same"))), {}));
    }
    kit::runPostedUntilDone(service.logWarning(QStringLiteral("other"), {"other"}));
    auto lines = readLines(path());
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[9]["message"], "bad frame 9");
    EXPECT_EQ(lines[10]["exception"], "StateError: same");
    EXPECT_EQ(lines[20]["message"], "other");

    // Once the window has passed, the next report of the kind is written again and carries the
    // number held back before it: 25 - 10 = 15.
    clock.elapse(RemoteErrorReportingService::reportWindow);
    kit::runPostedUntilDone(service.logWarning(QStringLiteral("bad frame again"), frames));
    lines = readLines(path());
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[21]["message"], "bad frame again");
    EXPECT_EQ(lines[21]["suppressed"], 15);
}

// Fills the file past its limit once, then checks that both files keep within the limit and that
// no report was lost between them.
TEST_F(ReporterFixture, TheReportsFileIsRotatedKeepingThePreviousOne) {
    RemoteErrorReportingService service(QStringLiteral("dsn"), path());
    const QString filler(100 * 1024, u'x');
    // About one and a half files' worth, enough for one rotation but not for two. Were the limit 1
    // MiB, this would be 10 * 3 / 2 = 15 reports.
    const int reports = int(RemoteErrorReportingService::maxFileBytes / (100 * 1024)) * 3 / 2;
    for (int i = 0; i < reports; ++i) {
        // A fingerprint of its own for each report keeps the limit per kind from holding any back,
        // and serves as its running number when read back.
        kit::runPostedUntilDone(service.logWarning(QStringLiteral("%1 %2").arg(i).arg(filler), {QString::number(i)}));
    }
    const QString previous = path() + QStringLiteral(".1");
    EXPECT_LE(QFileInfo(path()).size(), RemoteErrorReportingService::maxFileBytes);
    EXPECT_LE(QFileInfo(previous).size(), RemoteErrorReportingService::maxFileBytes);
    const auto current = readLines(path());
    const auto older = readLines(previous);
    // Both must hold something before front() and back() may be called on them.
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(older.empty());
    // The newest report ends the current file, right after the last one of the previous file.
    EXPECT_EQ(current.back()["fingerprint"], kit::Json::array({std::to_string(reports - 1)}));
    EXPECT_EQ(std::stoi(older.back()["fingerprint"][0].get<std::string>()) + 1,
              std::stoi(current.front()["fingerprint"][0].get<std::string>()));
    // The rotated file keeps the closed permissions too.
    EXPECT_EQ(QFile(previous).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

// Only "true", in whatever case, puts the log in front; "yes" does not count. The file is written
// either way.
TEST_F(ReporterFixture, FactoryFansOutToTheLogFirstOnlyWhenTheFlagIsTrue) {
    std::vector<QString> logged;
    // Lets records of every level through, so an empty list below means that nothing was logged
    // and not that it was filtered out.
    errorReportingServiceLogger().registry().root().setLevel(zyn::Level::ALL);
    errorReportingServiceLogger().onRecord([&](const zyn::LogRecord& record) { logged.push_back(record.message); });

    auto plain = ErrorReportingServiceFactory::create(QStringLiteral("yes"), QStringLiteral("dsn"), path());
    kit::runPostedUntilDone(plain->logWarning(QStringLiteral("one"), {}));
    EXPECT_TRUE(logged.empty());

    auto both = ErrorReportingServiceFactory::create(QStringLiteral("TRUE"), QStringLiteral("dsn"), path());
    kit::runPostedUntilDone(both->logWarning(QStringLiteral("two"), {}));
    kit::runPostedUntilDone(both->addBreadcrumb({.message = QStringLiteral("only a message")}));
    // The warning and the breadcrumb are both logged at once, and the breadcrumb's text names just
    // the field that was set.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], QStringLiteral("two"));
    EXPECT_EQ(logged[1], QStringLiteral("ErrorReportingService.addBreadcrumb\nmessage: only a message"));
    // One line from each service's warning. The breadcrumb adds none, since it waits for a later
    // report.
    EXPECT_EQ(readLines(path()).size(), 2u);
}

// A secret's value is replaced while its name and the text around it stay, so the line can still
// be read: the value ends at '&' in a query and at the closing quote in JSON.
TEST(SecretRedaction, RemovesTokensBearersAndQueries) {
    EXPECT_EQ(redactSecrets(QStringLiteral("wss://h/socket/websocket?token=a.b.c&vsn=2.0.0")),
              QStringLiteral("wss://h/socket/websocket?token=<redacted>&vsn=2.0.0"));
    EXPECT_EQ(redactSecrets(QStringLiteral("Authorization: Bearer eyJ.x-y_z")),
              QStringLiteral("Authorization: Bearer <redacted>"));
    EXPECT_EQ(redactSecrets(QStringLiteral(R"({"token": "secret","x":1})")),
              QStringLiteral(R"({"token": "<redacted>","x":1})"));
    // redactedUrl is stricter than redactSecrets: user info and fragment vanish and the whole
    // query is replaced, whatever its parameters are called.
    EXPECT_EQ(redactedUrl(QUrl(QStringLiteral("https://u:p@api.example/v1/me?email=a@b#f"))),
              QStringLiteral("https://api.example/v1/me?<redacted>"));
}

// A sign-in link's one-time code and key, also inside a link carried percent-encoded, never reach
// a log, a breadcrumb or a report; refusal codes in JSON answers stay readable.
TEST(SecretRedaction, RemovesSignInCodesAndKeysWhereverTheyStand) {
    // Pairs of a given text and what must be left of it. In the percent-encoded link "%3D" and
    // "%26" act as '=' and '&', so only S3CR3T and K3Y are cut out. "code" is a secret as a query
    // parameter, but not as a JSON field.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Deep link received: '/?mode=signIn&oobCode=C0DE-1&lang=en'"),
         QStringLiteral("Deep link received: '/?mode=signIn&oobCode=<redacted>&lang=en'")},
        {QStringLiteral("http://h/sign-in/email-link?email=a%40b&mode=signIn&oobCode=abc&code=abc&continue_url=x"),
         QStringLiteral("http://h/sign-in/email-link?email=a%40b&mode=signIn&oobCode=<redacted>&code=<redacted>&continue_url=x")},
        {QStringLiteral("route: /?link=https%3A%2F%2Fh%2F%3Fmode%3DsignIn%26oobCode%3DS3CR3T%26apiKey%3DK3Y&x=1"),
         QStringLiteral("route: /?link=https%3A%2F%2Fh%2F%3Fmode%3DsignIn%26oobCode%3D<redacted>%26apiKey%3D<redacted>&x=1")},
        {QStringLiteral("to: /x?apiKey=AIza&password=hunter2&secret=s&signature=sig"),
         QStringLiteral("to: /x?apiKey=<redacted>&password=<redacted>&secret=<redacted>&signature=<redacted>")},
        {QStringLiteral(R"({"oobCode":"abc","password": "p","code":"invalid-action-code"})"),
         QStringLiteral(R"({"oobCode":"<redacted>","password": "<redacted>","code":"invalid-action-code"})")},
        // Words that merely end in a secret's name keep their values.
        {QStringLiteral("/inbox?errorcode=5&barcode=9"), QStringLiteral("/inbox?errorcode=5&barcode=9")},
    };
    for (const auto& [given, redacted] : cases) EXPECT_EQ(redactSecrets(given), redacted) << given.toStdString();
    // An oobCode is enough, with or without mode=signIn, and also when it sits inside an encoded
    // link parameter.
    EXPECT_TRUE(carriesSignInSecret(QUrl(QStringLiteral("quillane://sign-in?mode=signIn&oobCode=abc"))));
    EXPECT_TRUE(carriesSignInSecret(QUrl(QStringLiteral("quillane://app/?oobCode=abc"))));
    EXPECT_TRUE(carriesSignInSecret(QUrl(QStringLiteral("quillane://app/?link=http%3A%2F%2Fh%2F%3FoobCode%3Dabc"))));
    // A token that shares a list is no sign-in secret, and a mode other than signIn does not make
    // one.
    EXPECT_FALSE(carriesSignInSecret(QUrl(QStringLiteral("quillane://app/lists/1?token=share"))));
    EXPECT_FALSE(carriesSignInSecret(QUrl(QStringLiteral("quillane://quick-create?mode=list"))));
}

}  // namespace
}  // namespace quillane
