#include "ui/quillane/business_logic/integrations/integrations_http_service.h"

namespace quillane::integrations {

QString joinActiveFlagKeys(const QStringList& keys) { return keys.join(QLatin1Char(',')); }

QCoro::Task<std::vector<Integration>> IntegrationsHttpService::getIntegrations(QString activeFlags) const {
    auto response = co_await api_->internalIntegrationsGet(std::move(activeFlags));
    if (response.statusCode() == 200 && response.body) co_return std::move(*response.body);
    co_return std::vector<Integration>{};
}

QCoro::Task<std::optional<IntegrationResponse>> IntegrationsHttpService::getIntegration(QString activeFlags, QString url) const {
    auto json = co_await getAction(std::move(url), std::move(activeFlags));
    if (!json) co_return std::nullopt;
    co_return IntegrationResponse::fromJson(*json);
}

QCoro::Task<std::optional<kit::Json>> IntegrationsHttpService::getAction(QString url, std::optional<QString> activeFlags) const {
    co_return co_await actions_->get(std::move(activeFlags), std::move(url));
}

QCoro::Task<std::optional<kit::Json>> IntegrationsHttpService::postAction(QString url, std::optional<kit::Json> body) const {
    co_return co_await actions_->post(std::move(url), std::move(body));
}

QCoro::Task<> IntegrationsHttpService::deleteAction(QString url) const { co_await actions_->deleteUrl(std::move(url)); }

}  // namespace quillane::integrations
