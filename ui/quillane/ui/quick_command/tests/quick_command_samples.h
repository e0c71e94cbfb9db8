#pragma once

#include "ui/quillane/database/user.h"

namespace quillane {

// A user with only an id and a name, for the searches.
inline User quickCommandPerson(QString id, QString first, QString last) {
    User u;
    u.id = std::move(id);
    u.firstName = std::move(first);
    u.lastName = std::move(last);
    return u;
}

}  // namespace quillane
