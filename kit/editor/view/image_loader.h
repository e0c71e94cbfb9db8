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
};

}  // namespace kit::editor
