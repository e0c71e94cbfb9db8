/*
 * Obtains the hash that identifies the user to the support messenger and builds the help centre
 * link from it. The stored hash is tried first and the backend is asked only when there is none,
 * so identity verification and the link share one value. A refused backend request becomes an
 * absent hash, and the link then falls back to its plain form.
 */
#include "ui/quillane/business_logic/app_services/support_messenger.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"

#include <QUrl>

namespace quillane {

QString intercomPlatformName(IntercomPlatform) { return QStringLiteral("web"); }

QCoro::Task<std::optional<QString>> AnonymousIntercomService::userHash(IntercomPlatform platform) {
    auto backend = backend_;
    auto errors = errorReporting_;
    auto response = co_await backend->accountHashGet(intercomPlatformName(platform));
    // A successful answer without a body also gives no hash, and is not reported.
    if (response.isSuccessful()) co_return response.body ? response.body->userHash : std::nullopt;
    const QString status = QString::number(response.statusCode());
    // The backend's own error text wins; without one, a 503 reads "Getting the user hash answered
    // 503". The status is also the last part of the fingerprint.
    auto failure = std::make_exception_ptr(kit::Exception(response.error.value_or(QStringLiteral("Getting the user hash answered %1").arg(status))));
    QStringList fingerprint;
    fingerprint << QStringLiteral("intercom") << QStringLiteral("get user hash") << status;
    co_await errors->logException(failure, QString(), fingerprint);
    co_return std::nullopt;
}

QCoro::Task<std::optional<IntercomUserHash>> GetIntercomUserHashUseCase::call(IntercomPlatform platform) const {
    auto repository = repository_;
    auto service = service_;
    // A stored hash is returned whatever platform is asked for; the platform matters only to the
    // fetch.
    if (const auto stored = co_await repository->getUserHash()) co_return IntercomUserHash{*stored, IntercomHashSource::local};
    const std::optional<QString> fetched = co_await service->userHash(platform);
    // Nothing is stored when the fetch gives no hash, so the next call asks the backend again.
    if (!fetched) co_return std::nullopt;
    co_await repository->setUserHash(*fetched);
    co_return IntercomUserHash{*fetched, IntercomHashSource::remote};
}

QCoro::Task<> EnableIntercomIdentityVerificationUseCase::call() const {
    auto hashes = hash_;
    auto service = service_;
    const std::optional<QString> accountId = account_->accountIdOrNull();
    const std::optional<IntercomUserHash> hash = co_await hashes->call(IntercomPlatform::web);
    // Verification needs both values; a missing account id or hash ends the step quietly.
    if (accountId && hash) co_await service->verifyIdentity(*accountId, hash->hash);
}

bool GetIntercomMessengerEnabledUseCase::call() const { return service_->intercomMessengerEnabled(); }

QCoro::Task<QString> GetHelpCenterUrlUseCase::call(IntercomPlatform, bool reportAnIssue) const {
    const QString fallback =
        reportAnIssue ? addresses_.baseUrl + QStringLiteral("/?utm_source=macos&utm_medium=reportissue") : addresses_.baseUrl;
    auto hashes = hash_;
    auto users = users_;
    auto errors = errorReporting_;
    // co_await is not allowed inside a catch handler, so the exception is carried out of it and
    // reported after the block.
    std::exception_ptr failure;
    std::optional<QString> link;
    try {
        const std::optional<QString> accountId = account_->accountIdOrNull();
        if (!accountId) co_return fallback;
        // The hash is always the web one, whatever the screen asks for.
        const std::optional<IntercomUserHash> hash = co_await hashes->call(IntercomPlatform::web);
        const std::optional<User> user = co_await users->call(*accountId);
        // Without a user record or a hash, link stays empty and the fallback is returned with
        // nothing reported here.
        if (user && hash) {
            // Encoding turns "Ann & Bo" into "Ann%20%26%20Bo", so the ampersand cannot start a new
            // query parameter.
            const QString name = QString::fromUtf8(QUrl::toPercentEncoding(displayName(*user)));
            link = addresses_.redirectUrl + QStringLiteral("/?user_id=") + *accountId + QStringLiteral("&user_hash=") + hash->hash +
                   QStringLiteral("&user_email=") + user->email + QStringLiteral("&user_name=") + name + QStringLiteral("&report_issue=") +
                   (reportAnIssue ? QStringLiteral("true") : QStringLiteral("false"));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) co_await errors->logException(failure, QString());
    co_return link.value_or(fallback);
}

}  // namespace quillane
