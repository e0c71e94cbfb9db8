#pragma once

// A user row for tests: the id, the names, "<id>@example.com" and the status.

#include "ui/quillane/database/user.h"

namespace quillane::testing {

inline User testUser(const QString& id, const QString& first, const QString& last = {}, UserStatus status = UserStatus::active) {
    User u;
    u.id = id;
    u.firstName = first;
    u.lastName = last;
    u.email = id + QStringLiteral("@example.com");
    u.status = status;
    return u;
}

}  // namespace quillane::testing
