/*
 * Plays the server side of a talk WebSocket: it takes protobuf frames from a client and answers
 * with a scripted sequence or with the words a recogniser hears. `accept` sets up each socket and
 * hands the waiting script, if there is one, to it; after that the work is driven by incoming
 * frames, timers and the recogniser's signals, all sharing one `Connection`. A valid Start must
 * come before audio, heartbeat, End or abort has an effect. Scripted steps fire at most once, and
 * the connection's frames are recorded in a log that `log` returns as JSON.
 */
#include "devserver/talk_stand_in.h"

#include "devserver/common.h"
#include "devserver/speech_recognizer.h"
#include "ui/zyn_proto/proto/zynpowers/talk/v1/talk.pb.h"
#include "ui/zyn_proto/proto3_json.h"
#include "ui/zyn_proto/proto_parse_exception.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>

#include <memory>
#include <stdexcept>

namespace devserver {
namespace {

using json = nlohmann::ordered_json;
namespace wire = quillane::zynpowers::talk::v1;

// Both limits bound only the log: a connection or frame beyond them is still served, just not
// recorded. Clearing the log makes room for new connections again.
constexpr int kMaxLogConnections = 64;
constexpr int kMaxLogFrames = 20000;

QByteArray bytesOf(const wire::ServerMessage& message) { return QByteArray::fromStdString(message.SerializeAsString()); }

wire::ServerMessage errorMessage(const QString& text) {
    wire::ServerMessage message;
    message.mutable_error()->set_message(text.toStdString());
    return message;
}

// Why a first frame is not a valid Start; empty when it is.
QString startProblem(const wire::ClientMessage& message) {
    // The checks run in order and the first failure is the one reported, so a Start with both a
    // wrong encoding and a wrong rate is answered with the encoding.
    if (!message.has_start()) return QStringLiteral("The first message must be Start");
    const auto& start = message.start();
    if (start.encoding() != wire::ClientMessage::ENCODING_LINEAR16) return QStringLiteral("Unsupported encoding");
    if (start.sample_rate() != 16000) return QStringLiteral("Unsupported sample rate");
    for (const char* key : {"app_version", "device_model", "os_version"})
        if (!start.device_info().contains(key)) return QStringLiteral("Missing device info: %1").arg(QLatin1String(key));
    if (start.has_context_location() || start.has_context_uuid()) return QStringLiteral("Start carries no context");
    return {};
}

// One connection: what it received, its script's progress and its answers.
struct Connection {
    QPointer<QWebSocket> socket;
    TalkStandIn::Script script;
    bool scripted = false;
    bool started = false;
    qint64 audioBytes = 0;
    // Runs parallel to `script.steps`: entry i says whether step i has fired, so the two must keep
    // the same length.
    std::vector<bool> fired;
    QElapsedTimer clock;
    // This connection's log entry; a cleared log lets go of it while the connection goes on.
    std::shared_ptr<json> log;
    // Without a script: the recogniser, and the task that shows its words as they come.
    SpeechRecognizer* speech = nullptr;
    // Empty until the first words are shown, which is how `showWords` knows that the task is still
    // to be created.
    std::string taskUuid;
    QString shown;  // the words the task holds so far
};

// Adds the frame to the connection's log entry, led by the milliseconds since `accept`. A
// connection that came when the log was full has no entry, and nothing is recorded for it.
void logFrame(Connection& c, json frame) {
    if (!c.log || (*c.log)["frames"].size() >= kMaxLogFrames) return;
    json entry{{"ms", c.clock.elapsed()}};
    for (auto& [key, value] : frame.items()) entry[key] = value;
    (*c.log)["frames"].push_back(std::move(entry));
}

// Sends a step's actions in order. An action with several keys counts as the first one tested
// here, so "message" wins over "close". A close ends the list, and actions after it are not run.
void runActions(Connection& c, const std::vector<json>& actions) {
    for (const json& action : actions) {
        if (!c.socket) return;
        if (action.contains("message")) {
            wire::ServerMessage message;
            // Strict reading throws on a bad message; `parseScript` has already tried the same
            // merge, so its scripts pass here.
            zyn::Proto3Json::merge(action["message"], message, zyn::JsonReadMode::Strict);
            c.socket->sendBinaryMessage(bytesOf(message));
        } else if (action.contains("raw")) {
            c.socket->sendBinaryMessage(QByteArray::fromHex(QByteArray::fromStdString(action["raw"].get<std::string>())));
        } else if (action.contains("text")) {
            c.socket->sendTextMessage(QString::fromStdString(action["text"].get<std::string>()));
        } else if (action.contains("close")) {
            const auto code = static_cast<QWebSocketProtocol::CloseCode>(action["close"].get<int>());
            c.socket->close(code, QString::fromStdString(action.value("reason", std::string())));
            return;
        }
    }
}

// Fires the steps that are due: `when` has happened (with the audio count for audioBytes).
void fireDue(Connection& c, TalkStandIn::Step::When when) {
    for (std::size_t i = 0; i < c.script.steps.size(); ++i) {
        const TalkStandIn::Step& step = c.script.steps[i];
        if (c.fired[i] || step.when != when) continue;
        // The count need only reach the value, not equal it: with a value of 3200 and fragments of
        // 1000 bytes, the step fires on the fourth, at 4000.
        if (when == TalkStandIn::Step::When::audioBytes && c.audioBytes < step.value) continue;
        // Marked before the actions run, so a step counts as used even if its actions stop early.
        c.fired[i] = true;
        runActions(c, step.actions);
    }
}

// Shows `words` in the connection's task: the task made with its first words, then the words
// added to it while the new ones extend it, or its title set when they read otherwise.
void showWords(Connection& c, const QString& words) {
    if (!c.socket || words == c.shown) return;
    if (c.taskUuid.empty()) {
        c.taskUuid = newId().toStdString();
        wire::ServerMessage create;
        create.mutable_create_node()->set_node_type(wire::ServerMessage::NODE_TYPE_TASK);
        create.mutable_create_node()->set_task_uuid(c.taskUuid);
        c.socket->sendBinaryMessage(bytesOf(create));
    }
    // Nothing shown yet is a prefix of everything, so the first words go out as an append to the
    // new task. After "buy", "buy milk" appends " milk"; a final "Buy milk" differs in its first
    // letter and sets the title instead.
    if (words.startsWith(c.shown)) {
        wire::ServerMessage append;
        append.mutable_append()->set_content(words.mid(c.shown.size()).toStdString());
        c.socket->sendBinaryMessage(bytesOf(append));
    } else {
        wire::ServerMessage update;
        update.mutable_update_task()->set_task_uuid(c.taskUuid);
        update.mutable_update_task()->set_title(words.toStdString());
        c.socket->sendBinaryMessage(bytesOf(update));
    }
    c.shown = words;
}

void sendDone(Connection& c) {
    wire::ServerMessage done;
    // Touching the accessor marks the empty submessage as present; without it the message would
    // serialise to no bytes.
    done.mutable_done();
    c.socket->sendBinaryMessage(bytesOf(done));
}

// The default answer to End: the task holds the words heard, in a sentence's case, or else
// "Dictated <n> bytes".
void sendDefaultEnd(Connection& c, QString words = QString()) {
    // With a recogniser this runs some time after End, when the client may have gone or begun to
    // close.
    if (!c.socket || c.socket->state() != QAbstractSocket::ConnectedState) return;
    if (!words.isEmpty()) words[0] = words[0].toUpper();
    showWords(c, words.isEmpty() ? QStringLiteral("Dictated %1 bytes").arg(c.audioBytes) : words);
    sendDone(c);
}

}  // namespace

bool TalkStandIn::isTalkPath(const QString& path) {
    return path == QLatin1String(kTalkSocketPath) || path == QLatin1String(kExperimentalTalkSocketPath);
}

TalkStandIn::TalkStandIn(QObject* parent) : QObject(parent) {}

// Uses up the waiting script only when it is a refusal. Any other script stays for `accept`, so
// this has to be asked first.
bool TalkStandIn::takeRefusal() {
    if (!next_ || !next_->refuse) return false;
    next_.reset();
    return true;
}

// The handlers and timers below share ownership of the `Connection`, while it holds the socket
// only weakly; it therefore lasts until the last of them is dropped.
void TalkStandIn::accept(QWebSocket* socket, const QUrlQuery& query) {
    auto c = std::make_shared<Connection>();
    c->socket = socket;
    c->clock.start();
    // A script serves one connection; the next one is unscripted unless another has been set.
    if (next_) {
        c->script = std::move(*next_);
        c->scripted = true;
        next_.reset();
    }
    // Has to follow the taking of the script, whose step count it uses.
    c->fired.assign(c->script.steps.size(), false);
    if (log_.size() < kMaxLogConnections) {
        json pairs = json::array();
        // The token's value is kept out of the log; the other query pairs are recorded decoded.
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
            pairs.push_back(json::array({key.toStdString(), key == QLatin1String("token") ? std::string("<redacted>") : value.toStdString()}));
        c->log = std::make_shared<json>(json{{"query", pairs}, {"frames", json::array()}});
        // The log and the connection share this entry, so frames recorded later show up in it.
        log_.push_back(c->log);
    }
    // A script's delayed steps run from the connection's opening.
    for (std::size_t i = 0; i < c->script.steps.size(); ++i) {
        if (c->script.steps[i].when != Step::When::delay) continue;
        // The socket is the timer's context, so a step still pending when the socket is destroyed
        // never runs. A negative delay counts as zero. These steps do not wait for Start.
        QTimer::singleShot(std::max<qint64>(0, c->script.steps[i].value), socket, [c, i] {
            if (c->fired[i]) return;
            c->fired[i] = true;
            runActions(*c, c->script.steps[i].actions);
        });
    }
    connect(socket, &QWebSocket::textMessageReceived, this, [c](const QString& text) { logFrame(*c, json{{"kind", "text"}, {"bytes", text.size()}}); });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [c](const QByteArray& frame) {
        wire::ClientMessage message;
        // An unreadable frame is recorded and otherwise ignored: the connection stays open, and a
        // Start may still follow.
        if (!message.ParseFromArray(frame.constData(), static_cast<int>(frame.size()))) {
            logFrame(*c, json{{"kind", "invalid"}, {"bytes", frame.size()}});
            return;
        }
        if (!c->started) {
            const QString problem = startProblem(message);
            if (!problem.isEmpty()) {
                logFrame(*c, json{{"kind", "invalid"}, {"problem", problem.toStdString()}});
                // Sent ahead of the close, so that the client gets the reason as a message as well
                // as in the close frame.
                c->socket->sendBinaryMessage(bytesOf(errorMessage(problem)));
                c->socket->close(QWebSocketProtocol::CloseCodePolicyViolated, problem);
                return;
            }
            c->started = true;
            const auto& start = message.start();
            logFrame(*c, json{{"kind", "start"}, {"timeOffsetInMinutes", start.time_offset_in_minutes()}});
            fireDue(*c, Step::When::start);
            // A scripted connection gets no recogniser, so its answers depend on the script alone.
            // The recogniser is the socket's child and is destroyed with it.
            if (!c->scripted && SpeechRecognizer::available()) {
                c->speech = new SpeechRecognizer(c->socket);
                connect(c->speech, &SpeechRecognizer::heard, c->socket, [c](const QString& words) { showWords(*c, words); });
                connect(c->speech, &SpeechRecognizer::finished, c->socket, [c](const QString& words) {
                    // The transcript keeps the words as recognised, before `sendDefaultEnd`
                    // capitalises the first letter.
                    if (c->log) (*c->log)["transcript"] = words.toStdString();
                    sendDefaultEnd(*c, words);
                });
            }
            return;
        }
        // A second Start matches none of these branches and is ignored without a log entry.
        if (message.has_audio()) {
            const auto size = static_cast<qint64>(message.audio().audio_fragment().size());
            // Counted before `fireDue`, so the fragment that reaches a step's threshold also fires
            // it.
            c->audioBytes += size;
            if (c->speech) c->speech->feed(QByteArray::fromStdString(message.audio().audio_fragment()));
            logFrame(*c, json{{"kind", "audio"}, {"bytes", size}});
            fireDue(*c, Step::When::audioBytes);
        } else if (message.has_heartbeat()) {
            logFrame(*c, json{{"kind", "heartbeat"}});
            if (c->script.answerHeartbeats) {
                wire::ServerMessage answer;
                answer.mutable_heartbeat();
                c->socket->sendBinaryMessage(bytesOf(answer));
            }
        } else if (message.has_end()) {
            json entry{{"kind", "end"}};
            if (message.end().has_context_location())
                entry["location"] = wire::ClientMessage::ContextLocation_Name(message.end().context_location());
            if (message.end().has_context_uuid()) entry["uuid"] = message.end().context_uuid();
            logFrame(*c, std::move(entry));
            // A script's End steps go out before the default answer, which a scripted connection
            // gets only when `defaultEnd` asks for it.
            fireDue(*c, Step::When::end);
            if (c->speech)
                c->speech->finish();  // the answer follows once the words are decoded
            else if (!c->scripted || c->script.defaultEnd)
                sendDefaultEnd(*c);
        } else if (message.has_abort()) {
            logFrame(*c, json{{"kind", "abort"}});
            c->socket->close();
        }
    });
    // Deletion waits for the event loop because the socket is still emitting this signal; its
    // child recogniser goes with it.
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
}

