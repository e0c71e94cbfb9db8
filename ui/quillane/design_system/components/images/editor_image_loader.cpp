#include "ui/quillane/design_system/components/images/editor_image_loader.h"

#include "kit/async/detached.h"
#include "ui/zyn_image_cache/image_cache_service.h"
#include "ui/zyn_logger/logger.h"
#include "ui/zyn_logger/logger_registry.h"

#include <QSize>
#include <QUrl>

#include <exception>

namespace quillane {

namespace {

// The URL without its query, which may carry a signature.
QString redactedImageUrl(const QString& url) { return QUrl(url).toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment); }

// The largest picture an image block keeps: its box is at most 420 high, twice that on a
// high-density screen, and no block is wider than this. Another user's 5,500 × 5,500 picture is
// held at 840 × 840, not at 118 MB.
const QSize kShownBound(2048, 840);

QCoro::Task<> loadInto(std::shared_ptr<zyn::ImageCacheService> cache, QString url, std::function<void(QImage)> done) {
    QImage image;
    try {
        auto loading = cache->imageForUrl(url, kShownBound);
        image = co_await std::move(loading);
    } catch (const std::exception& error) {
        // The block keeps its box; the log says why it stays empty.
        zyn::LoggerRegistry::current().logger(QStringLiteral("quillane.images"))
            .warning(QStringLiteral("An image block's picture %1 failed to load: %2").arg(redactedImageUrl(url), QString::fromUtf8(error.what())));
        image = QImage();
    } catch (...) {
        image = QImage();
    }
    done(image);
}

}  // namespace

QImage CachedEditorImageLoader::heldImage(const QString& url) { return cache_->heldImage(url, kShownBound); }

void CachedEditorImageLoader::load(const QString& url, std::function<void(QImage)> done) {
    kit::startDetached(loadInto(cache_, url, std::move(done)));
}

}  // namespace quillane
