#pragma once

#include "kit/json/json.h"

#include <QObject>
#include <QString>
#include <QUrlQuery>

#include <memory>
#include <optional>
#include <vector>

class QWebSocket;

namespace devserver {

inline constexpr char kTalkSocketPath[] = "/zynpowers/talk/v1";
inline constexpr char kExperimentalTalkSocketPath[] = "/zynpowers-experimental/talk/v1";

// The stand-in voice backend behind the dictation socket (binary frames of the talk wire
// messages; the ID token is checked on the upgrade, as on the realtime socket). The first frame
// must be a Start with LINEAR16 at 16000 Hz, the three device keys and no context; anything else
// gets an Error frame and a close. Heartbeats are answered. By default the audio is transcribed
// (SpeechRecognizer): a task shows the words as they are decoded, and End is answered with its
// title set to everything heard, then Done; where nothing is heard, or speech is not recognised
// in this build, End is answered with a task "Dictated <n> bytes" (n: the audio bytes received)
// and Done.
//
// Tests script the next connection (`talk-script`: its steps on start, after N audio bytes, on
// end or after a delay, each sending server messages in their JSON form, raw bytes, a text
// frame or a close; heartbeats answered or not) and read, per connection, its query and the
// frames it received with their times (`voice-log`).
class TalkStandIn : public QObject {
    Q_OBJECT
public:
    static bool isTalkPath(const QString& path);

    struct Step {
        enum class When { start, audioBytes, end, delay };
        When when = When::end;
        qint64 value = 0;  // the audio bytes, or the delay's milliseconds from the start
        // Each: {"message": <ServerMessage JSON>} | {"raw": <hex>} | {"text": <string>} |
        // {"close": <code>, "reason": <string>}.
        std::vector<nlohmann::ordered_json> actions;
    };
    struct Script {
        std::vector<Step> steps;
        bool answerHeartbeats = true;
        // The default End (the task and Done) still follows the steps.
        bool defaultEnd = false;
        // The upgrade is refused (503).
        bool refuse = false;
    };

    explicit TalkStandIn(QObject* parent = nullptr);

    // The next connection follows `script` instead of the default answers.
    void setNextScript(Script script) { next_ = std::move(script); }
    // Whether the next upgrade is to be refused (takes the refusal).
    bool takeRefusal();
    // Takes an upgraded socket at a talk path.
    void accept(QWebSocket* socket, const QUrlQuery& query);
    // Per connection: {"query": [[key, value], ...] (the token redacted), "frames": [{"ms",
    // "kind": "start"|"audio"|"end"|"abort"|"heartbeat"|"text"|"invalid", ...}]}.
    nlohmann::ordered_json log(bool clear);

    // Reads a script from its control body; a message that is not a ServerMessage's JSON is a
    // std::invalid_argument.
    static Script parseScript(const nlohmann::ordered_json& body);

private:
    std::optional<Script> next_;
    // Each connection's entry, shared with the connection, which goes on writing into its own
    // after the log lets go of it.
    std::vector<std::shared_ptr<nlohmann::ordered_json>> log_;
};

}  // namespace devserver