// Returns copies, so later frames do not alter a result already handed out. After a clear,
// connections still open go on writing to their own entries, which are no longer listed.
json TalkStandIn::log(bool clear) {
    json entries = json::array();
    for (const auto& entry : log_) entries.push_back(*entry);
    if (clear) log_.clear();
    return entries;
}

// Turns a JSON body into a script, checking it whole before anything is played; a malformed step
// or action throws `std::invalid_argument`. For example, {"when": "audioBytes", "value": 3200,
// "send": [{"text": "hi"}]} sends "hi" once 3200 bytes of audio have come.
TalkStandIn::Script TalkStandIn::parseScript(const json& body) {
    Script script;
    script.answerHeartbeats = body.value("answerHeartbeats", true);
    script.defaultEnd = body.value("defaultEnd", false);
    script.refuse = body.value("refuse", false);
    const json steps = body.value("steps", json::array());
    if (!steps.is_array()) throw std::invalid_argument("\"steps\" must be an array");
    for (const json& s : steps) {
        if (!s.is_object()) throw std::invalid_argument("a step must be an object");
        Step step;
        // A step that names no time waits for End.
        const std::string when = s.value("when", std::string("end"));
        if (when == "start")
            step.when = Step::When::start;
        else if (when == "audioBytes")
            step.when = Step::When::audioBytes;
        else if (when == "end")
            step.when = Step::When::end;
        else if (when == "delay")
            step.when = Step::When::delay;
        else
            throw std::invalid_argument("unknown step time \"" + when + "\"");
        // Bytes of audio for "audioBytes", milliseconds for "delay"; the other two times do not
        // read it. Left out, it is 0, which makes an "audioBytes" step fire on the first audio
        // frame.
        step.value = s.value("value", 0LL);
        const json actions = s.value("send", json::array());
        if (!actions.is_array()) throw std::invalid_argument("\"send\" must be an array");
        for (const json& action : actions) {
            if (!action.is_object()) throw std::invalid_argument("an action must be an object");
            if (action.contains("message")) {
                // Filled only to test the JSON, then dropped: a message that does not fit is
                // reported to whoever supplies the script and not midway through a connection. The
                // step keeps the action as JSON.
                wire::ServerMessage check;
                try {
                    zyn::Proto3Json::merge(action["message"], check, zyn::JsonReadMode::Strict);
                } catch (const zyn::ProtoParseException& e) {
                    throw std::invalid_argument(std::string("not a ServerMessage: ") + e.what());
                }
            }
            step.actions.push_back(action);
        }
        script.steps.push_back(std::move(step));
    }
    return script;
}

}  // namespace devserver

#include "moc_talk_stand_in.cpp"
