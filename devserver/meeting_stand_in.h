#pragma once

#include "devserver/http_message.h"
#include "kit/json/json.h"
#include "kit/sql/sql_database.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QWebSocket;

namespace devserver {

class EventStore;
struct Domain;
struct StoreOutcome;

// The stand-in meeting backend. Creating a meeting also creates its list for the user (its
// "created" event reaches the user's sessions); the audio socket at
// "/zynpowers/meetings/v1/<id>/stream" (and under "/zynpowers-experimental") takes binary
// ClientMessages of the meeting wire, checked batch by batch: an audioBatch, every fragment of
// one known channel, at most 32000 bytes of whole samples, offsets rising per channel; a batch
// that breaks a rule closes the socket (policy violated) with the rule as the reason. Each
// fragment is acknowledged. By default the list gets "meetingTranscriptCreated" after the first
// batch, and each channel's speech is transcribed (SpeechRecognizer): every stretch of words a
// pause ends is an utterance of speaker 1 (the microphone) or 2 (the system audio), at its times.
// Until some words are recognised (a meeting of tones, or a build without speech recognition),
// an utterance "Utterance <n>" (speakers 1 and 2 in turn) stands in every ten batches. Ending the
// meeting adds "meetingTranscriptEnded".
//
// Tests script the next connection (`meeting-script`: acknowledgements on or off, utterances
// after N batches as given (duplicates, out of order), a close after N batches, the default
// transcript on or off) and read per connection the batches it received (`meeting-log`).
class MeetingStandIn : public QObject {
    Q_OBJECT
public:
    struct Utterance {
        QString uuid;  // empty: a new one
        qint64 speakerId = 1;
        qint64 startTime = 0;  // milliseconds from the meeting's start
        qint64 endTime = 0;
        QString transcript;
    };
    struct Script {
        bool acknowledge = true;
        bool defaultTranscript = false;
        // Sent once the connection has received the key's number of batches.
        std::multimap<qint64, Utterance> utterances;
        qint64 closeAfterBatches = 0;  // 0: never
        int closeCode = 1011;
    };

    MeetingStandIn(kit::SqlDatabase& db, EventStore& events, QObject* parent = nullptr);

    // Called with each list event the meetings store, so that it reaches the user's sockets.
    void setEventStored(std::function<void(const Domain& domain, const StoreOutcome& outcome)> stored) { stored_ = std::move(stored); }

    // The REST calls, once the caller's headers are checked.
    HttpResponse create(const QString& userId);
    HttpResponse end(const QString& userId, const QString& meetingId);

    // The meeting id of a stream path, or none for any other path.
    static std::optional<QString> streamMeeting(const QString& path);
    // Whether the user may stream into the meeting: it is theirs and not ended.
    bool mayStream(const QString& userId, const QString& meetingId);
    void accept(QWebSocket* socket, const QString& userId, const QString& meetingId);

    void setNextScript(Script script) { next_ = std::move(script); }
    // Per connection: {"meeting": id, "batches": [{"ms", "fragments": [{"channel", "offsetMicros",
    // "bytes"}]}], "problem": the rule a batch broke, when one did}.
    nlohmann::ordered_json log(bool clear);
    // Reads a script from its control body; a malformed one is a std::invalid_argument.
    static Script parseScript(const nlohmann::ordered_json& body);

private:
    struct Meeting;
    struct Connection;
    std::optional<Meeting> meeting(const QString& meetingId);
    bool storeListEvent(const QString& userId, const QString& listId, const nlohmann::ordered_json& payload);
    void onBatch(const std::shared_ptr<Connection>& connection, const QByteArray& frame);
    // Feeds a channel's samples to its recogniser, made at its first fragment.
    void hear(const std::shared_ptr<Connection>& connection, int channel, const QByteArray& samples);
    void addUtterance(Connection& c, Utterance utterance);

    kit::SqlDatabase& db_;
    EventStore& events_;
    std::function<void(const Domain&, const StoreOutcome&)> stored_;
    std::optional<Script> next_;
    // Each connection's entry, shared with the connection, which goes on writing into its own
    // after the log lets go of it.
    std::vector<std::shared_ptr<nlohmann::ordered_json>> log_;
    // Per meeting: whether its transcript was created, and the default utterances so far.
    std::map<QString, int> defaultUtterances_;
    // The meetings some of whose words were recognised.
    std::set<QString> recognised_;
};

}  // namespace devserver
