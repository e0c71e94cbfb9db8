#pragma once

#include "ui/quillane/business_logic/account/account_device.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/backend/account_models.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace quillane {

class ErrorReportingService;
class RestRequestLogger;
class ZynBackend;

struct GetAccountResponseSuccess {
    QString accountId;
    friend bool operator==(const GetAccountResponseSuccess&, const GetAccountResponseSuccess&) = default;
};
// An error answer's body, or the failure that stopped the request.
struct GetAccountResponseError {
    std::optional<QString> errorBody;
    std::exception_ptr failure;
    friend bool operator==(const GetAccountResponseError& a, const GetAccountResponseError& b) {
        return a.errorBody == b.errorBody && a.failure == b.failure;
    }
};
struct GetAccountResponseCannotReachServer {
    friend bool operator==(const GetAccountResponseCannotReachServer&, const GetAccountResponseCannotReachServer&) = default;
};
struct GetAccountResponseInvalidToken {
    friend bool operator==(const GetAccountResponseInvalidToken&, const GetAccountResponseInvalidToken&) = default;
};
struct GetAccountResponseEmailIsNotPartOfAllowedList {
    friend bool operator==(const GetAccountResponseEmailIsNotPartOfAllowedList&,
                           const GetAccountResponseEmailIsNotPartOfAllowedList&) = default;
};
struct GetAccountResponseQuillaneUserNotFound {
    friend bool operator==(const GetAccountResponseQuillaneUserNotFound&, const GetAccountResponseQuillaneUserNotFound&) = default;
};
using GetAccountResponse =
    std::variant<GetAccountResponseSuccess, GetAccountResponseError, GetAccountResponseCannotReachServer, GetAccountResponseInvalidToken,
                 GetAccountResponseEmailIsNotPartOfAllowedList, GetAccountResponseQuillaneUserNotFound>;

// Account creation failed for another reason than the network.
class UserNotCreatedException : public kit::Exception {
public:
    explicit UserNotCreatedException(QString reason)
        : Exception(QStringLiteral("UserNotCreatedException{reason: %1}").arg(reason)), reason_(std::move(reason)) {}
    QString typeName() const override { return QStringLiteral("UserNotCreatedException"); }
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

// The account's two REST calls: the signed-in identity's account id (GET "/account") and the
// sign-up (POST "/account").
class AccountHttpService {
public:
    AccountHttpService(std::shared_ptr<ZynBackend> backend, std::shared_ptr<RestRequestLogger> requestLogger,
                       std::shared_ptr<ErrorReportingService> errorReporting);

    // Never fails: 200 success, 401 invalid token, 403 not allowed, 404 no such user, another
    // status its error body, no connection CannotReachServer, anything else reported and Error.
    QCoro::Task<GetAccountResponse> getAccountId();
    // The answer of a 201, else nothing (the response logged). Fails with
    // CannotReachServerException without a connection, UserNotCreatedException otherwise.
    QCoro::Task<std::optional<swagger::AccountCreated>> createAccount(std::optional<AccountDevice> device,
                                                                      std::optional<QString> firstName,
                                                                      std::optional<QString> lastName,
                                                                      std::vector<swagger::MarketingUseCase> marketingUseCases,
                                                                      bool receiveMarketingEmails);

private:
    std::shared_ptr<ZynBackend> backend_;
    std::shared_ptr<RestRequestLogger> requestLogger_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
};

// The account id: the stored one, else the backend's (stored when found). Every outcome but
// success and "no such user" signs the user out, without waiting.
class MaybeFetchAccountIdUseCase {
public:
    using Logout = std::function<QCoro::Task<>()>;
    MaybeFetchAccountIdUseCase(std::shared_ptr<AccountHttpService> http, std::shared_ptr<AccountRepository> repository, Logout logout)
        : http_(std::move(http)), repository_(std::move(repository)), logout_(std::move(logout)) {}
    QCoro::Task<GetAccountResponse> call() const;

private:
    std::shared_ptr<AccountHttpService> http_;
    std::shared_ptr<AccountRepository> repository_;
    Logout logout_;
};

// Creates the account of the signed-in identity and stores its id; gives the backend's
// redirect, nothing for an answer other than 201 (nothing stored then).
class CreateAccountUseCase {
public:
    CreateAccountUseCase(std::shared_ptr<AccountHttpService> http, std::shared_ptr<AccountRepository> repository)
        : http_(std::move(http)), repository_(std::move(repository)) {}
    QCoro::Task<std::optional<QString>> call(std::optional<AccountDevice> device, std::optional<QString> firstName,
                                             std::optional<QString> lastName, std::vector<swagger::MarketingUseCase> marketingUseCases,
                                             bool receiveMarketingEmails) const;

private:
    std::shared_ptr<AccountHttpService> http_;
    std::shared_ptr<AccountRepository> repository_;
};

}  // namespace quillane
