#include "devserver/token_service.h"

#include "devserver/common.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>

namespace devserver {
namespace {

constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// The bytes of text in the one spelling tokens are issued in (unpadded base64url): a text that
// decodes but is not what encoding its bytes gives back (padding, stray low bits) is refused,
// so that every token has exactly one spelling.
std::optional<QByteArray> decodeCanonical(const QByteArray& text) {
    const auto decoded = QByteArray::fromBase64Encoding(text, kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || (*decoded).toBase64(kBase64) != text) return std::nullopt;
    return *decoded;
}

}  // namespace

QByteArray TokenService::sign(const QByteArray& payload) const {
    return QMessageAuthenticationCode::hash(payload, secret_, QCryptographicHash::Sha256);
}

QString TokenService::mint(const QString& userId, const QString& email, std::chrono::seconds lifetime,
                           std::int64_t nowSeconds) const {
    QJsonObject claims{{"sub", userId},
                       {"email", email},
                       {"iat", static_cast<qint64>(nowSeconds)},
                       {"exp", static_cast<qint64>(nowSeconds + lifetime.count())}};
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kBase64);
    return QString::fromLatin1(payload + '.' + sign(payload).toBase64(kBase64));
}

std::optional<TokenClaims> TokenService::verify(const QString& token, std::int64_t nowSeconds) const {
    if (token.size() > 4096) return std::nullopt;
    const QByteArray bytes = token.toLatin1();
    const auto dot = bytes.indexOf('.');
    if (dot <= 0 || bytes.indexOf('.', dot + 1) >= 0) return std::nullopt;
    const QByteArray payload = bytes.left(dot);
    const auto signature = decodeCanonical(bytes.mid(dot + 1));
    if (!signature || !sameBytes(*signature, sign(payload))) return std::nullopt;
    const auto json = decodeCanonical(payload);
    if (!json) return std::nullopt;
    const QJsonObject claims = QJsonDocument::fromJson(*json).object();
    TokenClaims result{claims.value("sub").toString(), claims.value("email").toString(),
                       static_cast<std::int64_t>(claims.value("exp").toInteger())};
    if (result.userId.isEmpty() || result.expiresAt <= nowSeconds) return std::nullopt;
    return result;
}

QString TokenService::keyedHash(const QString& text) const {
    // A key of its own, so that no hash handed out can ever serve as a token signature.
    const QByteArray key = QMessageAuthenticationCode::hash("keyed-hash", secret_, QCryptographicHash::Sha256);
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(text.toUtf8(), key, QCryptographicHash::Sha256).toHex());
}

}  // namespace devserver
