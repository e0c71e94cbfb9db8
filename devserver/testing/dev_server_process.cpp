#include "devserver/testing/dev_server_process.h"

#include "kit/json/json_parse.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QUrlQuery>

#include <csignal>
#include <cstring>
#include <sys/prctl.h>

namespace devserver::testing {
namespace {

// What follows this prefix is parsed as a URL, and its port is the one the server took.
constexpr char kListeningPrefix[] = "listening on ";
// Limits a token command, and separately the connecting and the reading of an HTTP request.
constexpr int kRequestTimeoutMs = 10000;

}  // namespace

nlohmann::ordered_json HttpResult::json() const {
    return kit::parseJsonOrDiscarded(body);
}

// An empty folder name means a temporary folder owned by this object and deleted with it; a folder
// given by the caller is left in place.
DevServerProcess::DevServerProcess(QString dataDir) : dataDir_(std::move(dataDir)) {
    if (dataDir_.isEmpty()) {
        ownDir_ = std::make_unique<QTemporaryDir>();
        dataDir_ = ownDir_->path();
    }
}

// Stopping here, before the members are destroyed, ends the server while its temporary folder
// still exists.
DevServerProcess::~DevServerProcess() { stop(); }

// An environment variable that is set but empty counts as unset, so the path built in at compile
// time is used.
QString DevServerProcess::executable() {
    const QString fromEnvironment = qEnvironmentVariable("QUILLANE_DEVSERVER");
    return fromEnvironment.isEmpty() ? QStringLiteral(QUILLANE_DEVSERVER_EXECUTABLE) : fromEnvironment;
}

// Port 0 lets the system pick a free port, which startListening() then learns from the server's
// output.
bool DevServerProcess::start(std::chrono::milliseconds timeout) { return startListening(0, timeout); }

// Reuses the port of the last successful start, so URLs handed out earlier stay valid. port_
// survives stop(), and 0 means no start has succeeded yet.
bool DevServerProcess::restart(std::chrono::milliseconds timeout) {
    if (port_ == 0) {
        error_ = QStringLiteral("restart() before a start");
        return false;
    }
    return startListening(port_, timeout);
}

bool DevServerProcess::restartOnEmptyFolder(std::chrono::milliseconds timeout) {
    if (port_ == 0) {
        error_ = QStringLiteral("restartOnEmptyFolder() before a start");
        return false;
    }
    // The server has to end first: assigning the new folder to ownDir_ deletes the previous
    // temporary one.
    stop();
    ownDir_ = std::make_unique<QTemporaryDir>();
    dataDir_ = ownDir_->path();
    return startListening(port_, timeout);
}

// Any earlier server is stopped first, since it may hold the same port and folder. Call it from a
// thread that outlives the server: the parent-death signal set below fires when the thread that
// started the child ends, not just the whole process.
bool DevServerProcess::startListening(quint16 port, std::chrono::milliseconds timeout) {
    stop();
    process_ = std::make_unique<QProcess>();
    // Only standard error is forwarded; standard output stays readable here, as the listening line
    // arrives on it.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The stand-in writes on the test's own standard error: if the test dies (an assertion, a
    // signal) before it stops the stand-in, the stand-in must die with it, or whoever runs the
    // test waits on that stream for good.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QStringList args{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--data"), dataDir_};
    if (tokenLifetime_) args << QStringLiteral("--ttl") << QString::number(tokenLifetime_->count());
    process_->start(executable(), args);
    // One deadline covers both launching and waiting for the line: if launching takes 200 ms of a
    // 5000 ms timeout, 4800 ms remain for the line.
    QDeadlineTimer deadline(timeout);
    if (!process_->waitForStarted(static_cast<int>(deadline.remainingTime()))) {
        error_ = QStringLiteral("cannot start %1: %2").arg(executable(), process_->errorString());
        return false;
    }
    // New output may hold just part of a line, so the loop goes on until a whole one is buffered.
    // The wait is at least 1 ms because the deadline can run out between the check and the call,
    // and a negative value would wait without limit.
    while (!process_->canReadLine()) {
        if (deadline.hasExpired() || process_->state() != QProcess::Running ||
            !process_->waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
            // The line may have arrived just as the wait failed or the process ended, so the
            // buffer is looked at once more before giving up.
            if (process_->canReadLine()) break;
            error_ = QStringLiteral("the server printed no \"listening on\" line");
            stop();
            return false;
        }
    }
    const QString line = QString::fromUtf8(process_->readLine()).trimmed();
    const QUrl url(line.mid(static_cast<qsizetype>(std::strlen(kListeningPrefix))));
    if (!line.startsWith(QLatin1String(kListeningPrefix)) || url.port() <= 0) {
        error_ = QStringLiteral("unexpected first line \"%1\"").arg(line);
        stop();
        return false;
    }
    // Set only on success, so a failed restart keeps the earlier port for another try.
    port_ = static_cast<quint16>(url.port());
    return true;
}

// Asks the process to terminate, and kills it if it is still there after 5 seconds, so a stop can
// block for about 10 seconds at worst. Calling it again, or before a start, does nothing.
void DevServerProcess::stop() {
    if (!process_) return;
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    process_.reset();
}

bool DevServerProcess::isRunning() const { return process_ && process_->state() == QProcess::Running; }

qint64 DevServerProcess::processId() const { return isRunning() ? process_->processId() : 0; }

QString DevServerProcess::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

QUrl DevServerProcess::socketUrl(const QString& token) const {
    QUrl url(QStringLiteral("ws://127.0.0.1:%1/socket/websocket").arg(port_));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("token"), token);
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("2.0.0"));
    url.setQuery(query);
    return url;
}

