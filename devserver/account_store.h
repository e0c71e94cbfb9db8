#pragma once

#include "kit/sql/sql_database.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace devserver {

struct Account {
    QString uuid;
    QString email;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    QString status;    // "active" or "pending" (invited, never signed in)
    bool registered = false;  // the account was created (POST /account or the token command)
};

// Identities and accounts, sign-in codes and the small lookup tables of the REST endpoints.
class AccountStore {
public:
    explicit AccountStore(kit::SqlDatabase& db) : db_(db) {}

    // The account of the address, made when missing (with `uuid` when given, else a new id).
    // `registered` marks it created as well.
    Account ensure(const QString& email, bool registered, const std::optional<QString>& uuid = std::nullopt);
    std::optional<Account> byId(const QString& uuid);
    std::optional<Account> byEmail(const QString& email);
    // Creates the account of a signed-in identity: false when it was created already.
    bool registerAccount(const QString& uuid, const std::optional<QString>& firstName,
                         const std::optional<QString>& lastName);

    // A single-use code for an e-mail sign-in link; only its hash is kept.
    QString createSignInCode(const QString& email, std::int64_t expiresAt);
    // Redeeming a code for an address: `ok` uses it up; a code past its time is removed and
    // answers `expired` once, `unknown` after that; a code made for another address stays
    // valid and answers `otherEmail`.
    enum class SignInCodeCheck { ok, unknown, expired, otherEmail };
    SignInCodeCheck redeemSignInCode(const QString& code, const QString& email, std::int64_t now);

    // E-mail and password identities: only a salted PBKDF2-SHA256 hash of the password is kept.
    enum class PasswordCheck { userNotFound, wrongPassword, ok };
    // False when the address has a password already.
    bool createPasswordUser(const QString& email, const QString& password);
    PasswordCheck checkPassword(const QString& email, const QString& password);
    void deletePasswordUser(const QString& email);

    std::optional<QString> favicon(const QString& domain);
    void setFavicon(const QString& domain, const QString& url);

private:
    kit::SqlDatabase& db_;
};

// Lower-cases and trims an address; empty when it does not look like one.
QString normalizedEmail(const QString& text);

}  // namespace devserver
