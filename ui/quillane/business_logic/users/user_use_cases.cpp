#include "ui/quillane/business_logic/users/user_use_cases.h"

#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/utils/email_validator.h"

#include <algorithm>

namespace quillane {

QString displayName(const User& user) { return (user.firstName + u' ' + user.lastName).trimmed(); }

std::vector<User> SortMeFirstUseCase::call(std::vector<User> users) const {
    const auto me = accounts_ ? accounts_->accountIdOrNull() : std::nullopt;
    std::optional<User> first;
    if (me) {
        const auto found = std::find_if(users.begin(), users.end(), [&](const User& u) { return u.id == *me; });
        if (found != users.end()) {
            first = *found;
            users.erase(found);
        }
    }
    std::vector<std::pair<QString, User>> keyed;
    keyed.reserve(users.size());
    for (auto& user : users) keyed.emplace_back(displayName(user), std::move(user));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<User> out;
    out.reserve(keyed.size() + 1);
    if (first) out.push_back(std::move(*first));
    for (auto& [name, user] : keyed) out.push_back(std::move(user));
    return out;
}

bool QuillaneEmployeeValidator::call(const std::optional<QString>& email) const {
    if (!email || email->isEmpty() || domain_.isEmpty()) return false;
    return isValidEmail(*email) && email->endsWith(u'@' + domain_, Qt::CaseSensitive);
}

}  // namespace quillane
