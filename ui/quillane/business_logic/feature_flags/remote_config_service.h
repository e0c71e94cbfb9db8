#pragma once

#include "ui/quillane/business_logic/feature_flags/feature_flag_definition.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace quillane {

class CloudRemoteConfigClient;
class ErrorReportingService;

// The remotely configured values of the feature flags (server engine only).
class RemoteConfigService {
public:
    virtual ~RemoteConfigService() = default;
    // Registers the definitions' defaults (false) and fetches; completes even when the fetch fails.
    virtual QCoro::Task<> initialize(std::vector<FeatureFlagDefinition> definitions) = 0;
    // The fetched value, else the registered default, else false.
    virtual bool getBool(const QString& key) const = 0;
};

class FirebaseRemoteConfigService final : public RemoteConfigService {
public:
    static constexpr int kFetchAttempts = 3;
    static inline const QString kFetchFailedWarning = QStringLiteral("Failed to perform RemoteConfig.fetchAndActivate after 3 attempts");

    FirebaseRemoteConfigService(std::shared_ptr<CloudRemoteConfigClient> remoteConfig,
                                std::shared_ptr<ErrorReportingService> errorReporting);

    QCoro::Task<> initialize(std::vector<FeatureFlagDefinition> definitions) override;
    bool getBool(const QString& key) const override;

private:
    std::shared_ptr<CloudRemoteConfigClient> remoteConfig_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
};

}  // namespace quillane
