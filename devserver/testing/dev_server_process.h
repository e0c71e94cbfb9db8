#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>

namespace devserver::testing {

struct DevServerToken {
    QString token;
    QString userId;
};

struct HttpResult {
    int status = 0;  // 0 when no answer came
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;  // names lower-cased, in the order received

    // The first header of that (lower-case) name; empty without one.
    QByteArray header(const QByteArray& name) const;

    nlohmann::ordered_json json() const;
};

// Runs the real quillane-devserver for a test: on 127.0.0.1 with a free port and a data folder
// (a fresh temporary one unless given), until stop() or destruction. Every wait is bounded.
//
//   DevServerProcess server;
//   ASSERT_TRUE(server.start()) << server.errorString().toStdString();
//   auto alice = server.mintToken("alice@example.com");
//   QWebSocket socket; socket.open(server.socketUrl(alice->token));
class DevServerProcess {
public:
    explicit DevServerProcess(QString dataDir = {});
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    // Starts the server and waits for its "listening on" line.
    bool start(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Starts it again after stop() on the port it had, so that clients find it where it was.
    bool restart(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Stops it and starts it on the port it had over a new, empty data folder of its own: a
    // backend that no longer knows any account, token or event it held.
    bool restartOnEmptyFolder(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // The lifetime of the ID tokens its sign-in endpoints issue from the next start on
    // (--ttl; the server's default unless set).
    void setTokenLifetime(std::chrono::seconds lifetime) { tokenLifetime_ = lifetime; }
    // Stops it (SIGTERM, then SIGKILL after a grace period). The data folder stays.
    void stop();
    bool isRunning() const;
    // The server's process id while it runs, else 0.
    qint64 processId() const;

    QString errorString() const { return error_; }
    QString dataDir() const { return dataDir_; }
    quint16 port() const { return port_; }
    QString baseUrl() const;
    // ws://127.0.0.1:<port>/socket/websocket?token=<token>&vsn=2.0.0
    QUrl socketUrl(const QString& token) const;

    // An ID token for the address, creating its account (the server's "token" command).
    std::optional<DevServerToken> mintToken(const QString& email,
                                            std::optional<std::chrono::seconds> lifetime = std::nullopt);
    // A token for the address whose account, when missing, is made with the id `uuid`: an
    // account the backend has back from elsewhere.
    std::optional<DevServerToken> mintTokenOfAccount(const QString& email, const QString& uuid);
    // A token of an identity that signed in but has no account yet (GET "/account" answers 404
    // until POST "/account" creates it).
    std::optional<DevServerToken> mintUnregisteredToken(const QString& email);
    // Seeds `count` tasks of the address into the store (the server's "seed-tasks" command), with
    // `inInbox` each also added at the top of the account's Inbox box, with `due` each due that day; its {"userId", "tasks",
    // "events"}.
    std::optional<nlohmann::ordered_json> seedTasks(const QString& email, qint64 count, qint64 labels = 0, bool inInbox = false,
                                                    const QString& due = QString());
    // Seeds a list of the address whose body holds `lines` task lines, first in the
    // sidebar's top items (the server's "seed-list" command); its {"userId", "listId", "tasks",
    // "events"}.
    std::optional<nlohmann::ordered_json> seedList(const QString& email, qint64 lines, const QString& title = QStringLiteral("Seeded list"));
    // The key of the control endpoint (read from the data folder).
    QByteArray controlKey() const;
    // POST /_control/<command> with the body.
    HttpResult control(const QString& command, const nlohmann::ordered_json& body = nlohmann::ordered_json::object());
    // One HTTP request to the server (blocking, bounded).
    HttpResult request(const QByteArray& method, const QString& pathAndQuery,
                       const QList<QPair<QByteArray, QByteArray>>& headers = {}, const QByteArray& body = {});
    // The three headers the client sends with every REST call, with the token's bearer.
    static QList<QPair<QByteArray, QByteArray>> clientHeaders(const QString& token = {});

    // The executable: $QUILLANE_DEVSERVER when set, else the one this build staged.
    static QString executable();

private:
    std::optional<DevServerToken> runTokenCommand(QStringList args);
    // Runs a seeding command of the server on this data folder: its JSON answer, or none (error_).
    std::optional<nlohmann::ordered_json> runSeedCommand(const QString& name, const QString& email, const QStringList& options);
    bool startListening(quint16 port, std::chrono::milliseconds timeout);

    std::unique_ptr<QTemporaryDir> ownDir_;
    QString dataDir_;
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
    std::optional<std::chrono::seconds> tokenLifetime_;
    QString error_;
};

}  // namespace devserver::testing
