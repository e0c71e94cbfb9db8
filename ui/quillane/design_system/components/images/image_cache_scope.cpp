/*
 * Hands a shared image cache service down the widget tree through a scope on the host, for widgets
 * to look up from where they sit.
 */
#include "ui/quillane/design_system/components/images/image_cache_scope.h"

#include "kit/widgets/scope.h"

namespace quillane {

namespace {

struct ImageCacheHandle {
    std::shared_ptr<zyn::ImageCacheService> service;
    // Compares the shared pointers, so two handles are equal when they hold the very same service.
    friend bool operator==(const ImageCacheHandle&, const ImageCacheHandle&) = default;
};

}  // namespace

void provideImageCache(QWidget* host, std::shared_ptr<zyn::ImageCacheService> service) {
    if (auto* scope = kit::Scope<ImageCacheHandle>::on(host)) {
        scope->setData({std::move(service)});
        return;
    }
    new kit::Scope<ImageCacheHandle>(host, {std::move(service)});
}

std::shared_ptr<zyn::ImageCacheService> imageCacheAt(const QWidget* widget) {
    const auto* handle = kit::Scope<ImageCacheHandle>::maybeOf(widget);
    return handle ? handle->service : nullptr;
}

}  // namespace quillane
