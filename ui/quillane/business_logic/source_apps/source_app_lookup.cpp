/*
 * Looks up a source app's display name and icon address by exact key in its lists, and passes two
 * asynchronous lookups on to the repository and the image cache.
 */
#include "ui/quillane/business_logic/source_apps/source_app_lookup.h"

#include "ui/quillane/business_logic/source_apps/source_apps_repository.h"
#include "ui/zyn_image_cache/image_cache_service.h"

#include <algorithm>

namespace quillane {

std::optional<QString> SourceAppExtensions::localizedName() const {
    const auto at = std::find_if(app_.names.begin(), app_.names.end(),
                                 [](const SourceAppName& n) { return n.locale == QLatin1String("default"); });
    // There is no fallback to another locale: names holding only "en" give nullopt.
    if (at == app_.names.end()) return std::nullopt;
    return at->name;
}

std::optional<QString> SourceAppExtensions::mediumIconUrl() const {
    const auto at = std::find_if(app_.appIcons.begin(), app_.appIcons.end(),
                                 [](const SourceAppIcon& i) { return i.size == QLatin1String("64x64"); });
    if (at == app_.appIcons.end()) return std::nullopt;
    return at->url;
}

QCoro::Task<std::optional<SourceApp>> GetSourceAppForApplicationIdUseCase::call(QString applicationId) {
    // The copy lives in the coroutine frame, so the repository stays alive even if the use case is
    // destroyed while the call is suspended.
    const auto repository = repository_;
    co_return co_await repository->getSourceAppByApplicationId(std::move(applicationId));
}

QCoro::Task<QByteArray> GetSourceAppIconFromUrlUseCase::call(QString url) {
    const auto images = images_;
    co_return co_await images->bytesForUrl(std::move(url));
}

}  // namespace quillane
