/*
 * Keeps meetings in a database table and turns the audio batches of a web socket into events on
 * each meeting's list. create() and end() write the table, streamMeeting() and mayStream() decide
 * whether a path and user may open a stream, and accept() ties the socket to a shared Connection.
 * From there onBatch() checks each batch, logs it, hands its samples to hear() unless a script is
 * in charge, and adds recognised, numbered or scripted utterances through storeListEvent().
 * Transcript progress is kept in memory per meeting, so a second stream neither creates the
 * transcript again nor restarts the numbering.
 */
#include "devserver/meeting_stand_in.h"

#include "devserver/common.h"
#include "devserver/domain.h"
#include "devserver/event_channel.h"
#include "devserver/event_store.h"
#include "devserver/feed_generator.h"
#include "devserver/speech_recognizer.h"
#include "ui/zyn_proto/proto/zynpowers/meeting/v1/meeting.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWebSocket>

#include <memory>
#include <stdexcept>

namespace devserver {

using json = nlohmann::ordered_json;
namespace mw = quillane::zynpowers::meeting::v1;

namespace {

// Bounds the log entries, not the streams: accept() still serves a connection beyond this number,
// but gives it no entry.
constexpr int kMaxMeetingConnections = 64;
constexpr int kMaxLogBatches = 20000;
constexpr qint64 kMaxFragmentBytes = 32000;
constexpr qint64 kBytesPerMilli = 32;  // 16-bit mono at 16000 Hz
constexpr int kBatchesPerUtterance = 10;
const QString kStreamRoots[] = {QStringLiteral("/zynpowers/meetings/v1/"), QStringLiteral("/zynpowers-experimental/meetings/v1/")};

// Why a batch is refused; empty when it is taken. `last` holds each channel's latest offset.
QString batchProblem(const mw::ClientMessage& message, std::map<int, qint64>& last) {
    if (!message.has_audio_batch()) return QStringLiteral("Only audio batches are taken");
    const auto& batch = message.audio_batch();
    if (batch.audio_size() == 0) return QStringLiteral("An empty batch");
    // Checked on a copy that is written back only once the whole batch has passed, so a refused
    // batch leaves `last` as it was. Each fragment updates the copy, so two fragments of one
    // channel in the same batch are compared with each other too.
    std::map<int, qint64> offsets = last;
    for (const auto& audio : batch.audio()) {
        if (!audio.has_channel_type() || (audio.channel_type() != mw::CHANNEL_TYPE_MICROPHONE && audio.channel_type() != mw::CHANNEL_TYPE_SYSTEM))
            return QStringLiteral("A fragment of no known channel");
        // An odd size would cut a 16-bit sample in half: 3200 bytes pass, 3201 do not.
        const auto size = static_cast<qint64>(audio.audio_fragment().size());
        if (size == 0 || size > kMaxFragmentBytes || size % 2 != 0)
            return QStringLiteral("A fragment must hold 1 to 32000 bytes of whole samples");
        // An equal offset is refused like a smaller one: after 100000 the same channel needs at
        // least 100001, while the other channel keeps its own count.
        const auto found = offsets.find(audio.channel_type());
        if (found != offsets.end() && audio.offset_micros() <= found->second)
            return QStringLiteral("Offsets must rise on each channel");
        offsets[audio.channel_type()] = audio.offset_micros();
    }
    last = std::move(offsets);
    return {};
}

}  // namespace

struct MeetingStandIn::Meeting {
    QString owner;
    QString list;
    bool ended = false;
};

// One stream: its meeting, what it received and its script's progress.
struct MeetingStandIn::Connection {
    // Turns null when the socket is deleted, while handlers that share this object may still run.
    QPointer<QWebSocket> socket;
    QString userId, meetingId, listId;
    Script script;
    bool scripted = false;
    qint64 batches = 0;
    std::map<int, qint64> lastOffsets;
    qint64 latestMillis = 0;  // the end of the latest fragment, from the meeting's first offset
    std::optional<qint64> firstOffset;
    QElapsedTimer clock;
    // This connection's log entry; a cleared log lets go of it while the connection goes on.
    std::shared_ptr<json> log;
    // Without a script: a recogniser per channel, and where the channel's first fragment lies
    // (milliseconds from the meeting's first offset).
    std::map<int, SpeechRecognizer*> speech;
    std::map<int, qint64> channelStart;
};

MeetingStandIn::MeetingStandIn(kit::SqlDatabase& db, EventStore& events, QObject* parent) : QObject(parent), db_(db), events_(events) {}

std::optional<MeetingStandIn::Meeting> MeetingStandIn::meeting(const QString& meetingId) {
    const auto rows = db_.select(QStringLiteral("SELECT owner, list_uuid, ended FROM meetings WHERE uuid = ?1"), {meetingId});
    if (rows.empty()) return std::nullopt;
    return Meeting{rows[0].text(QStringLiteral("owner")), rows[0].text(QStringLiteral("list_uuid")), rows[0].integer(QStringLiteral("ended")) != 0};
}

bool MeetingStandIn::storeListEvent(const QString& userId, const QString& listId, const json& payload) {
    const Domain& lists = *domainByKind(QStringLiteral("lists"));
    auto event = newMessage(lists.event);
    json envelope{{"uuid", listId.toStdString()}, {"ulid", newUlid().toStdString()}, {"actorUuid", userId.toStdString()}};
    for (const auto& [member, value] : payload.items()) envelope[member] = value;
    zyn::Proto3Json::merge(envelope, *event, zyn::JsonReadMode::Strict);
    // The listener is told only after the store has taken the event; any other outcome ends here
    // with false and no notice.
    const StoreOutcome outcome = events_.store(lists, userId, EventStore::resourceKey(lists, userId, listId), *event, processingTime());
    if (outcome.kind != StoreOutcome::Kind::stored) return false;
    if (stored_) stored_(lists, outcome);
    return true;
}

HttpResponse MeetingStandIn::create(const QString& userId) {
    const QString meetingId = newId();
    const QString listId = newId();
    db_.execute(QStringLiteral("INSERT INTO meetings(uuid, owner, list_uuid, ended) VALUES (?1, ?2, ?3, 0)"), {meetingId, userId, listId});
    if (!storeListEvent(userId, listId, json{{"created", {{"title", "Meeting"}}}}))
        return HttpResponse::error(500, QStringLiteral("the meeting's list could not be stored"));
    return HttpResponse::json(201, json{{"list_uuid", listId.toStdString()}, {"meeting_uuid", meetingId.toStdString()}});
}

HttpResponse MeetingStandIn::end(const QString& userId, const QString& meetingId) {
    // One statement both checks and ends the meeting: an unknown id, another user's meeting and
    // one already ended all change no row and get the same 404, so the ended event is not added a
    // second time.
    const auto changed =
        db_.execute(QStringLiteral("UPDATE meetings SET ended = 1 WHERE uuid = ?1 AND owner = ?2 AND ended = 0"), {meetingId, userId});
    if (changed == 0) return HttpResponse::error(404, QStringLiteral("no running meeting with this id"));
    if (const auto found = meeting(meetingId))
        storeListEvent(userId, found->list, json{{"meetingTranscriptEnded", {{"uuid", meetingId.toStdString()}}}});
    return HttpResponse{200, "application/json", QByteArray()};
}

std::optional<QString> MeetingStandIn::streamMeeting(const QString& path) {
    for (const QString& root : kStreamRoots) {
        if (!path.startsWith(root) || !path.endsWith(QLatin1String("/stream"))) continue;
        // The 7 is the length of "/stream". For "/zynpowers/meetings/v1/abc/stream" the root takes
        // 23 of 33 characters, which leaves 33 - 23 - 7 = 3 for "abc".
        const QString id = path.mid(root.size(), path.size() - root.size() - 7);
        if (!id.isEmpty() && !id.contains(u'/')) return id;
    }
    return std::nullopt;
}

bool MeetingStandIn::mayStream(const QString& userId, const QString& meetingId) {
    // accept() tests neither the owner nor the end, so this has to be asked before it.
    const auto found = meeting(meetingId);
    return found && found->owner == userId && !found->ended;
}

void MeetingStandIn::accept(QWebSocket* socket, const QString& userId, const QString& meetingId) {
    auto c = std::make_shared<Connection>();
    c->socket = socket;
    c->userId = userId;
    c->meetingId = meetingId;
    if (const auto found = meeting(meetingId)) c->listId = found->list;
    c->clock.start();
    // The first connection accepted after a script was set takes it, whatever its user or meeting;
    // the one after that runs unscripted unless a new script is set.
    if (next_) {
        c->script = std::move(*next_);
        c->scripted = true;
        next_.reset();
    }
    if (log_.size() < kMaxMeetingConnections) {
        c->log = std::make_shared<json>(json{{"meeting", meetingId.toStdString()}, {"batches", json::array()}});
        log_.push_back(c->log);
    }
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, c](const QByteArray& frame) { onBatch(c, frame); });
    // What the channels said up to the close still becomes the transcript's last utterances.
    connect(socket, &QWebSocket::disconnected, this, [this, c] {
        for (auto& [channel, speech] : c->speech) {
            // The socket is deleted soon after the disconnect and takes its children with it, so
            // each recogniser moves to this object to finish its work.
            speech->setParent(this);
            // Connected before finish() is called, so that a `finished` raised during that call is
            // not missed.
            connect(speech, &SpeechRecognizer::finished, speech, &QObject::deleteLater);
            speech->finish();
        }
        c->speech.clear();
    });
    connect(socket, &QWebSocket::textMessageReceived, this, [c](const QString&) {
        if (c->socket) c->socket->close(QWebSocketProtocol::CloseCodeDatatypeNotSupported, QStringLiteral("Only binary frames are taken"));
    });
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
}

