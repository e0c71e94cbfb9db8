// The rows that close the registration sequence: the REST clients of the backend, the
// integrations API and the AI and voice API, one per engine each.
#include "ui/quillane/business_logic/ai_voice/zyn_powers.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/integrations/integrations_api.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/di/registration_rows.h"

#include <QUrl>

namespace quillane::registrations {

namespace {

// The generated clients' own assembly: the headers and the response logging over a new HTTP
// client of the REST client's own (not the container's).
RestClient restClientOf(DIContainer& c, const QString& root) {
    auto headers = c.get<HttpRequestHeadersGenerator>();
    auto errors = c.get<ErrorReportingService>();
    return RestClient::create(QUrl(root), std::move(headers), {}, std::move(errors));
}

}  // namespace

void registerClosingRows(DIContainer& container, const State&) {
    registerBackendRow(container);
    container.registerLazySingleton<integrations::IntegrationsApi>([](DIContainer& c) {
        return integrations::IntegrationsApi::create(restClientOf(c, EndpointUrlConfig::builtIn().integrationsUrl));
    });
    container.registerLazySingleton<ai_voice::ZynPowers>(
        [](DIContainer& c) { return ai_voice::ZynPowers::create(restClientOf(c, EndpointUrlConfig::builtIn().zynpowersUrl)); });
}

}  // namespace quillane::registrations
