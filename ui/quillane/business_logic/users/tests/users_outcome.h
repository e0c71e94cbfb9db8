#pragma once

#include "kit/async/exception.h"
#include "ui/quillane/database/user.h"

#include <functional>
#include <string>
#include <vector>

namespace quillane::testing {

// The users a read gives, one line each, or its error's type and message: two ways of reading
// compare by it, failures included.
inline std::string usersOutcome(const std::function<std::vector<User>()>& read) {
    try {
        std::string text;
        for (const User& user : read()) text += user.toString().toStdString() + "\n";
        return text;
    } catch (...) {
        return "failed: " + kit::describeException(std::current_exception()).toStdString();
    }
}

}  // namespace quillane::testing