void MeetingStandIn::hear(const std::shared_ptr<Connection>& connection, int channel, const QByteArray& samples) {
    Connection& c = *connection;
    auto found = c.speech.find(channel);
    if (found == c.speech.end()) {
        auto* speech = new SpeechRecognizer(c.socket);
        found = c.speech.emplace(channel, speech).first;
        // onBatch() calls hear() before it moves latestMillis past the current fragment, so this
        // is the end of the audio before it: 0 for the stream's first fragment, not that
        // fragment's length.
        c.channelStart[channel] = c.latestMillis;
        const qint64 speaker = channel == mw::CHANNEL_TYPE_MICROPHONE ? 1 : 2;
        // The handler holds the shared connection, so words that come after the socket has closed
        // still find their list and meeting.
        connect(speech, &SpeechRecognizer::utterance, this, [this, connection, channel, speaker](const QString& words, qint64 start, qint64 end) {
            recognised_.insert(connection->meetingId);
            // The recogniser's times are taken as counted from its channel's start: with a start
            // of 4000, words from 500 to 1700 are stored as 4500 to 5700.
            const qint64 base = connection->channelStart[channel];
            addUtterance(*connection, Utterance{QString(), speaker, base + start, base + end, words});
        });
    }
    found->second->feed(samples);
}

