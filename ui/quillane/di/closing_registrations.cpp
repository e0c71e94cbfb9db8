// The rows that close the registration sequence: the REST clients of the backend, the
// integrations API and the AI and voice API, one per engine each.
#include "ui/quillane/business_logic/ai_voice/zyn_powers.h"
#include "ui/quillane/business_logic/backend/generated_rest_client.h"
#include "ui/quillane/business_logic/integrations/integrations_api.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/di/registration_rows.h"

#include <QUrl>

namespace quillane::registrations {

namespace {

// The generated clients' own assembly: the registry's token source and error reporting, the
// engine's model mapping and a new HTTP client of the REST client's own (not the container's).
std::shared_ptr<RestClient> restClientOf(DIContainer& c, const QString& root) { return createGeneratedRestClient(c, QUrl(root)); }

}  // namespace

void registerClosingRows(DIContainer& container, const State& state) {
    registerBackendRow(container);
    registerSignInRows(container, state);
    registerSourceAppRows(container);
    registerUserRows(container);
    registerLinkRows(container);
    registerAppServiceRows(container);
    registerDeviceServiceRows(container, state);
    container.registerLazySingleton<integrations::IntegrationsApi>([](DIContainer& c) {
        return integrations::IntegrationsApi::create(restClientOf(c, EndpointUrlConfig::builtIn().integrationsUrl));
    });
    container.registerLazySingleton<ai_voice::ZynPowers>(
        [](DIContainer& c) { return ai_voice::ZynPowers::create(restClientOf(c, EndpointUrlConfig::builtIn().zynpowersUrl)); });
}

}  // namespace quillane::registrations
