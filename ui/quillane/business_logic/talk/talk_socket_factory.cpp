/*
 * Gathers the parts of the talk URL one await after another and wraps the URL in a channel that
 * the caller still has to open. The token comes first, so a failure there ends the call before the
 * recording opt-in and the flag are read.
 */
#include "ui/quillane/business_logic/talk/talk_socket_factory.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/talk/talk_failures.h"
#include "ui/quillane/business_logic/talk/talk_message_mappers.h"

namespace quillane::talk {

QCoro::Task<std::unique_ptr<kit::WebSocketChannel>> TalkSocketFactory::call(QString contentType, QString language,
                                                                            QString traceId) {
    QString token;
    try {
        token = co_await c_.tokens->getToken();
    } catch (...) {
        // Reported here because the TalkAuthException thrown next does not carry the cause.
        c_.errors->report(std::current_exception(), {QStringLiteral("TalkSocketFactory"), QStringLiteral("getToken")});
        throw TalkAuthException();
    }
    const bool recording = co_await c_.recordingEnabled();
    const std::optional<bool> experimental = co_await c_.featureFlagValue(QStringLiteral("experimentalZynpowers"));
    if (!experimental) {
        // A missing flag does not stop the dictation: the warning is sent detached, so connecting
        // does not wait for it, and value_or(false) then picks socketBase.
        kit::startDetached(c_.errors->logWarning(QStringLiteral("Expected value for \"experimentalZynpowers\" feature flag"),
                                                 {QStringLiteral("TalkSocketFactory"), QStringLiteral("getFeatureFlagValue")}));
    }
    const QUrl base = experimental.value_or(false) ? c_.experimentalSocketBase : c_.socketBase;
    const QUrl url = talkSocketUrl(TalkSocketUrlParts{base, contentType, recording, language, traceId, token});
    co_return std::make_unique<kit::WebSocketChannel>(url);
}

}  // namespace quillane::talk