// Works on the data folder, so it does not need the server to have been started. Without a
// lifetime no --ttl is passed and the command's own default applies.
std::optional<DevServerToken> DevServerProcess::mintToken(const QString& email, std::optional<std::chrono::seconds> lifetime) {
    QStringList args{QStringLiteral("token"), email, QStringLiteral("--data"), dataDir_};
    if (lifetime) args << QStringLiteral("--ttl") << QString::number(lifetime->count());
    return runTokenCommand(std::move(args));
}

std::optional<DevServerToken> DevServerProcess::mintTokenOfAccount(const QString& email, const QString& uuid) {
    return runTokenCommand({QStringLiteral("token"), email, QStringLiteral("--data"), dataDir_, QStringLiteral("--uuid"), uuid});
}

std::optional<DevServerToken> DevServerProcess::mintUnregisteredToken(const QString& email) {
    return runTokenCommand({QStringLiteral("token"), email, QStringLiteral("--data"), dataDir_, QStringLiteral("--unregistered")});
}

// Returns nothing on a failed launch, a timeout, a nonzero exit code or output lacking either
// field. A command still running at the timeout is killed when the local QProcess is destroyed.
std::optional<DevServerToken> DevServerProcess::runTokenCommand(QStringList args) {
    QProcess command;
    command.start(executable(), args);
    if (!command.waitForFinished(kRequestTimeoutMs) || command.exitCode() != 0) {
        error_ = QStringLiteral("token command failed: %1").arg(QString::fromUtf8(command.readAllStandardError()));
        return std::nullopt;
    }
    const QByteArray out = command.readAllStandardOutput();
    const auto json = kit::parseJsonOrDiscarded(out);
    if (!json.is_object() || !json.contains("token") || !json.contains("userId")) {
        error_ = QStringLiteral("unexpected token output \"%1\"").arg(QString::fromUtf8(out));
        return std::nullopt;
    }
    return DevServerToken{QString::fromStdString(json["token"].get<std::string>()),
                          QString::fromStdString(json["userId"].get<std::string>())};
}

std::optional<nlohmann::ordered_json> DevServerProcess::seedTasks(const QString& email, qint64 count, qint64 labels, bool inInbox,
                                                                 const QString& due) {
    QStringList arguments{QStringLiteral("--count"), QString::number(count), QStringLiteral("--labels"), QString::number(labels)};
    if (inInbox) arguments << QStringLiteral("--inbox");
    if (!due.isEmpty()) arguments << QStringLiteral("--due") << due;
    return runSeedCommand(QStringLiteral("seed-tasks"), email, arguments);
}

std::optional<nlohmann::ordered_json> DevServerProcess::seedList(const QString& email, qint64 lines, const QString& title) {
    return runSeedCommand(QStringLiteral("seed-list"), email,
                          {QStringLiteral("--lines"), QString::number(lines), QStringLiteral("--title"), title});
}

