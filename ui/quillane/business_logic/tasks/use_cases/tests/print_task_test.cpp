// Printing a task against the stand-in backend: its short link opens only as an http or https
// address, and every other outcome shows the one error snackbar.
#include "devserver/testing/dev_server_process.h"
#include "kit/async/exception.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"
#include "ui/quillane/business_logic/backend/generated_rest_client.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/tasks/use_cases/print_task_use_case.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting.h"
#include "ui/quillane/di/di_container.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using Json = nlohmann::ordered_json;

class SignedIn final : public AuthTokenSource {
public:
    explicit SignedIn(QString token) : token_(std::move(token)) {}
    QCoro::Task<QString> getToken() override {
        QString copy = token_;
        co_return copy;
    }

private:
    QString token_;
};

// Takes the place of the desktop's browser for every scheme a reply could name, so that an
// address the use case lets through is recorded here instead of launched.
class OpenedAddresses : public QObject {
    Q_OBJECT
public:
    static constexpr const char* schemes[] = {"http", "https", "file", "ftp", "javascript", "mailto"};
    OpenedAddresses() {
        for (const char* scheme : schemes) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~OpenedAddresses() override {
        for (const char* scheme : schemes) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QStringList urls;
public slots:
    void open(const QUrl& url) { urls << url.toString(); }
};

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

class PrintTask : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        const auto alice = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(alice);
        registry.registerSingleton<ErrorReportingService>(std::make_shared<RecordingErrorReporting>());
        backend = createZynBackend(registry, httpClientFactory(), QUrl(server.baseUrl()),
                                   {std::make_shared<SignedIn>(alice->token), nullptr});
    }

    // The next short link of the task answers with this status and body text.
    void script(const QString& taskId, int status, const std::string& body) {
        const auto reply = server.control(QStringLiteral("rest-fault"), Json{{"path", ("/short-link/tasks/" + taskId).toStdString()},
                                                                             {"method", "GET"},
                                                                             {"status", status},
                                                                             {"body", body}});
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    }

    // Prints the task; the snackbar messages shown.
    QStringList print(const QString& taskId) {
        QStringList shown;
        kit::testing::awaitNetwork(PrintTaskUseCase(backend, std::make_shared<UrlHandlerImpl>())
                                       .call(taskId, [&shown](const QString& message) { shown << message; }));
        return shown;
    }

    Json requestedPaths() {
        Json paths = Json::array();
        const Json requests = server.control(QStringLiteral("requests"), Json{{"clear", true}}).json()["requests"];
        for (const auto& r : requests) paths.push_back(r["path"]);
        return paths;
    }

    devserver::testing::DevServerProcess server;
    DIContainer registry;
    std::shared_ptr<ZynBackend> backend;
    OpenedAddresses opened;
};

TEST_F(PrintTask, OpensOnlyAWebAddressAndShowsTheErrorOtherwise) {
    const QStringList error{QStringLiteral("Unable to fetch the print page!")};
    const struct {
        int status;  // 0: not scripted, the stand-in answers itself
        std::string body;
        QStringList opened;
    } cases[] = {
        {200, R"({"url":"https://print.example/t/1"})", {"https://print.example/t/1"}},
        {200, R"({"url":"http://127.0.0.1:9/t/2"})", {"http://127.0.0.1:9/t/2"}},
        {0, "", {}},  // a task the stand-in does not know: 404
        {200, R"({"url":"file:///etc/passwd"})", {}},
        {200, R"x({"url":"javascript:alert(1)"})x", {}},
        {200, R"({"url":"https://"})", {}},
        {200, R"({})", {}},
        {200, R"({"url":null})", {}},
        {200, "not json", {}},
        {500, R"({"error":"down"})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const QString task = newUuid();
        if (c.status != 0) script(task, c.status, c.body);
        opened.urls.clear();
        const auto shown = print(task);
        EXPECT_EQ(opened.urls, c.opened);
        EXPECT_EQ(shown, c.opened.isEmpty() ? error : QStringList());
    }
}

TEST_F(PrintTask, TheTaskIdIsOnePathSegmentAndALostServerIsTheSameError) {
    requestedPaths();
    // Slashes, dots, '?' and '#' are escaped inside the one segment. The stand-in splits a path
    // on "/" before decoding each segment and records the decoded path of what it routes, so
    // each id arrives whole as the last segment: unescaped, the first would have climbed to
    // "/short-link/account" and the second lost its tail to a query and a fragment. A bare ".."
    // is never sent.
    for (const char* id : {"../account", "a b?c=1#d", ".."}) {
        EXPECT_EQ(print(QString::fromLatin1(id)), QStringList{"Unable to fetch the print page!"}) << id;
    }
    EXPECT_EQ(requestedPaths(), (Json::array({"/short-link/tasks/../account", "/short-link/tasks/a b?c=1#d"})));
    server.stop();
    EXPECT_EQ(print(newUuid()), QStringList{"Unable to fetch the print page!"});
    EXPECT_TRUE(opened.urls.isEmpty());
}

}  // namespace
}  // namespace quillane::testing

#include "print_task_test.moc"