void MeetingStandIn::onBatch(const std::shared_ptr<Connection>& connection, const QByteArray& frame) {
    Connection& c = *connection;
    if (!c.socket) return;
    mw::ClientMessage message;
    QString problem;
    if (!message.ParseFromArray(frame.constData(), static_cast<int>(frame.size())))
        problem = QStringLiteral("Not a ClientMessage");
    else
        problem = batchProblem(message, c.lastOffsets);
    if (!problem.isEmpty()) {
        if (c.log) (*c.log)["problem"] = problem.toStdString();
        c.socket->close(QWebSocketProtocol::CloseCodePolicyViolated, problem);
        return;
    }
    json fragments = json::array();
    for (const auto& audio : message.audio_batch().audio()) {
        const auto size = static_cast<qint64>(audio.audio_fragment().size());
        fragments.push_back(json{{"channel", mw::ChannelType_Name(audio.channel_type())}, {"offsetMicros", audio.offset_micros()}, {"bytes", size}});
        if (!c.firstOffset) c.firstOffset = audio.offset_micros();
        if (!c.scripted && SpeechRecognizer::available())
            hear(connection, audio.channel_type(), QByteArray::fromStdString(audio.audio_fragment()));
        // With a first offset of 5000000, a fragment of 3200 bytes at 5100000 ends at 100 + 3200 /
        // 32 = 200 ms. The maximum keeps the time from running back when one channel lags behind
        // the other.
        c.latestMillis = std::max(c.latestMillis, (audio.offset_micros() - *c.firstOffset) / 1000 + size / kBytesPerMilli);
        if (c.script.acknowledge) {
            mw::ServerMessage ack;
            ack.mutable_ack()->set_channel_type(audio.channel_type());
            ack.mutable_ack()->set_offset_micros(audio.offset_micros());
            c.socket->sendBinaryMessage(QByteArray::fromStdString(ack.SerializeAsString()));
        }
    }
    if (c.log && (*c.log)["batches"].size() < kMaxLogBatches)
        (*c.log)["batches"].push_back(json{{"ms", c.clock.elapsed()}, {"fragments", std::move(fragments)}});
    // Counted before the rules below, so the first batch is number 1.
    ++c.batches;

    if (!c.scripted || c.script.defaultTranscript) {
        // The map entry itself marks the transcript as created, even while its count is 0, so a
        // new connection to the same meeting does not announce it twice.
        if (c.batches == 1 && !defaultUtterances_.count(c.meetingId)) {
            defaultUtterances_[c.meetingId] = 0;
            storeListEvent(c.userId, c.listId, json{{"meetingTranscriptCreated", {{"uuid", c.meetingId.toStdString()}}}});
        }
        // Numbered utterances stand in for a meeting's words until some are recognised.
        if (c.batches % kBatchesPerUtterance == 0 && !recognised_.count(c.meetingId)) {
            int& made = defaultUtterances_[c.meetingId];
            // The first numbered utterance covers everything so far, later ones the last second:
            // with made = 1 and latestMillis = 5000, speaker 2 says "Utterance 2" from 4000 to
            // 5000. The floor of 0 matters on a new connection, whose time starts again while the
            // count goes on.
            const qint64 start = made == 0 ? 0 : c.latestMillis - 1000;
            addUtterance(c, Utterance{QString(), made % 2 + 1, std::max<qint64>(0, start), c.latestMillis,
                                      QStringLiteral("Utterance %1").arg(made + 1)});
            ++made;
        }
    }
    // Utterances scripted for the same batch come out in the order given, since a multimap keeps
    // equal keys in insertion order.
    const auto [from, to] = c.script.utterances.equal_range(c.batches);
    for (auto it = from; it != to; ++it) addUtterance(c, it->second);
    if (c.script.closeAfterBatches > 0 && c.batches == c.script.closeAfterBatches && c.socket)
        c.socket->close(static_cast<QWebSocketProtocol::CloseCode>(c.script.closeCode), QStringLiteral("closed by the test script"));
}

