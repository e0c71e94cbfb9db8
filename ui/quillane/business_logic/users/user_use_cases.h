#pragma once

// What the screens show of users: the display name, the signed-in user first, and the staff
// check that unlocks the developer tools.
#include "ui/quillane/database/user.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class AccountRepository;

// "<firstName> <lastName>" without surrounding white space.
QString displayName(const User& user);

// The users sorted by display name (UTF-16 code units), the signed-in user first. Without the
// signed-in user among them (a users table not filled yet, or nobody signed in) they come
// sorted by name alone.
class SortMeFirstUseCase {
public:
    explicit SortMeFirstUseCase(std::shared_ptr<AccountRepository> accounts) : accounts_(std::move(accounts)) {}
    std::vector<User> call(std::vector<User> users) const;

private:
    std::shared_ptr<AccountRepository> accounts_;
};

// Whether a signed-in address belongs to the maker's staff: a valid address ending in "@" and
// the maker's e-mail domain (a setting), compared exactly.
class QuillaneEmployeeValidator {
public:
    explicit QuillaneEmployeeValidator(QString makerEmailDomain) : domain_(std::move(makerEmailDomain)) {}
    bool call(const std::optional<QString>& email) const;

private:
    QString domain_;
};

}  // namespace quillane
