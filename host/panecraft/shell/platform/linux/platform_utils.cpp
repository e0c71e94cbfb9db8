/*
 * Checks image records and coordinates before handing them to Qt as images, icons and integers,
 * and finds the X11 connection through the running application.
 */
#include "host/panecraft/shell/platform/linux/platform_utils.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <cstdint>

namespace panecraft {

xcb_connection_t* x11_connection() {
    // The cast also gives null for a plain QCoreApplication, which has no window system.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

std::expected<QImage, ValueError> image_from(const ImageData& image) {
    const auto invalid = [] { return std::unexpected(ValueError::message(kInvalidImageData)); };
    if (image.width <= 0 || image.height <= 0 || image.bytes_per_row <= 0) return invalid();
    // The sizes are 32-bit, so these products cannot overflow 64 bits.
    const std::uint64_t row = std::uint64_t(image.bytes_per_row);
    // Four bytes per pixel: a width of 10 needs 40, and a row of 48 passes with 8 bytes of
    // padding.
    if (row < std::uint64_t(image.width) * 4) return invalid();
    if (std::uint64_t(image.data.size()) < row * std::uint64_t(image.height)) return invalid();
    // This image only borrows the record's bytes, so it must not outlive them.
    const QImage view(image.data.data(), image.width, image.height, qsizetype(row), QImage::Format_RGBA8888);
    QImage copy = view.copy();  // detached from the record's bytes
    // A copy that could not be allocated is null and gives the same error.
    if (copy.isNull()) return invalid();
    return copy;
}

std::expected<QIcon, ValueError> icon_from(const std::vector<ImageData>& images) {
    QIcon icon;
    for (const auto& image : images) {
        auto converted = image_from(image);
        if (!converted) return std::unexpected(converted.error());
        icon.addPixmap(QPixmap::fromImage(*converted));
    }
    // An empty list ends here with a null icon, not an error.
    return icon;
}

int to_int(double value) {
    if (std::isnan(value)) return 0;
    if (value >= double(QWIDGETSIZE_MAX)) return QWIDGETSIZE_MAX;
    if (value <= -double(QWIDGETSIZE_MAX)) return -QWIDGETSIZE_MAX;
    // The checks above also catch both infinities; the cast drops the fraction, so -10.9 becomes
    // -10.
    return int(value);
}

}  // namespace panecraft