void MeetingStandIn::addUtterance(Connection& c, Utterance utterance) {
    // A scripted uuid is kept, so a test can add the same utterance twice.
    const QString id = utterance.uuid.isEmpty() ? newId() : utterance.uuid;
    storeListEvent(c.userId, c.listId,
                   json{{"meetingUtteranceAdded",
                         {{"uuid", id.toStdString()},
                          {"speakerId", utterance.speakerId},
                          {"startTime", utterance.startTime},
                          {"endTime", utterance.endTime},
                          {"transcript", utterance.transcript.toStdString()},
                          {"meetingUuid", c.meetingId.toStdString()}}}});
}

json MeetingStandIn::log(bool clear) {
    json entries = json::array();
    for (const auto& entry : log_) entries.push_back(*entry);
    // Clearing makes room for new connections up to the limit; one accepted while the log was full
    // stays without an entry.
    if (clear) log_.clear();
    return entries;
}

MeetingStandIn::Script MeetingStandIn::parseScript(const json& body) {
    if (!body.is_object()) throw std::invalid_argument("the script must be an object");
    Script script;
    script.acknowledge = body.value("acknowledge", true);
    script.defaultTranscript = body.value("defaultTranscript", false);
    script.closeAfterBatches = body.value("closeAfterBatches", 0LL);
    script.closeCode = body.value("closeCode", 1011);
    const json utterances = body.value("utterances", json::array());
    if (!utterances.is_array()) throw std::invalid_argument("\"utterances\" must be an array");
    for (const json& u : utterances) {
        if (!u.is_object() || !u.contains("afterBatches") || !u["afterBatches"].is_number_integer())
            throw std::invalid_argument("an utterance needs a whole \"afterBatches\"");
        Utterance utterance;
        utterance.uuid = QString::fromStdString(u.value("uuid", std::string()));
        utterance.speakerId = u.value("speakerId", 1LL);
        utterance.startTime = u.value("startTime", 0LL);
        utterance.endTime = u.value("endTime", 0LL);
        utterance.transcript = QString::fromStdString(u.value("transcript", std::string()));
        // Equal times pass, but a start above 0 needs an end as well: 500 alone is refused against
        // the default end of 0.
        if (utterance.speakerId < 0 || utterance.startTime < 0 || utterance.endTime < utterance.startTime)
            throw std::invalid_argument("an utterance needs a speaker and an end at or after its start");
        script.utterances.emplace(u["afterBatches"].get<qint64>(), std::move(utterance));
    }
    return script;
}

}  // namespace devserver

#include "moc_meeting_stand_in.cpp"
