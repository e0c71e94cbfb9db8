#include "ui/quillane/design_system/components/images/editor_image_loader.h"

#include "kit/async/detached.h"
#include "ui/zyn_image_cache/image_cache_service.h"

namespace quillane {

namespace {

QCoro::Task<> loadInto(std::shared_ptr<zyn::ImageCacheService> cache, QString url, std::function<void(QImage)> done) {
    QImage image;
    try {
        image = co_await cache->imageForUrl(url);
    } catch (...) {
        image = QImage();
    }
    done(image);
}

}  // namespace

void CachedEditorImageLoader::load(const QString& url, std::function<void(QImage)> done) {
    kit::startDetached(loadInto(cache_, url, std::move(done)));
}

}  // namespace quillane
