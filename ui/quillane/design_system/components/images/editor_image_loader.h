#pragma once

#include "kit/editor/view/image_loader.h"

#include <memory>

namespace zyn {
class ImageCacheService;
}

namespace quillane {

// The editor's image blocks over the engine's image cache: pictures come from the shared cache
// folder or are downloaded into it (only http and https, no token), decoded off the UI thread.
// A failure answers a null image, so the block keeps its box and alt text. Decoded pictures stay
// in the engine's budget, shared by every editor of the engine.
class CachedEditorImageLoader final : public kit::editor::EditorImageLoader {
public:
    explicit CachedEditorImageLoader(std::shared_ptr<zyn::ImageCacheService> cache) : cache_(std::move(cache)) {}
    void load(const QString& url, std::function<void(QImage)> done) override;
    // The engine keeps the decoded pictures within its budget; the view holds none itself.
    bool keepsImages() const override { return true; }
    QImage heldImage(const QString& url) override;

private:
    std::shared_ptr<zyn::ImageCacheService> cache_;
};

}  // namespace quillane
