/*
 * Gives the integrations feature one place for its HTTP calls: the list goes through the typed
 * API, while details, posts and deletes go to a given URL through the action client. Exceptions
 * from either are not caught here and reach the awaiting caller.
 */
#include "ui/quillane/business_logic/integrations/integrations_http_service.h"

// Tasks are made in statements of their own, never with temporaries inside a co_await
// expression, which the compiler this project builds with may destroy twice.
namespace quillane::integrations {

// The keys "a" and "b" give "a,b". No keys give an empty text, which getIntegrations still passes
// on as a present value.
QString joinActiveFlagKeys(const QStringList& keys) { return keys.join(QLatin1Char(',')); }

kit::Json settingChangeBody(const QString& settingId, const QString& value) {
    kit::Json body = kit::Json::object();
    body["key"] = settingId;
    body["value"] = value;
    return body;
}

QCoro::Task<std::vector<Integration>> IntegrationsHttpService::getIntegrations(QString activeFlags) const {
    auto asking = api_->internalIntegrationsGet(std::move(activeFlags));
    auto response = co_await std::move(asking);
    // An empty list may mean a refused request as well as an empty catalogue, so a caller must not
    // take it as a reason to delete stored rows.
    if (response.statusCode() == 200 && response.body) co_return std::move(*response.body);
    co_return std::vector<Integration>{};
}

QCoro::Task<std::optional<IntegrationResponse>> IntegrationsHttpService::getIntegration(QString activeFlags, QString url) const {
    // getAction takes the URL first and the flags second, the reverse of this method. Both are
    // text, so swapped arguments would still compile.
    auto asking = getAction(std::move(url), std::move(activeFlags));
    auto json = co_await std::move(asking);
    if (!json) co_return std::nullopt;
    co_return IntegrationResponse::fromJson(*json);
}

QCoro::Task<std::optional<kit::Json>> IntegrationsHttpService::getAction(QString url, std::optional<QString> activeFlags) const {
    auto asking = actions_->get(std::move(activeFlags), std::move(url));
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<kit::Json>> IntegrationsHttpService::postAction(QString url, std::optional<kit::Json> body) const {
    auto asking = actions_->post(std::move(url), std::move(body));
    co_return co_await std::move(asking);
}

QCoro::Task<> IntegrationsHttpService::deleteAction(QString url) const {
    auto asking = actions_->deleteUrl(std::move(url));
    co_await std::move(asking);
}

}  // namespace quillane::integrations
