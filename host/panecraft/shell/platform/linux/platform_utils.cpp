#include "host/panecraft/shell/platform/linux/platform_utils.h"

#include <QPixmap>

#include <cstdint>

namespace panecraft {

QImage image_from(const ImageData& image) {
    if (image.width <= 0 || image.height <= 0 || image.bytes_per_row <= 0) return {};
    const std::uint64_t row = std::uint64_t(image.bytes_per_row);
    if (row < std::uint64_t(image.width) * 4) return {};
    if (std::uint64_t(image.data.size()) < row * std::uint64_t(image.height)) return {};
    const QImage view(image.data.data(), image.width, image.height, qsizetype(row), QImage::Format_RGBA8888);
    return view.copy();  // detach from the record's bytes
}

QIcon icon_from(const std::vector<ImageData>& images) {
    QIcon icon;
    for (const auto& image : images) {
        const QImage converted = image_from(image);
        if (!converted.isNull()) icon.addPixmap(QPixmap::fromImage(converted));
    }
    return icon;
}

}  // namespace panecraft
