// The backend client's row, in a translation unit of its own: its REST client header and the
// one of the URL clients cannot be included together.
#include "kit/http/http_client.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/di/registration_rows.h"

#include <QUrl>

namespace quillane::registrations {

void registerBackendRow(DIContainer& container) {
    container.registerLazySingleton<ZynBackend>([](DIContainer& c) {
        auto client = c.get<kit::HttpClient>();
        return createZynBackend(c, std::move(client), QUrl(EndpointUrlConfig::builtIn().backendUrl));
    });
}

}  // namespace quillane::registrations
