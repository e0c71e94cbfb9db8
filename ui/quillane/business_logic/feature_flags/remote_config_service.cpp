/*
 * Loads the remote flag values through the cloud client and answers getBool from that client.
 * initialize applies the settings and defaults, then fetches with retries, and turns a final
 * failure into a logged warning, so that its caller can go on to read values either way.
 */
#include "ui/quillane/business_logic/feature_flags/remote_config_service.h"

#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/feature_flags/cloud_remote_config_client.h"
#include "ui/quillane/utils/retry.h"

namespace quillane {

namespace {

// Decides whether a failed fetch is tried again. An exception of another type counts as final, so
// it ends the attempts at once.
bool isRecoverable(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CloudRemoteConfigException& e) {
        return e.recoverable();
    } catch (...) {
        return false;
    }
}

std::optional<QString> codeOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CloudRemoteConfigException& e) {
        return e.code();
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

FirebaseRemoteConfigService::FirebaseRemoteConfigService(std::shared_ptr<CloudRemoteConfigClient> remoteConfig,
                                                         std::shared_ptr<ErrorReportingService> errorReporting)
    : remoteConfig_(std::move(remoteConfig)), errorReporting_(std::move(errorReporting)) {}

QCoro::Task<> FirebaseRemoteConfigService::initialize(std::vector<FeatureFlagDefinition> definitions) {
    remoteConfig_->setConfigSettings(std::chrono::seconds(60));
    std::vector<std::pair<QString, bool>> defaults;
    for (const auto& definition : definitions) defaults.emplace_back(definition.key, false);
    remoteConfig_->setDefaults(std::move(defaults));

    RetryOptions options;
    options.maxAttempts = kFetchAttempts;
    // The fetch function holds its own reference to the client, so it needs nothing from this
    // object.
    const auto client = remoteConfig_;
    std::function<QCoro::Task<>()> fetch = [client] { return client->fetchAndActivate(); };
    const RetryIf retryIf = isRecoverable;
    // co_await is not allowed inside a catch handler, so the exception is carried out of the try
    // block and reported below.
    std::exception_ptr failure;
    try {
        co_await retry<void>(std::move(fetch), options, retryIf);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    QStringList fingerprint{QStringLiteral("firebase"), QStringLiteral("remote config"), QStringLiteral("fetch and activate")};
    // With another exception type there is no code, and the fingerprint keeps its three fixed
    // parts.
    if (const auto code = codeOf(failure)) fingerprint.push_back(*code);
    co_await errorReporting_->logWarning(kFetchFailedWarning, fingerprint);
}

bool FirebaseRemoteConfigService::getBool(const QString& key) const { return remoteConfig_->getBool(key); }

}  // namespace quillane
