#pragma once

#include "ui/quillane/business_logic/backend/account_models.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/utils/memory_cache.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>

namespace quillane {

class ErrorReportingService;
class ZynBackend;

enum class InviteUserScope { team, list };

enum class UserInviteCheckResultCode { ok, disabled, alreadyRegistered, alreadyInvited, limitExceeded, unsupportedEmail, invalidEmail };

struct UserInviteCheckResult {
    QString message;
    UserInviteCheckResultCode resultCode = UserInviteCheckResultCode::ok;
    friend bool operator==(const UserInviteCheckResult&, const UserInviteCheckResult&) = default;
};

// The accounts the backend knows beyond the local users. A 4xx or 5xx answer yields nothing; no
// connection fails with CannotReachServerException; any other failure is reported and rethrown.
class UsersService {
public:
    UsersService(std::shared_ptr<ZynBackend> backend, std::shared_ptr<ErrorReportingService> errorReporting)
        : backend_(std::move(backend)), errorReporting_(std::move(errorReporting)) {}

    // The invited account's id for 201.
    QCoro::Task<std::optional<QString>> inviteUser(QString email, InviteUserScope scope);
    QCoro::Task<std::optional<UserInviteCheckResult>> checkUserInvite(QString email);
    QCoro::Task<std::optional<swagger::Account>> searchUserByEmail(QString email);
    QCoro::Task<std::optional<swagger::Account>> getUser(QString id);

private:
    std::shared_ptr<ZynBackend> backend_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
};

struct UserMapper {
    // Fails without "uuid" (kit::FormatException) or without a known status (kit::ArgumentError
    // "Unknown user status <status> for user <uuid>").
    static User remoteToLocal(const swagger::Account& account);
};

// The users read once, by id, for the engine's life.
class UsersCache {
public:
    QCoro::Task<> putUser(User user);
    QCoro::Task<std::optional<User>> getUserById(QString id);

private:
    MemoryCache<User> users_;
};

}  // namespace quillane
