#pragma once

// What the screens show of users: the display name, the signed-in user first, and the staff
// check that unlocks the developer tools.
#include "ui/quillane/database/user.h"

#include "kit/async/stream.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class AccountRepository;
class ErrorReportingService;
class UsersCache;
class UsersRepository;
class UsersService;
enum class InviteUserScope;
struct UserInviteCheckResult;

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

// Every user, each different list once.
class WatchAllUsersUseCase {
public:
    explicit WatchAllUsersUseCase(std::shared_ptr<UsersRepository> users) : users_(std::move(users)) {}
    kit::Stream<std::vector<User>> call(bool includeServiceAccounts = false) const;

private:
    std::shared_ptr<UsersRepository> users_;
};

// The users whose name holds the query (accents and case aside), the signed-in user first; an
// e-mail query that matches nobody here asks the backend for that account (not stored).
class SearchUsersUseCase {
public:
    SearchUsersUseCase(std::shared_ptr<UsersRepository> users, std::shared_ptr<UsersService> service,
                       std::shared_ptr<SortMeFirstUseCase> sortMeFirst)
        : users_(std::move(users)), service_(std::move(service)), sortMeFirst_(std::move(sortMeFirst)) {}
    QCoro::Task<std::vector<User>> call(std::optional<QString> query) const;

private:
    std::shared_ptr<UsersRepository> users_;
    std::shared_ptr<UsersService> service_;
    std::shared_ptr<SortMeFirstUseCase> sortMeFirst_;
};

// Every user in the repository's order with the signed-in user moved to the front; fails with
// a state error while the signed-in user is not among them.
class GetAvailableAssigneesUseCase {
public:
    GetAvailableAssigneesUseCase(std::shared_ptr<UsersRepository> users, std::shared_ptr<AccountRepository> accounts)
        : users_(std::move(users)), accounts_(std::move(accounts)) {}
    QCoro::Task<std::vector<User>> call() const;

private:
    std::shared_ptr<UsersRepository> users_;
    std::shared_ptr<AccountRepository> accounts_;
};

// A user by id: the cache, else the table (then cached), else the backend (then cached and
// stored); none found is a warning and nothing.
class GetUserByIdUseCase {
public:
    static inline const QString kNotFoundWarning = QStringLiteral("Failed to get user %1 from cache, db or service");

    GetUserByIdUseCase(std::shared_ptr<UsersCache> cache, std::shared_ptr<UsersRepository> users, std::shared_ptr<UsersService> service,
                       std::shared_ptr<ErrorReportingService> errorReporting)
        : cache_(std::move(cache)), users_(std::move(users)), service_(std::move(service)), errorReporting_(std::move(errorReporting)) {}
    QCoro::Task<std::optional<User>> call(QString id) const;

private:
    std::shared_ptr<UsersCache> cache_;
    std::shared_ptr<UsersRepository> users_;
    std::shared_ptr<UsersService> service_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
};

// Invites an address and stores the invited account as a pending user named by the address.
class InviteUserUseCase {
public:
    InviteUserUseCase(std::shared_ptr<UsersService> service, std::shared_ptr<UsersRepository> users)
        : service_(std::move(service)), users_(std::move(users)) {}
    QCoro::Task<std::optional<QString>> call(QString email, InviteUserScope scope) const;

private:
    std::shared_ptr<UsersService> service_;
    std::shared_ptr<UsersRepository> users_;
};

// Whether an address may be invited: nothing for an address that fails the syntax check or when
// the check fails.
class CheckEmailForInvitationUseCase {
public:
    explicit CheckEmailForInvitationUseCase(std::shared_ptr<UsersService> service) : service_(std::move(service)) {}
    QCoro::Task<std::optional<UserInviteCheckResult>> call(QString email) const;

private:
    std::shared_ptr<UsersService> service_;
};

}  // namespace quillane
