/*
 * Fills the gaps of a response, blanks the API keys in its body and hands the parts to
 * requestLogText, which lays out the text.
 */
#include "ui/quillane/business_logic/url_clients/url_request_log_builder.h"

#include "ui/quillane/business_logic/backend/request_log.h"

#include <QRegularExpression>

namespace quillane {

namespace {

// Connected accounts of an integration carry their service's API key.
QString redactApiKeys(QString text) {
    // The value pattern steps over backslash escapes, so an escaped quote does not end it early; a
    // value that is no string stays as it is.
    static const QRegularExpression apiKey(QStringLiteral(R"RE(("api_key"\s*:\s*)"(?:[^"\\]|\\.)*")RE"));
    return text.replace(apiKey, QStringLiteral(R"(\1"<redacted>")"));
}

}  // namespace

QString UrlRequestLogBuilder::call(const UrlResponse& response) const {
    const QString body = response.data.isEmpty() ? QStringLiteral("null") : redactApiKeys(QString::fromUtf8(response.data));
    const QString message = response.statusMessage.isEmpty() ? QString::fromLatin1(kUnknownMessage) : QString::fromUtf8(response.statusMessage);
    return requestLogText(QString::fromLatin1(response.request.method), loggedUrl(response.request.url, {}), response.status.value_or(-1),
                          message, body);
}

}  // namespace quillane
