#pragma once

#include "ui/quillane/business_logic/integrations/integration_action_api_client.h"
#include "ui/quillane/business_logic/integrations/integrations_api.h"

#include <QStringList>

namespace quillane::integrations {

// The value of "active_flags": the keys of the active feature flags joined by ",".
QString joinActiveFlagKeys(const QStringList& keys);

// The body that changes one setting, posted to the details' "settings_url":
// {"key": <the setting's id>, "value": <the new value as text>}.
kit::Json settingChangeBody(const QString& settingId, const QString& value);

// The integrations feature's HTTP access.
class IntegrationsHttpService {
public:
    IntegrationsHttpService(std::shared_ptr<IntegrationsApi> api, std::shared_ptr<IntegrationActionApiClient> actions)
        : api_(std::move(api)), actions_(std::move(actions)) {}

    // The list for a status of 200 with a body; an empty list for any other answer.
    QCoro::Task<std::vector<Integration>> getIntegrations(QString activeFlags) const;
    // The details at `url` (an integration's "integration_url"), or nothing without a result.
    QCoro::Task<std::optional<IntegrationResponse>> getIntegration(QString activeFlags, QString url) const;
    QCoro::Task<std::optional<kit::Json>> getAction(QString url, std::optional<QString> activeFlags = {}) const;
    QCoro::Task<std::optional<kit::Json>> postAction(QString url, std::optional<kit::Json> body = {}) const;
    QCoro::Task<> deleteAction(QString url) const;

private:
    std::shared_ptr<IntegrationsApi> api_;
    std::shared_ptr<IntegrationActionApiClient> actions_;
};

}  // namespace quillane::integrations
