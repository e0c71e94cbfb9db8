#include "ui/quillane/business_logic/url_clients/url_request_log_builder.h"

#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"

#include <QRegularExpression>

namespace quillane {

namespace {

// Connected accounts of an integration carry their service's API key.
QString redactApiKeys(QString text) {
    static const QRegularExpression apiKey(QStringLiteral(R"RE(("api_key"\s*:\s*)"(?:[^"\\]|\\.)*")RE"));
    return text.replace(apiKey, QStringLiteral(R"(\1"<redacted>")"));
}

}  // namespace

QString UrlRequestLogBuilder::call(const UrlResponse& response) const {
    QString body = response.data.isEmpty() ? QStringLiteral("null") : QString::fromUtf8(response.data);
    body = redactApiKeys(redactSecrets(std::move(body))).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const int status = response.status.value_or(-1);
    const QString message = response.statusMessage.isEmpty() ? QStringLiteral("<Unknown Message>") : QString::fromUtf8(response.statusMessage);
    auto text = QStringLiteral("Request: %1 %2\nResponse: %3 %4\nBody: %5")
                    .arg(QString::fromLatin1(response.request.method), redactedUrl(response.request.url))
                    .arg(status)
                    .arg(message, body);
    if (status >= 400 && status < 600) text += QStringLiteral("\nError: ") + body;
    return text;
}

}  // namespace quillane
