#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

namespace quillane {

struct User;

// The display form of a person in every view (avatars, assignee chips, message authors, member
// rows, search results, the activity feed). Every field may be absent: a team avatar is drawn
// from a stub with only a photo, a pending invitee from the empty stub.
struct UserStub {
    std::optional<QString> userId;
    // The first name as it was given; read through firstName().
    std::optional<QString> storedFirstName;
    std::optional<QString> displayName;
    std::optional<QString> email;
    std::optional<QString> photoUrl;
    // True for an account that is not a person.
    std::optional<bool> serviceAccount;

    // The stub of a user row (the empty stub for none): its id, first name, "<first> <last>"
    // trimmed as display name, e-mail, photo and service-account flag.
    static UserStub fromUser(const User* user);
    static UserStub fromUser(const User& user) { return fromUser(&user); }

    // The stored first name, else the first word of the display name (split at single blanks,
    // nothing trimmed first: a leading blank gives the empty text), else none.
    std::optional<QString> firstName() const;

    // "UserStub(userId: <id>, email: <email>, displayName: <name>, _firstName: <first>, photoUrl:
    // <url>, serviceAccount: <flag>)", an absent field as "null".
    QString toString() const;

    // All six fields, the stored first name rather than the derived one.
    friend bool operator==(const UserStub&, const UserStub&) = default;
};

// The six fields combined in declared order.
std::size_t qHash(const UserStub& stub, std::size_t seed = 0) noexcept;

}  // namespace quillane

template <>
struct std::hash<quillane::UserStub> {
    std::size_t operator()(const quillane::UserStub& stub) const noexcept { return quillane::qHash(stub); }
};
