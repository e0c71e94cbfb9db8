#pragma once

// People for the task details tests: a user by id and names, and the ids of a list of users.
#include "ui/quillane/database/user.h"

#include <QStringList>

#include <vector>

namespace quillane::testing {

inline User person(const QString& id, const QString& first, const QString& last = {}) {
    User u;
    u.id = id;
    u.firstName = first;
    u.lastName = last;
    return u;
}

inline QStringList userIds(const std::vector<User>& users) {
    QStringList out;
    for (const User& u : users) out << u.id;
    return out;
}

}  // namespace quillane::testing
