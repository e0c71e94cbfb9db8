/*
 * Looks up and creates the account over the backend and stores its id. AccountHttpService turns
 * HTTP outcomes into results: getAccountId reports even failures as response values, whereas
 * createAccount throws when the server is unreachable or the call fails unexpectedly. The two use
 * cases on top decide what reaches the repository and when the user is signed out. An id stored by
 * either one lets later lookups on the same repository skip the request.
 */
#include "ui/quillane/business_logic/account/account_http_service.h"

#include "kit/async/detached.h"
#include "kit/http/http_client.h"
#include "ui/quillane/business_logic/backend/request_log.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"

namespace quillane {

AccountHttpService::AccountHttpService(std::shared_ptr<ZynBackend> backend, std::shared_ptr<RestRequestLogger> requestLogger,
                                       std::shared_ptr<ErrorReportingService> errorReporting)
    : backend_(std::move(backend)), requestLogger_(std::move(requestLogger)), errorReporting_(std::move(errorReporting)) {}

QCoro::Task<GetAccountResponse> AccountHttpService::getAccountId() {
    // C++ does not allow co_await inside a catch handler, so the exception is kept here and logged
    // after the try block.
    std::exception_ptr failure;
    try {
        const auto response = co_await backend_->accountGet();
        switch (response.statusCode()) {
        case 200:
            if (!response.body || !response.body->uuid) {
                co_return GetAccountResponseError{QStringLiteral("The account answer holds no uuid"), nullptr};
            }
            co_return GetAccountResponseSuccess{*response.body->uuid};
        case 401:
            co_return GetAccountResponseInvalidToken{};
        case 403:
            co_return GetAccountResponseEmailIsNotPartOfAllowedList{};
        case 404:
            co_return GetAccountResponseQuillaneUserNotFound{};
        default:
            // An unlisted status such as 500 gives an error with the response's own text and no
            // exception; an unexpected throw gives the reverse, no text but the exception.
            co_return GetAccountResponseError{response.error, nullptr};
        }
    } catch (const kit::HttpTransportException&) {
        // An unreachable server is an answer of its own and does not go to error reporting.
        co_return GetAccountResponseCannotReachServer{};
    } catch (...) {
        failure = std::current_exception();
    }
    co_await errorReporting_->logException(failure, QString());
    co_return GetAccountResponseError{std::nullopt, failure};
}

QCoro::Task<std::optional<swagger::AccountCreated>> AccountHttpService::createAccount(
    std::optional<AccountDevice> device, std::optional<QString> firstName, std::optional<QString> lastName,
    std::vector<swagger::MarketingUseCase> marketingUseCases, bool receiveMarketingEmails) {
    swagger::NewAccount body;
    if (device) body.devices.push_back(swagger::Device{device->deviceId, device->lastUsed, device->platform});
    body.firstName = std::move(firstName);
    body.lastName = std::move(lastName);
    for (const auto useCase : marketingUseCases) {
        // Searches the enum's table for the use case's JSON name. An entry without a name is
        // skipped, so such a use case is left out of the request.
        for (const auto& value : jsonValues(useCase)) {
            if (value.member == useCase && value.json) body.marketingUseCases.push_back(QString::fromLatin1(value.json));
        }
    }
    body.receiveMarketingEmails = receiveMarketingEmails;
    std::exception_ptr failure;
    try {
        const auto response = co_await backend_->accountPost(std::move(body));
        // Only 201 with a body counts as created. A 200, or a 201 without a body, is logged as a
        // request and yields nullopt.
        if (response.statusCode() == 201 && response.body) co_return std::move(response.body);
        requestLogger_->call(response.base);
        co_return std::nullopt;
    } catch (const kit::HttpTransportException&) {
        // The catch-all beside this handler does not catch what is thrown here, so the exception
        // reaches the caller without being reported.
        throw CannotReachServerException();
    } catch (...) {
        failure = std::current_exception();
    }
    co_await errorReporting_->logException(failure, QString());
    throw UserNotCreatedException(kit::describeException(failure));
}

QCoro::Task<GetAccountResponse> MaybeFetchAccountIdUseCase::call() const {
    // A stored id answers at once, without a request and without checking it against the backend.
    if (const auto stored = repository_->accountIdOrNull()) co_return GetAccountResponseSuccess{*stored};
    GetAccountResponse response = co_await http_->getAccountId();
    if (const auto* success = std::get_if<GetAccountResponseSuccess>(&response)) {
        repository_->setAccountId(success->accountId);
    } else if (!std::holds_alternative<GetAccountResponseQuillaneUserNotFound>(response)) {
        // Not found is exempt, as the account may simply not have been created yet. The sign-out
        // runs detached, so the caller gets the response without waiting for it.
        kit::startDetached(logout_());
    }
    co_return response;
}

QCoro::Task<std::optional<QString>> CreateAccountUseCase::call(std::optional<AccountDevice> device, std::optional<QString> firstName,
                                                               std::optional<QString> lastName,
                                                               std::vector<swagger::MarketingUseCase> marketingUseCases,
                                                               bool receiveMarketingEmails) const {
    const auto created = co_await http_->createAccount(std::move(device), std::move(firstName), std::move(lastName),
                                                       std::move(marketingUseCases), receiveMarketingEmails);
    if (!created) co_return std::nullopt;
    // Checked before anything is stored, so an account without a uuid leaves the repository as it
    // was.
    if (!created->uuid) throw UserNotCreatedException(QStringLiteral("The created account has no uuid"));
    repository_->setAccountId(*created->uuid);
    co_return std::move(created->redirectUserTo);
}

}  // namespace quillane