// The options follow the common arguments. Of the output only the object form and "userId" are
// checked; the rest is handed to the caller as it is.
std::optional<nlohmann::ordered_json> DevServerProcess::runSeedCommand(const QString& name, const QString& email,
                                                                      const QStringList& options) {
    QProcess command;
    command.start(executable(), QStringList{name, QStringLiteral("--data"), dataDir_, QStringLiteral("--email"), email} + options);
    // Seeding many tasks takes longer than a request.
    if (!command.waitForFinished(-1) || command.exitCode() != 0) {
        error_ = QStringLiteral("%1 failed: %2").arg(name, QString::fromUtf8(command.readAllStandardError()));
        return std::nullopt;
    }
    const QByteArray out = command.readAllStandardOutput();
    auto json = kit::parseJsonOrDiscarded(out);
    if (!json.is_object() || !json.contains("userId")) {
        error_ = QStringLiteral("unexpected %1 output \"%2\"").arg(name, QString::fromUtf8(out));
        return std::nullopt;
    }
    return json;
}

// Read afresh on each call, so it follows dataDir_ when restartOnEmptyFolder() changes it. An
// unreadable file gives an empty key.
QByteArray DevServerProcess::controlKey() const {
    QFile file(QDir(dataDir_).filePath(QStringLiteral("control-key")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().trimmed();
}

HttpResult DevServerProcess::control(const QString& command, const nlohmann::ordered_json& body) {
    return request("POST", QStringLiteral("/_control/") + command, {{"X-Control-Key", controlKey()}},
                   QByteArray::fromStdString(body.dump()));
}

// An empty token leaves the bearer header out altogether, which makes a request without
// credentials.
QList<QPair<QByteArray, QByteArray>> DevServerProcess::clientHeaders(const QString& token) {
    QList<QPair<QByteArray, QByteArray>> headers{{"accept", "application/json"}};
    if (!token.isEmpty()) headers.append(qMakePair(QByteArray("X-Custom-Bearer"), "Bearer " + token.toLatin1()));
    headers.append(qMakePair(QByteArray("X-Custom-Release-Version"), QByteArray("2.14.0+1")));
    return headers;
}

// Each request uses its own connection and asks the server to close it, and that close marks the
// end of the answer. The body is therefore whatever follows the blank line, taken without looking
// at Content-Length or decoding chunks. A failed connection or an answer without a complete header
// gives a default HttpResult.
HttpResult DevServerProcess::request(const QByteArray& method, const QString& pathAndQuery,
                                     const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& body) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port_);
    if (!socket.waitForConnected(kRequestTimeoutMs)) return {};
    QByteArray out = method + ' ' + pathAndQuery.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
    // The names passed here must be lower case, as the caller's header names are lowered before
    // comparing. A header the caller supplies replaces the default one.
    const auto given = [&](const char* name) {
        return std::any_of(headers.begin(), headers.end(), [name](const auto& h) { return h.first.toLower() == name; });
    };
    if (!body.isEmpty() && !given("content-type")) out += "Content-Type: application/json\r\n";
    if (!given("content-length")) out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "\r\n" + body;
    socket.write(out);
    QByteArray in;
    QDeadlineTimer deadline(kRequestTimeoutMs);
    // When the server closes, the socket leaves ConnectedState and the loop ends; otherwise the
    // deadline ends it. What is still buffered is read afterwards.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        if (socket.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) in += socket.readAll();
    }
    in += socket.readAll();
    const auto headerEnd = in.indexOf("\r\n\r\n");
    // "HTTP/1.1 200 OK" splits into three parts, and the second is the status, 200.
    const QList<QByteArray> statusLine = in.left(in.indexOf("\r\n")).split(' ');
    if (headerEnd < 0 || statusLine.size() < 2) return {};
    HttpResult result{statusLine[1].toInt(), in.mid(headerEnd + 4), {}};
    const QList<QByteArray> lines = in.left(headerEnd).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const auto colon = lines[i].indexOf(':');
        if (colon > 0) result.headers.append({lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed()});
    }
    return result;
}

// `name` must be given in lower case, the form request() stores. The first of several equal
// headers wins, and a missing header looks the same as an empty one.
QByteArray HttpResult::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key == name) return value;
    return {};
}

}  // namespace devserver::testing
