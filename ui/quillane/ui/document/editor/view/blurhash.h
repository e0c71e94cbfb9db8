#pragma once

#include <QImage>
#include <QString>

namespace quillane {

// The picture a BlurHash text stands for, `width` by `height` pixels (opaque RGB); a null image
// for a text that is not a valid BlurHash. `punch` scales the contrast of the details.
QImage decodeBlurHash(const QString& hash, int width = 32, int height = 32, double punch = 1.0);

}  // namespace quillane
