#pragma once

#include <QWidget>

#include <memory>

namespace zyn {
class ImageCacheService;
}

namespace quillane {

// The engine's image cache, provided to a window's widgets by the window's root (the shell
// takes it from the engine's container).
void provideImageCache(QWidget* host, std::shared_ptr<zyn::ImageCacheService> service);
// The nearest provided cache, or null.
std::shared_ptr<zyn::ImageCacheService> imageCacheAt(const QWidget* widget);

}  // namespace quillane
