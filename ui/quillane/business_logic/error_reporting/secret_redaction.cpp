/*
 * Keeps credentials out of text and links bound for logs, and recognises links and hosts that need
 * special care. Free text is handled by a series of pattern replacements that keep the name and
 * replace the value, whereas links are taken apart by Qt's URL classes.
 */
#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrlQuery>

namespace quillane {

QString redactSecrets(QString text) {
    // Nothing is required before "token", so longer names ending in it match too:
    // "access_token=abc&x=1" becomes "access_token=<redacted>&x=1".
    static const QRegularExpression parameter(QStringLiteral(R"((token=)[^&\s"'\]\)}]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bearer(QStringLiteral(R"((Bearer\s+)[A-Za-z0-9._~+/=-]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The one-time codes and keys of sign-in links, plainly or inside a percent-encoded link.
    static const QRegularExpression named(
        QStringLiteral(R"(((?:^|[?&;#\s"'(\[{/])(?:oobCode|code|apiKey|api_key|secret|client_secret|password|signature)=)[^&\s"'\]\)}]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // The lookahead stops the value at an encoded "&": "oobCode%3Dabc%26mode" becomes
    // "oobCode%3D<redacted>%26mode".
    static const QRegularExpression encoded(QStringLiteral(R"(((?:token|oobCode|code|apiKey)%3D)(?:(?!%26)[^&\s"'\]\)}])+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression member(QStringLiteral(R"re(("(?:token|oobCode|idToken|refreshToken|password)"\s*:\s*")[^"]*("))re"));
    text.replace(encoded, QStringLiteral("\\1<redacted>"));
    text.replace(parameter, QStringLiteral("\\1<redacted>"));
    // This pattern wants a separator or the start of the text before the name, so "zipcode=123" is
    // left alone. The separator is part of the first group and is put back.
    text.replace(named, QStringLiteral("\\1<redacted>"));
    text.replace(bearer, QStringLiteral("\\1<redacted>"));
    text.replace(member, QStringLiteral("\\1<redacted>\\2"));
    return text;
}

QString redactedUrl(const QUrl& url) {
    auto text = url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    if (url.hasQuery()) text += QStringLiteral("?<redacted>");
    return text;
}

bool carriesSignInSecret(const QUrl& link) {
    const QUrlQuery query(link);
    // Values are decoded first, so a nested link's "oobCode%3D" is seen as "oobCode=".
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name.compare(QStringLiteral("oobCode"), Qt::CaseInsensitive) == 0 || name.compare(QStringLiteral("apiKey"), Qt::CaseInsensitive) == 0)
            return true;
        if (name.compare(QStringLiteral("mode"), Qt::CaseInsensitive) == 0 && value == QStringLiteral("signIn")) return true;
        // A link that carries the identity service's link in one of its values.
        if (value.contains(QStringLiteral("oobCode="), Qt::CaseInsensitive)) return true;
    }
    return false;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace quillane
