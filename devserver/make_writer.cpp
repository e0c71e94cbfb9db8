/*
 * Plays the writer's side of a session, driven by the text messages of a socket. The handler set
 * up in accept logs a message first, then demands authentication, and only then acts on "start"
 * and "stop". A start takes the script set for the next session or builds the default frames, and
 * a timer sends them one per tick. What belongs to one session lives in SessionState, while the
 * log and the next script are shared by all sockets of the MakeWriter.
 */
#include "devserver/make_writer.h"

#include "devserver/json_limits.h"

#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <memory>

namespace devserver {
namespace {

using json = nlohmann::ordered_json;

constexpr int kMaxLogEntries = 4096;
const char kMakeBearerHeader[] = "X-Custom-Bearer";

json makeFrame(const char* type) { return json{{"type", type}}; }

json makeFrame(const char* type, const char* key, const QString& value) {
    return json{{"type", type}, {key, value.toStdString()}};
}

// The frame as logged: the bearer's value never leaves the server.
json redactedBearer(json message) {
    // Each step is tested before the next one, because indexing a value of another type would
    // throw. The message is taken by value, so the caller's copy keeps its header.
    if (message.is_object() && message.contains("headers") && message["headers"].is_object() &&
        message["headers"].contains(kMakeBearerHeader))
        message["headers"][kMakeBearerHeader] = "<redacted>";
    return message;
}

// The last piece may be shorter: the 22 characters of "Adjust it as you like." make seven pieces
// of three and a final ".".
void appendInPieces(std::vector<json>& frames, const QString& text) {
    for (qsizetype at = 0; at < text.size(); at += 3) frames.push_back(makeFrame("append", "content", text.mid(at, 3)));
}

// Per socket: whether it authenticated, whether writing started, and the timer of the frames.
struct SessionState {
    bool authenticated = false;
    bool started = false;
    // Becomes null by itself when the timer is deleted along with its socket.
    QPointer<QTimer> timer;
};

}  // namespace

MakeWriter::MakeWriter(TokenCheck check, QObject* parent) : QObject(parent), check_(std::move(check)) {}

std::vector<json> MakeWriter::defaultFrames(const QString& prompt) {
    std::vector<json> frames;
    frames.push_back(makeFrame("create_node", "node_type", QStringLiteral("heading1")));
    frames.push_back(makeFrame("append", "content", prompt));
    for (const QString& text : {QStringLiteral("Here is a first plan."), QStringLiteral("Adjust it as you like.")}) {
        frames.push_back(makeFrame("create_node", "node_type", QStringLiteral("paragraph")));
        appendInPieces(frames, text);
    }
    for (const QString& text : {QStringLiteral("Choose the dates"), QStringLiteral("Book the tickets")}) {
        frames.push_back(makeFrame("create_node", "node_type", QStringLiteral("task")));
        frames.push_back(makeFrame("append", "content", text));
    }
    frames.push_back(makeFrame("create_node", "node_type", QStringLiteral("divider")));
    return frames;
}

void MakeWriter::accept(QWebSocket* socket) {
    // The handler below holds this pointer, so the state lives as long as the connection does.
    auto state = std::make_shared<SessionState>();
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket, state](const QString& text) {
        if (!log_.is_array()) log_ = json::array();
        const json message = parseBoundedJson(text.toUtf8());
        // Once the log is full, later messages are still acted on but not recorded until log(true)
        // empties it.
        if (log_.size() < kMaxLogEntries) log_.push_back(message.is_discarded() ? json(text.toStdString()) : redactedBearer(message));
        // Stays empty for anything but an object with a string "type", so the branches for "start"
        // and "stop" can rely on message being an object.
        const std::string type = message.is_object() && message.value("type", json()).is_string() ? message["type"].get<std::string>() : "";
        if (!state->authenticated) {
            const json headers = message.is_object() ? message.value("headers", json::object()) : json::object();
            const json bearer = headers.is_object() ? headers.value(kMakeBearerHeader, json()) : json();
            const QString value = bearer.is_string() ? QString::fromStdString(bearer.get<std::string>()) : QString();
            // "Bearer " has 7 characters, so mid(7) is the token alone. The token check runs only
            // if the type and the prefix are right.
            if (type != "authenticate" || !value.startsWith(QLatin1String("Bearer ")) || !check_(value.mid(7))) {
                socket->sendTextMessage(QString::fromStdString(makeFrame("error", "content", QStringLiteral("not authenticated")).dump()));
                socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("not authenticated"));
                return;
            }
            state->authenticated = true;
            return;
        }
        // A second "start" on the same socket is ignored.
        if (type == "start" && !state->started) {
            state->started = true;
            const json content = message.value("content", json());
            const QString prompt = content.is_string() ? QString::fromStdString(content.get<std::string>()) : QString();
            // A script serves one session: the first "start" on any socket takes it, and the reset
            // makes the next session use the default frames again.
            Script script = next_ ? std::move(*next_) : Script{defaultFrames(prompt), 20, End::done};
            next_.reset();
            if (script.end == End::done) script.frames.push_back(makeFrame("done"));
            // The socket is the timer's parent, so deleting the socket also ends the ticks that
            // would send on it.
            auto* timer = new QTimer(socket);
            state->timer = timer;
            auto index = std::make_shared<std::size_t>(0);
            const End end = script.end;
            auto frames = std::make_shared<std::vector<json>>(std::move(script.frames));
            // An interval of 0 sends a frame on each pass of the event loop; negative values are
            // raised to it.
            timer->setInterval(std::max(0, script.intervalMs));
            connect(timer, &QTimer::timeout, socket, [socket, timer, index, frames, end] {
                // The ending comes one tick after the last frame: two frames at 20 ms go out at
                // about 20 and 40 ms, and End::close closes at 60. With End::stall the timer just
                // stops and the socket stays open.
                if (*index < frames->size()) {
                    socket->sendTextMessage(QString::fromStdString((*frames)[(*index)++].dump()));
                    return;
                }
                timer->stop();
                if (end == End::close) socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("closed by the test script"));
            });
            timer->start();
            return;
        }
        if (type == "stop") {
            if (state->timer) state->timer->stop();
            socket->close();
        }
    });
    // The socket deletes itself once disconnected, so the caller of accept must not delete it too.
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
}

json MakeWriter::log(bool clear) {
    // Copied before the clearing, so the caller still gets the entries that are dropped.
    json entries = log_;
    if (clear) log_ = json::array();
    return entries;
}

}  // namespace devserver

#include "moc_make_writer.cpp"
