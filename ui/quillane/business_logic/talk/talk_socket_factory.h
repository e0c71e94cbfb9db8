#pragma once

// Opens the dictation's socket: the signed-in user's ID token, the recording opt-in and the
// experimental-backend flag read at each connect.

#include "kit/http/websocket_channel.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quillane {
class AuthTokenSource;
class ErrorReportingService;
}  // namespace quillane

namespace quillane::talk {

class TalkSocketFactory {
public:
    struct Collaborators {
        std::shared_ptr<AuthTokenSource> tokens;
        // The stored value of a feature flag (none without one).
        std::function<QCoro::Task<std::optional<bool>>(QString)> featureFlagValue;
        // Whether the user lets the backend keep the recording.
        std::function<QCoro::Task<bool>()> recordingEnabled;
        std::shared_ptr<ErrorReportingService> errors;
        QUrl socketBase;              // the voice backend's WebSocket root
        QUrl experimentalSocketBase;  // used while "experimentalZynpowers" is true
    };
    explicit TalkSocketFactory(Collaborators collaborators) : c_(std::move(collaborators)) {}

    // An unopened channel to the talk URL. Fails with TalkAuthException ("Failed to get auth
    // token", reported first) when there is no token; the URL is then not built.
    QCoro::Task<std::unique_ptr<kit::WebSocketChannel>> call(QString contentType, QString language, QString traceId);

private:
    Collaborators c_;
};

}  // namespace quillane::talk
