#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace quillane {

QString redactSecrets(QString text) {
    static const QRegularExpression parameter(QStringLiteral(R"((token=)[^&\s"'\]\)}]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bearer(QStringLiteral(R"((Bearer\s+)[A-Za-z0-9._~+/=-]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression member(QStringLiteral(R"(("token"\s*:\s*")[^"]*("))"));
    text.replace(parameter, QStringLiteral("\\1<redacted>"));
    text.replace(bearer, QStringLiteral("\\1<redacted>"));
    text.replace(member, QStringLiteral("\\1<redacted>\\2"));
    return text;
}

QString redactedUrl(const QUrl& url) {
    auto text = url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    if (url.hasQuery()) text += QStringLiteral("?<redacted>");
    return text;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace quillane
