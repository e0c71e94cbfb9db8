/*
 * Runs one AI generation over a WebSocket and turns the server's JSON frames into delegate calls.
 * start() checks the URL, fetches the headers, wires the signals and the time-out, then opens the
 * socket; onConnected() sends the two opening frames and onMessage() handles the replies. A lost
 * connection, a time-out and an error frame all meet in fail(), which writes an error paragraph
 * and finishes the session. ended_ shuts out later frames and failures, and dispose() sets it too
 * before closing the socket.
 */
#include "ui/quillane/ui/document/make/zynpowers_make_writer.h"

#include "kit/async/exception.h"
#include "kit/json/json.h"

#include <QHostAddress>
#include <QPointer>
#include <QWebSocket>

#include <stdexcept>
#include <utility>

namespace quillane {

namespace {

using kit::Json;

std::string utf8(const QString& text) { return text.toStdString(); }

bool isLoopbackHost(const QString& host) {
    if (host == QLatin1String("localhost")) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The writer's socket URL: wss, or ws only to loopback; anything else is refused.
std::optional<QUrl> makeSocketUrl(const QString& base) {
    // QUrl lowercases the scheme and host while parsing, so the exact comparisons below also
    // accept a base written in capitals.
    QUrl url(base + QStringLiteral("/make"));
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    if (url.scheme() == QLatin1String("wss")) return url;
    if (url.scheme() == QLatin1String("ws") && isLoopbackHost(url.host())) return url;
    return std::nullopt;
}

// Returns the address of `storage` when the field exists and is a string, else null with `storage`
// left as it was, so callers can test the result as a plain yes or no.
const QString* stringField(const Json& message, const char* key, QString& storage) {
    const auto found = message.find(key);
    if (found == message.end() || !found->is_string()) return nullptr;
    storage = QString::fromStdString(found->get<std::string>());
    return &storage;
}

}  // namespace

std::optional<MakeNodeType> makeNodeTypeFromName(const QString& name) {
    // The match is exact and case-sensitive: "heading1" is found, "Heading1" is not.
    static constexpr std::pair<const char*, MakeNodeType> kNames[] = {
        {"paragraph", MakeNodeType::paragraph},       {"heading1", MakeNodeType::heading1},
        {"heading2", MakeNodeType::heading2},         {"heading3", MakeNodeType::heading3},
        {"bullet_list", MakeNodeType::bulletList},    {"numbered_list", MakeNodeType::numberedList},
        {"task", MakeNodeType::task},                 {"divider", MakeNodeType::divider}};
    for (const auto& [text, type] : kNames)
        if (name == QLatin1String(text)) return type;
    return std::nullopt;
}

ZynpowersMakeWriter::ZynpowersMakeWriter(MakeWriterDelegate& delegate, QString content, MakeLocation location, QString uuid,
                                         Options options)
    : delegate_(delegate), content_(std::move(content)), location_(location), uuid_(std::move(uuid)), options_(std::move(options)) {}

ZynpowersMakeWriter::~ZynpowersMakeWriter() { dispose(); }

QCoro::Task<> ZynpowersMakeWriter::start() {
    // The writer can be destroyed while the headers are awaited or before the timer fires. The
    // pointer turns null then, so it has to be tested before any member is read.
    QPointer<ZynpowersMakeWriter> self(this);
    try {
        const std::optional<QUrl> url = makeSocketUrl(options_.socketBaseUrl);
        if (!url) throw std::runtime_error("the AI writer's address must be wss (ws only to this machine)");
        if (options_.headers) {
            // (A co_await inside a conditional expression is miscompiled by g++ 12.)
            Headers headers = co_await options_.headers();
            // Disposed during the await: leaving here keeps a socket from being opened that
            // dispose() has already had its chance to close.
            if (!self || disposed_) co_return;
            headers_ = std::move(headers);
        }
        socket_ = std::make_unique<QWebSocket>();
        connect(socket_.get(), &QWebSocket::connected, this, &ZynpowersMakeWriter::onConnected);
        connect(socket_.get(), &QWebSocket::textMessageReceived, this, &ZynpowersMakeWriter::onMessage);
        connect(socket_.get(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this](QAbstractSocket::SocketError) {
            // closeSocket() empties socket_ before it closes, so a null pointer here means the
            // close is the writer's own.
            if (socket_) onLost(socket_->errorString());
        });
        connect(socket_.get(), &QWebSocket::disconnected, this, [this] {
            if (!socket_) return;
            const QString reason = socket_->closeReason();
            onLost(reason.isEmpty() ? QStringLiteral("The connection closed (code %1).").arg(int(socket_->closeCode())) : reason);
        });
        kit::TimerFactory& timers = options_.timers ? *options_.timers : kit::currentTimers();
        connectTimer_ = timers.startTimer(std::chrono::duration_cast<kit::Micros>(options_.connectTimeout), [self] {
            if (self) self->fail(QStringLiteral("Connecting to the AI writer timed out."));
        });
        socket_->open(*url);
    } catch (const std::exception& error) {
        // Takes a refused URL and a headers callback that threw down the same path as a lost
        // connection, so the user sees the reason in the document.
        if (self) fail(QString::fromUtf8(error.what()));
    }
}

void ZynpowersMakeWriter::onConnected() {
    if (connectTimer_) connectTimer_->cancel();
    // Starts as an object so that an empty header list is sent as {} and not as null. If a name
    // occurs twice, the later value replaces the earlier one.
    Json headers = Json::object();
    for (const auto& [name, value] : headers_) headers[name.toStdString()] = value.toStdString();
    send(QByteArray::fromStdString(Json{{"type", "authenticate"}, {"headers", std::move(headers)}}.dump()));
    send(QByteArray::fromStdString(
        Json{{"type", "start"}, {"content", utf8(content_)}, {"context", {{"type", utf8(nameOf(location_))}, {"uuid", utf8(uuid_)}}}}.dump()));
}

void ZynpowersMakeWriter::send(const QByteArray& frame) {
    if (socket_) socket_->sendTextMessage(QString::fromUtf8(frame));
}

void ZynpowersMakeWriter::onMessage(const QString& text) {
    // Frames already on their way when the session ended are dropped here.
    if (ended_) return;
    Json message;
    try {
        message = kit::parseJson(text);
    } catch (const std::exception&) {
        // Text that is not JSON is skipped without a report and the session continues; the same
        // holds for a non-object, a missing or non-string "type" and a type not handled below.
        return;
    }
    if (!message.is_object()) return;
    QString type, field;
    if (!stringField(message, "type", type)) return;
    if (type == QLatin1String("create_node")) {
        if (!stringField(message, "node_type", field)) return;
        const std::optional<MakeNodeType> nodeType = makeNodeTypeFromName(field);
        // An unknown node type is reported but does not end the session, and no node is begun for
        // it.
        if (!nodeType) {
            if (options_.reportError)
                options_.reportError(std::make_exception_ptr(kit::StateError(QStringLiteral("Unknown node type: %1").arg(field))));
            return;
        }
        const QString id = options_.newNodeId ? options_.newNodeId() : QString();
        deliver([&] { delegate_.beginNode(*nodeType, id); });
    } else if (type == QLatin1String("append")) {
        if (!stringField(message, "content", field)) return;
        deliver([&] { delegate_.appendText(field); });
    } else if (type == QLatin1String("done")) {
        // Set before finish(), because the session may dispose the writer inside that call, and
        // because the server closing the socket after "done" must not count as a failure.
        ended_ = true;
        deliver([&] { delegate_.finish(); });
    } else if (type == QLatin1String("error")) {
        if (!stringField(message, "content", field)) return;
        fail(field);
    }
}

// A broken connection can raise both the error and the disconnected signal. The first one ends the
// session, so the second adds no second paragraph.
void ZynpowersMakeWriter::onLost(const QString& detail) {
    if (ended_ || disposed_) return;
    fail(detail);
}

// Works before the socket exists as well as after. With the default message and the detail "timed
// out" the paragraph reads "Make failed:", then "timed out" on the next line. The socket is left
// for dispose() to close.
void ZynpowersMakeWriter::fail(const QString& detail) {
    if (ended_ || disposed_) return;
    ended_ = true;
    if (connectTimer_) connectTimer_->cancel();
    // The error paragraph: a new paragraph (the placeholder goes as for any new node), the
    // failure message, a colon, a line break and the detail; then the session finishes.
    const QString id = options_.newNodeId ? options_.newNodeId() : QString();
    // Each delegate call may destroy the writer, so the pointer is tested before the next call
    // reads a member.
    QPointer<ZynpowersMakeWriter> self(this);
    deliver([&] { delegate_.beginNode(MakeNodeType::paragraph, id); });
    if (!self) return;
    deliver([&] { delegate_.appendText(options_.failedMessage + QStringLiteral(":\n")); });
    if (!self) return;
    deliver([&] { delegate_.appendText(detail); });
    if (!self) return;
    deliver([&] { delegate_.finish(); });
}

// Runs the call before returning, which is why callers may capture their locals by reference.
void ZynpowersMakeWriter::deliver(const std::function<void()>& call) {
    try {
        call();
    } catch (...) {
        if (options_.reportError) options_.reportError(std::current_exception());
    }
}

// The destructor calls this again after an explicit dispose; the flag makes the second call do
// nothing.
void ZynpowersMakeWriter::dispose() {
    if (disposed_) return;
    disposed_ = true;
    ended_ = true;
    if (connectTimer_) connectTimer_->cancel();
    closeSocket(true);
}

void ZynpowersMakeWriter::closeSocket(bool sendStop) {
    if (!socket_) return;
    // Ownership leaves the unique_ptr here, so from now on deleteLater() below is what frees the
    // socket.
    QWebSocket* socket = socket_.release();
    // No signal of this socket reaches the writer any more; it may be closing from inside one of
    // them, so it goes on the next turn of the loop.
    socket->disconnect(this);
    // "stop" can only be sent on an open connection, and it has to be queued before close() starts
    // the closing handshake.
    if (sendStop && socket->state() == QAbstractSocket::ConnectedState)
        socket->sendTextMessage(QString::fromStdString(Json{{"type", "stop"}}.dump()));
    socket->close();
    socket->deleteLater();
}

}  // namespace quillane

#include "moc_zynpowers_make_writer.cpp"
