// The rows of the links of lists and tasks, the identifier source, the shared content and the
// page titles of web links.
#include "ui/quillane/business_logic/app_services/id_generator.h"
#include "ui/quillane/business_logic/app_services/link_generators.h"
#include "ui/quillane/business_logic/url_clients/link_preview_reader.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/di/registration_rows.h"

namespace quillane::registrations {

void registerLinkRows(DIContainer& container) {
    container.registerLazySingleton<UrlGenerator>([](DIContainer& c) { return std::make_shared<UrlGenerator>(c.get<EndpointUrlConfig>()->appHost); });
    container.registerLazySingleton<IdGenerator>([](DIContainer&) { return std::make_shared<IdGenerator>(); });
    container.registerLazySingleton<SharedContentService>([](DIContainer&) { return std::make_shared<SharedContentService>(); });
    container.registerFactory<IsValidSharedContentUseCase>(
        [](DIContainer& c) { return std::make_shared<IsValidSharedContentUseCase>(c.get<EndpointUrlConfig>()->appHost); });
    container.registerLazySingleton<LinkPreviewReader>([](DIContainer&) { return std::make_shared<LinkPreviewReader>(); });
    registerUseCaseOver<GetUrlTitleUseCase, LinkPreviewReader>(container);
}

}  // namespace quillane::registrations
