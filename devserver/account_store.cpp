/*
 * Reads and writes the dev server's accounts, sign-in codes, password credentials and favicons
 * through one SQL database held by reference. Operations that read first and then write run inside
 * a transaction; the others are single statements, and where the caller needs to know whether
 * something changed, the affected row count tells. Codes and passwords are stored as hashes, so a
 * check hashes the given text again and compares or looks up the result. Addresses are used
 * exactly as passed: callers need to bring them into one form, as normalizedEmail() does, before
 * any call.
 */
#include "devserver/account_store.h"

#include "devserver/common.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

namespace devserver {
namespace {

Account readAccount(const kit::SqlRow& row) {
    // Filled by position, so the order has to follow the fields of Account. A NULL name becomes
    // nullopt, not an empty string.
    return Account{row.text("uuid"), row.text("email"), row.textOrNull("first_name"),
                   row.textOrNull("last_name"), row.text("status"), row.boolean("registered")};
}

// Takes no salt, so the same code gives the same hash each time and the hash can serve as the
// lookup key.
QString codeHash(const QString& code) {
    return QString::fromLatin1(QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The iteration count is stored with each credential, so raising it leaves existing passwords
// verifiable. The hash length below is not stored: after a change, old rows would be compared with
// a hash of another length.
constexpr int kPasswordIterations = 100000;
constexpr int kPasswordHashBytes = 32;

QByteArray passwordHash(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kPasswordHashBytes);
}

}  // namespace

QString normalizedEmail(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    const QString email = text.trimmed().toLower();
    if (email.size() > 254 || !pattern.match(email).hasMatch()) return {};
    return email;
}

Account AccountStore::ensure(const QString& email, bool registered, const std::optional<QString>& uuid) {
    return db_.transaction([&] {
        if (auto existing = byEmail(email)) {
            // An account can gain the registered mark here but not lose it: `registered` = false
            // leaves the row alone. For an existing account `uuid` is ignored.
            if (registered && !existing->registered) {
                db_.execute(QStringLiteral("UPDATE accounts SET registered = 1, status = 'active' WHERE uuid = ?1"),
                            {existing->uuid});
                // `existing` was read before the UPDATE, so the copy handed back has to be brought
                // in line by hand.
                existing->registered = true;
                existing->status = QStringLiteral("active");
            }
            return *existing;
        }
        // A new account is "active" even when it is not registered yet; its names stay unset until
        // registerAccount() fills them.
        Account account{uuid.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces)), email, std::nullopt, std::nullopt,
                        QStringLiteral("active"), registered};
        db_.execute(QStringLiteral("INSERT INTO accounts(uuid, email, status, registered, created_at) "
                                   "VALUES (?1, ?2, ?3, ?4, ?5)"),
                    {account.uuid, account.email, account.status, std::int64_t{registered ? 1 : 0},
                     QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
        return account;
    });
}

std::optional<Account> AccountStore::byId(const QString& uuid) {
    const auto rows = db_.select(QStringLiteral("SELECT * FROM accounts WHERE uuid = ?1"), {uuid});
    if (rows.empty()) return std::nullopt;
    return readAccount(rows.front());
}

std::optional<Account> AccountStore::byEmail(const QString& email) {
    const auto rows = db_.select(QStringLiteral("SELECT * FROM accounts WHERE email = ?1"), {email});
    if (rows.empty()) return std::nullopt;
    return readAccount(rows.front());
}

// The condition `registered = 0` puts check and change into one statement: of two calls for an
// account the first changes one row and gives true, the second changes none. An unknown uuid gives
// false as well, and so does an account that ensure() has already marked registered, whose names
// then stay as they are.
bool AccountStore::registerAccount(const QString& uuid, const std::optional<QString>& firstName,
                                   const std::optional<QString>& lastName) {
    const auto toValue = [](const std::optional<QString>& text) -> kit::SqlValue {
        return text ? kit::SqlValue(*text) : kit::sqlNull();
    };
    return db_.execute(QStringLiteral("UPDATE accounts SET registered = 1, status = 'active', first_name = ?2, "
                                      "last_name = ?3 WHERE uuid = ?1 AND registered = 0"),
                       {uuid, toValue(firstName), toValue(lastName)}) == 1;
}

QString AccountStore::createSignInCode(const QString& email, std::int64_t expiresAt) {
    // 24 random bytes make exactly 32 Base64 characters; the URL alphabet lets the code stand in a
    // link unescaped. The return value is the one place where the code appears in plain form.
    QByteArray bytes(24, Qt::Uninitialized);
    for (auto& byte : bytes) byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    const QString code = QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    db_.execute(QStringLiteral("INSERT INTO sign_in_codes(code_hash, email, expires_at) VALUES (?1, ?2, ?3)"),
                {codeHash(code), email, expiresAt});
    return code;
}

AccountStore::SignInCodeCheck AccountStore::redeemSignInCode(const QString& code, const QString& email, std::int64_t now) {
    return db_.transaction([&] {
        const auto rows = db_.select(QStringLiteral("SELECT email, expires_at FROM sign_in_codes WHERE code_hash = ?1"),
                                     {codeHash(code)});
        if (rows.empty()) return SignInCodeCheck::unknown;
        // `expiresAt` and `now` must use the same unit. The limit itself counts as expired: with
        // expires_at 1000, 999 is still in time and 1000 is not.
        const bool expired = rows.front().integer("expires_at") <= now;
        // Expiry is tested before the address, so an expired code is removed and answers `expired`
        // whichever address is given. This early return leaves the row in place.
        if (!expired && rows.front().text("email") != email) return SignInCodeCheck::otherEmail;
        // Reached for valid and expired codes alike. Being in the same transaction as the SELECT,
        // it keeps one code from being redeemed twice.
        db_.execute(QStringLiteral("DELETE FROM sign_in_codes WHERE code_hash = ?1"), {codeHash(code)});
        return expired ? SignInCodeCheck::expired : SignInCodeCheck::ok;
    });
}

bool AccountStore::createPasswordUser(const QString& email, const QString& password) {
    QByteArray salt(16, Qt::Uninitialized);
    for (auto& byte : salt) byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    const QByteArray hash = passwordHash(password, salt, kPasswordIterations);
    // OR IGNORE turns a conflict with an existing row into zero changed rows, so a second call
    // returns false and the first password stays. This relies on the table keeping email unique.
    return db_.execute(QStringLiteral("INSERT OR IGNORE INTO password_credentials(email, salt, iterations, hash) "
                                      "VALUES (?1, ?2, ?3, ?4)"),
                       {email, QString::fromLatin1(salt.toHex()), std::int64_t{kPasswordIterations},
                        QString::fromLatin1(hash.toHex())}) == 1;
}

AccountStore::PasswordCheck AccountStore::checkPassword(const QString& email, const QString& password) {
    const auto rows =
        db_.select(QStringLiteral("SELECT salt, iterations, hash FROM password_credentials WHERE email = ?1"), {email});
    if (rows.empty()) return PasswordCheck::userNotFound;
    // Salt and hash are stored as hex text, so both are decoded before use. The derivation has to
    // repeat the salt and the iteration count of this row to arrive at the same bytes.
    const QByteArray salt = QByteArray::fromHex(rows.front().text("salt").toLatin1());
    const QByteArray stored = QByteArray::fromHex(rows.front().text("hash").toLatin1());
    const auto iterations = static_cast<int>(rows.front().integer("iterations"));
    return sameBytes(passwordHash(password, salt, iterations), stored) ? PasswordCheck::ok : PasswordCheck::wrongPassword;
}

// Removes the password alone: the accounts row stays, and createPasswordUser() can then set a new
// password for the address.
void AccountStore::deletePasswordUser(const QString& email) {
    db_.execute(QStringLiteral("DELETE FROM password_credentials WHERE email = ?1"), {email});
}

std::optional<QString> AccountStore::favicon(const QString& domain) {
    const auto rows = db_.select(QStringLiteral("SELECT url FROM favicons WHERE domain = ?1"), {domain});
    if (rows.empty()) return std::nullopt;
    return rows.front().text("url");
}

void AccountStore::setFavicon(const QString& domain, const QString& url) {
    // Replaces the earlier URL of the domain, given that the table keeps domain unique.
    db_.execute(QStringLiteral("INSERT OR REPLACE INTO favicons(domain, url) VALUES (?1, ?2)"), {domain, url});
}

}  // namespace devserver
