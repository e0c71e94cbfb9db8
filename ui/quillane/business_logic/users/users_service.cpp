/*
 * Asks the backend about accounts and turns its answers into local types. The UsersService methods
 * each wrap one backend call in a small coroutine and pass it to `guarded`, which decides how
 * failures reach the caller. UserMapper then makes a local User from an account, refusing one
 * without an id or a known status. UsersCache keeps users in memory by id and makes no backend
 * calls itself.
 */
#include "ui/quillane/business_logic/users/users_service.h"

#include "kit/async/exception.h"
#include "kit/http/http_client.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/backend/zyn_backend_answers.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"

#include <algorithm>

namespace quillane {

namespace {

// Runs one call: no connection becomes CannotReachServerException, any other failure is
// reported, then rethrown.
template <class T>
QCoro::Task<T> guarded(std::shared_ptr<ErrorReportingService> errors, QCoro::Task<T> call) {
    // A coroutine cannot `co_await` inside a catch handler, so the exception is kept here and
    // reported once the handler has ended.
    std::exception_ptr failure;
    try {
        co_return co_await std::move(call);
    } catch (const kit::HttpTransportException&) {
        // Leaves before the logging below, so a lost connection is not reported.
        throw CannotReachServerException();
    } catch (...) {
        failure = std::current_exception();
    }
    // Awaited before the rethrow, so the caller sees the failure only after the report is done.
    co_await errors->logException(failure, QString());
    std::rethrow_exception(failure);
}

UserInviteCheckResultCode codeOf(swagger::UserInviteCheckResponseResultCode code) {
    using C = swagger::UserInviteCheckResponseResultCode;
    // There is no default label, so a compiler can warn when a new code has no case. A code
    // without a match ends at the throw below; as checkUserInvite calls this inside `guarded`,
    // that error is reported too.
    switch (code) {
        case C::ok: return UserInviteCheckResultCode::ok;
        case C::disabled: return UserInviteCheckResultCode::disabled;
        case C::alreadyRegistered: return UserInviteCheckResultCode::alreadyRegistered;
        case C::alreadyInvited: return UserInviteCheckResultCode::alreadyInvited;
        case C::limitExceeded: return UserInviteCheckResultCode::limitExceeded;
        case C::unsupportedEmail: return UserInviteCheckResultCode::unsupportedEmail;
        case C::invalidEmail: return UserInviteCheckResultCode::invalidEmail;
        case C::swaggerGeneratedUnknown: break;
    }
    throw kit::FormatException(QStringLiteral("Unknown result code: unknown"), QString());
}

}  // namespace

QCoro::Task<std::optional<QString>> UsersService::inviteUser(QString email, InviteUserScope scope) {
    const auto backend = backend_;
    swagger::UserInviteRequest body;
    body.email = std::move(email);
    body.scope = scope == InviteUserScope::team ? QStringLiteral("team") : QStringLiteral("list");
    body.sendEmail = false;
    // The lambda captures nothing and takes the backend and the request as parameters, because a
    // coroutine's frame keeps parameters but not captures. Starting the call inside a coroutine
    // also means that even an immediate failure is held in the task and comes out within the `try`
    // of `guarded`.
    co_return co_await guarded(errorReporting_, [](std::shared_ptr<ZynBackend> b, swagger::UserInviteRequest r) -> QCoro::Task<std::optional<QString>> {
        co_return invitedAccountIdOf(co_await b->accountsInvitePost(std::move(r)));
    }(backend, std::move(body)));
}

QCoro::Task<std::optional<UserInviteCheckResult>> UsersService::checkUserInvite(QString email) {
    const auto backend = backend_;
    co_return co_await guarded(errorReporting_, [](std::shared_ptr<ZynBackend> b, QString e) -> QCoro::Task<std::optional<UserInviteCheckResult>> {
        const auto check = inviteCheckOf(co_await b->accountsInviteGet(std::move(e)));
        // No check in the answer means no result, so `codeOf` runs only on a code the backend
        // gave.
        if (!check) co_return std::nullopt;
        co_return UserInviteCheckResult{check->displayMessage, codeOf(check->resultCode)};
    }(backend, std::move(email)));
}

QCoro::Task<std::optional<swagger::Account>> UsersService::searchUserByEmail(QString email) {
    const auto backend = backend_;
    co_return co_await guarded(errorReporting_, [](std::shared_ptr<ZynBackend> b, QString e) -> QCoro::Task<std::optional<swagger::Account>> {
        co_return accountOf(co_await b->accountsSearchGet(std::move(e)));
    }(backend, std::move(email)));
}

QCoro::Task<std::optional<swagger::Account>> UsersService::getUser(QString id) {
    const auto backend = backend_;
    co_return co_await guarded(errorReporting_, [](std::shared_ptr<ZynBackend> b, QString i) -> QCoro::Task<std::optional<swagger::Account>> {
        co_return accountOf(co_await b->accountsAccountUuidGet(std::move(i)));
    }(backend, std::move(id)));
}

User UserMapper::remoteToLocal(const swagger::Account& account) {
    // Comes first because everything after relies on the id, even the error for a bad status. The
    // text fields are less strict: an absent one becomes an empty text.
    if (!account.uuid) throw kit::FormatException(QStringLiteral("An account lacks \"uuid\""), QString());
    User user;
    user.id = *account.uuid;
    user.email = account.email.value_or(QString());
    user.firstName = account.firstName.value_or(QString());
    user.lastName = account.lastName.value_or(QString());
    user.photoUrl = account.photoUrl.value_or(QString());
    // The label has to match exactly: ["beta", "service_account"] gives true, ["service"] gives
    // false.
    user.serviceAccount = std::find(account.labels.begin(), account.labels.end(), QStringLiteral("service_account")) != account.labels.end();
    // An absent status is treated like an unrecognised one, and both end in the error below.
    const auto status = account.status.value_or(swagger::AccountStatus::swaggerGeneratedUnknown);
    switch (status) {
        case swagger::AccountStatus::active: user.status = UserStatus::active; break;
        case swagger::AccountStatus::pending: user.status = UserStatus::pending; break;
        // Inactive and deleted accounts both become deleted locally, so the difference cannot be
        // read back from the User.
        case swagger::AccountStatus::inactive:
        case swagger::AccountStatus::deleted: user.status = UserStatus::deleted; break;
        case swagger::AccountStatus::swaggerGeneratedUnknown:
            throw kit::ArgumentError(std::nullopt, QStringLiteral("status"), QStringLiteral("Unknown user status null for user ") + user.id);
    }
    return user;
}

QCoro::Task<> UsersCache::putUser(User user) {
    // The id is copied before the move. Arguments are evaluated in no fixed order, so reading
    // `user.id` in the same call could find a user already moved from.
    const QString id = user.id;
    users_.put(id, std::move(user));
    co_return;
}

QCoro::Task<std::optional<User>> UsersCache::getUserById(QString id) { co_return users_.get(id); }

}  // namespace quillane
