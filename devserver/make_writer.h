#pragma once

#include "kit/json/json.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QWebSocket;

namespace devserver {

inline constexpr char kMakeSocketPath[] = "/zynpowers/make";

// The stand-in AI writer behind the "/zynpowers/make" socket. A session must first send
// "authenticate" whose "X-Custom-Bearer" header holds a valid ID token (else an "error" frame and
// the socket closes; the token is never read from the URL), then "start" with the prompt's
// "content". The writer then answers, one frame every interval: a heading1 with the prompt, two
// paragraphs in appends of three characters, two tasks, a divider and "done". A "stop" ends the
// writing and closes the socket.
//
// Tests script the next session (`make-script`: its frames, interval and how it ends) and read
// every frame received, in order, with the bearer redacted (`make-log`).
class MakeWriter : public QObject {
    Q_OBJECT
public:
    // Answers whether a bearer's token is valid.
    using TokenCheck = std::function<bool(const QString& token)>;
    enum class End { done, close, stall };
    struct Script {
        std::vector<nlohmann::ordered_json> frames;
        int intervalMs = 20;
        End end = End::done;
    };

    explicit MakeWriter(TokenCheck check, QObject* parent = nullptr);

    // Takes an upgraded socket at kMakeSocketPath.
    void accept(QWebSocket* socket);
    // The next session writes these frames instead of the default writer's.
    void setNextScript(Script script) { next_ = std::move(script); }
    // The frames received so far, in order; cleared after reading when asked.
    nlohmann::ordered_json log(bool clear);

    // The default writer's frames for a prompt.
    static std::vector<nlohmann::ordered_json> defaultFrames(const QString& prompt);

private:
    TokenCheck check_;
    std::optional<Script> next_;
    nlohmann::ordered_json log_ = nlohmann::ordered_json::array();
};

}  // namespace devserver
