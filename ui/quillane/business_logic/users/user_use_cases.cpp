/*
 * Looks users up in local data first and goes to the backend only when that isn't enough. Lookups
 * and address checks turn a backend failure into an empty result, while inviting lets it through
 * to the caller. The coroutines copy their shared pointers into locals before the first
 * suspension, so the collaborators stay alive even if the use case object is destroyed while a
 * call waits. Accounts fetched from the backend pass through UserMapper, so callers see one User
 * type.
 */
#include "ui/quillane/business_logic/users/user_use_cases.h"

#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/business_logic/users/users_service.h"
#include "ui/quillane/utils/email_validator.h"
#include "ui/quillane/utils/fuzzy_value.h"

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
    // The name is built before the user is moved from: std::move only casts, and the move happens
    // when the pair is constructed. Keeping the name also saves rebuilding it in each comparison.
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

kit::Stream<std::vector<User>> WatchAllUsersUseCase::call(bool includeServiceAccounts) const {
    return kit::distinct(users_->watchAllUsers(includeServiceAccounts));
}

QCoro::Task<std::vector<User>> SearchUsersUseCase::call(std::optional<QString> query) const {
    const auto users = users_;
    const auto service = service_;
    const auto sortMeFirst = sortMeFirst_;
    const std::vector<User> everyone = sortMeFirst->call(co_await users->getAllUsers());
    if (!query || query->trimmed().isEmpty()) co_return everyone;
    const QString wanted = FuzzyValue::normalize(*query);
    std::vector<User> found;
    for (const auto& user : everyone) {
        if (FuzzyValue::normalize(displayName(user)).contains(wanted)) found.push_back(user);
    }
    // A name match ends the search even when the query is an address. Only names are compared, but
    // an invited user carries the address as first name and so is found without the backend.
    if (!found.empty() || !isValidEmail(*query)) co_return found;
    std::optional<swagger::Account> account;
    try {
        account = co_await service->searchUserByEmail(*query);
    } catch (...) {
        // No answer: nobody found.
    }
    if (account) found.push_back(UserMapper::remoteToLocal(*account));
    co_return found;
}

QCoro::Task<std::vector<User>> GetAvailableAssigneesUseCase::call() const {
    const auto users = users_;
    const auto accounts = accounts_;
    std::vector<User> all = co_await users->getAllUsers();
    const auto me = accounts->accountIdOrNull();
    // With nobody signed in the predicate is false for each user, which ends in the same state
    // error as a missing row.
    const auto found = std::find_if(all.begin(), all.end(), [&](const User& u) { return me && u.id == *me; });
    if (found == all.end()) throw kit::StateError(QStringLiteral("No element"));
    // Moves one element and keeps the rest in order: a, b, me, c becomes me, a, b, c.
    std::rotate(all.begin(), found, found + 1);
    co_return all;
}

QCoro::Task<std::optional<User>> GetUserByIdUseCase::call(QString id) const {
    const auto cache = cache_;
    const auto users = users_;
    const auto service = service_;
    const auto errors = errorReporting_;
    if (auto cached = co_await cache->getUserById(id)) co_return cached;
    if (auto stored = co_await users->getUserById(id)) {
        co_await cache->putUser(*stored);
        co_return stored;
    }
    std::optional<swagger::Account> account;
    try {
        account = co_await service->getUser(id);
    } catch (...) {
        // No answer, as for an unknown id.
    }
    // Handled after the try block because co_await is not allowed inside a catch handler. A
    // failure and an unknown id meet here.
    if (!account) {
        const QStringList fingerprint{QStringLiteral("user"), QStringLiteral("get by ID")};
        co_await errors->logWarning(kNotFoundWarning.arg(id), fingerprint);
        co_return std::nullopt;
    }
    const User user = UserMapper::remoteToLocal(*account);
    // Outside the try, so a failing cache or table write reaches the caller instead of reading as
    // an unknown user.
    co_await cache->putUser(user);
    co_await users->upsert(user);
    co_return user;
}

QCoro::Task<std::optional<QString>> InviteUserUseCase::call(QString email, InviteUserScope scope) const {
    const auto service = service_;
    const auto users = users_;
    const auto id = co_await service->inviteUser(email, scope);
    if (!id) co_return std::nullopt;
    User invited;
    invited.id = *id;
    invited.email = email;
    invited.firstName = email;
    invited.status = UserStatus::pending;
    invited.updatedAt = zyn::UtcDateTime::now();
    co_await users->upsert(std::move(invited));
    co_return id;
}

QCoro::Task<std::optional<UserInviteCheckResult>> CheckEmailForInvitationUseCase::call(QString email) const {
    const auto service = service_;
    if (!isValidEmail(email)) co_return std::nullopt;
    try {
        // The await has to stay inside the try: a failure surfaces when the result is awaited, and
        // outside it would reach the caller.
        co_return co_await service->checkUserInvite(email);
    } catch (...) {
        // A failing check reads as no answer.
    }
    co_return std::nullopt;
}

}  // namespace quillane
