/*
 * Turns a user row into a stub of optional fields, derives a first name from it, and gives its
 * text and hash forms. fromUser fills the fields; the other functions only read them. The hash
 * covers the six fields that the defaulted equality compares, so equal stubs hash alike.
 */
#include "ui/quillane/design_system/components/avatar/user_stub.h"

#include "ui/quillane/database/user.h"

#include <QHash>
#include <QHashFunctions>

namespace quillane {

namespace {

QString text(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }

}  // namespace

UserStub UserStub::fromUser(const User* user) {
    if (!user) return {};
    UserStub stub;
    stub.userId = user->id;
    stub.storedFirstName = user->firstName;
    stub.displayName = (user->firstName + u' ' + user->lastName).trimmed();
    stub.email = user->email;
    stub.photoUrl = user->photoUrl;
    stub.serviceAccount = user->serviceAccount;
    return stub;
}

std::optional<QString> UserStub::firstName() const {
    // Presence decides, not content: a stored empty text is returned as it is, without a look at
    // the display name.
    if (storedFirstName) return storedFirstName;
    if (displayName) return displayName->section(QLatin1Char(' '), 0, 0);
    return std::nullopt;
}

QString UserStub::toString() const {
    const QString service = serviceAccount ? (*serviceAccount ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
    // The arg call with several texts replaces all places in one pass, so a "%1" inside a name
    // stays as it is.
    return QStringLiteral("UserStub(userId: %1, email: %2, displayName: %3, _firstName: %4, photoUrl: %5, serviceAccount: %6)")
        .arg(text(userId), text(email), text(displayName), text(storedFirstName), text(photoUrl), service);
}

std::size_t qHash(const UserStub& stub, std::size_t seed) noexcept {
    QtPrivate::QHashCombine combine;
    // The added 1 keeps a present text whose hash is 0 apart from an absent one, which gives 0.
    const auto field = [](const std::optional<QString>& value) { return value ? qHash(*value) + 1 : 0; };
    seed = combine(seed, field(stub.userId));
    seed = combine(seed, field(stub.storedFirstName));
    seed = combine(seed, field(stub.displayName));
    seed = combine(seed, field(stub.email));
    seed = combine(seed, field(stub.photoUrl));
    // Absent, false and true give 0, 1 and 2, so an unknown flag differs from a false one.
    seed = combine(seed, stub.serviceAccount ? (*stub.serviceAccount ? 2u : 1u) : 0u);
    return seed;
}

}  // namespace quillane
