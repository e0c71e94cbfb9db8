#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

namespace devserver {

struct TokenClaims {
    QString userId;
    QString email;
    std::int64_t expiresAt = 0;  // seconds since the epoch
};

// ID tokens of the stand-in sign-in: "<payload>.<signature>", both base64url without padding;
// the payload is JSON {"sub", "email", "iat", "exp"} and the signature HMAC-SHA256 over the
// payload text with the data folder's own random secret.
class TokenService {
public:
    explicit TokenService(QByteArray secret) : secret_(std::move(secret)) {}

    QString mint(const QString& userId, const QString& email, std::chrono::seconds lifetime,
                 std::int64_t nowSeconds) const;
    // The claims of a token whose signature is valid and which has not expired; nothing else.
    std::optional<TokenClaims> verify(const QString& token, std::int64_t nowSeconds) const;
    // A keyed hash of text, for values the server derives from an identity (the support hash).
    QString keyedHash(const QString& text) const;

private:
    QByteArray sign(const QByteArray& payload) const;

    QByteArray secret_;
};

inline constexpr std::chrono::seconds kDefaultTokenLifetime{std::chrono::hours(24)};

}  // namespace devserver
