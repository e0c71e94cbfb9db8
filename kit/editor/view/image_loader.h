#pragma once

#include <QImage>
#include <QString>

#include <functional>

namespace kit::editor {

// Loads the pictures of image blocks. The toolkit knows nothing of where pictures come from:
// the application passes a loader over its own image cache.
class EditorImageLoader {
public:
    virtual ~EditorImageLoader() = default;
    // Starts loading `url` and calls `done` once, on the calling thread, with the image (a null
    // image when it could not be loaded). `done` may come at once or later.
    virtual void load(const QString& url, std::function<void(QImage)> done) = 0;
    // Whether the loader keeps the pictures it loaded within a budget of its own. Then the view
    // keeps none: it asks heldImage() each time it builds a block, and loads again a picture the
    // loader let go. Otherwise the view keeps each picture it was answered.
    virtual bool keepsImages() const { return false; }
    // The picture of `url` the loader still holds, or a null image.
    virtual QImage heldImage(const QString& url) {
        (void)url;
        return {};
    }
};

}  // namespace kit::editor
