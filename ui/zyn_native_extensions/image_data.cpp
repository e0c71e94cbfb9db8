/*
 * Translates bitmaps, drop operations and geometry between Qt types and the values sent over the
 * native channels. Outgoing conversions build maps with fixed keys, and incoming ones read the
 * same keys back. Malformed bitmaps and unknown operation names end in a FormatException, so a
 * caller gets either a complete object or an exception.
 */
#include "ui/zyn_native_extensions/image_data.h"

#include "ui/zyn_native_extensions/channel_values.h"

#include "kit/async/exception.h"

#include <cmath>

namespace zyn {

using panecraft::Value;
using panecraft::ValueMap;

ImageData ImageData::fromImage(const QImage& image, std::optional<double> devicePixelRatio) {
    ImageData out{image.convertToFormat(QImage::Format_RGBA8888), devicePixelRatio};
    // A ratio passed by the caller wins. With none passed, an image at 2.0 records 2.0, and one at
    // 1.0 leaves the field empty.
    if (!out.devicePixelRatio && image.devicePixelRatio() != 1.0) out.devicePixelRatio = image.devicePixelRatio();
    return out;
}

Value ImageData::toValue() const {
    std::vector<std::uint8_t> bytes;
    // Four bytes a pixel: an image 3 wide and 2 high has rows of 12 bytes and 24 bytes of data.
    // The rows are sent without padding.
    const int rowBytes = image.width() * 4;
    bytes.reserve(std::size_t(rowBytes) * std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        bytes.insert(bytes.end(), row, row + rowBytes);
    }
    return ValueMap{{"width", image.width()},
                    {"height", image.height()},
                    {"bytesPerRow", rowBytes},
                    {"data", Value(std::move(bytes))},
                    {"devicePixelRatio", devicePixelRatio ? Value(*devicePixelRatio) : Value()}};
}

ImageData ImageData::fromValue(const Value& value) {
    const ValueMap& map = requireMap(value, "image data");
    const std::int64_t width = requireIntKey(map, "width"), height = requireIntKey(map, "height");
    const std::int64_t bytesPerRow = requireIntKey(map, "bytesPerRow");
    const auto* data = requireKey(map, "data").as_u8_list();
    // Rows may be longer than their pixels. With width 3, height 2 and bytesPerRow 16, the data
    // must hold at least 32 bytes, while a bytesPerRow of 11 is refused because 12 are needed.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || bytesPerRow < width * 4 || !data ||
        std::int64_t(data->size()) < bytesPerRow * height)
        throw kit::FormatException(QStringLiteral("The image data does not describe a bitmap"));
    QImage image(int(width), int(height), QImage::Format_RGBA8888);
    // Source rows start bytesPerRow apart but just the pixel bytes are copied, which drops the
    // padding. The image owns its copy and does not depend on the received list.
    for (int y = 0; y < int(height); ++y) std::memcpy(image.scanLine(y), data->data() + y * bytesPerRow, std::size_t(width) * 4);
    std::optional<double> ratio;
    const Value& r = requireKey(map, "devicePixelRatio");
    // A value that is not a double, such as null, leaves the ratio empty.
    if (const auto* d = r.as_f64()) ratio = *d;
    return ImageData{std::move(image), ratio};
}

Value TargetedImageData::toValue() const { return ValueMap{{"imageData", imageData.toValue()}, {"rect", rectValue(rect)}}; }

namespace {
// The order must match the enum DropOperation, because both conversions use the position as the
// enum's number: "copy" is at index 3, like DropOperation::copy. A new operation also needs the
// count in dropOperationFromName raised.
const char* const kDropOperationNames[] = {"none", "userCancelled", "forbidden", "copy", "move", "link"};
}

const char* dropOperationName(DropOperation operation) { return kDropOperationNames[int(operation)]; }

DropOperation dropOperationFromName(const std::string& name) {
    for (int i = 0; i < 6; ++i)
        if (name == kDropOperationNames[i]) return DropOperation(i);
    throw kit::FormatException(QStringLiteral("Unknown drop operation ") + QString::fromStdString(name));
}

Value positionValue(QPointF p) { return ValueMap{{"x", p.x()}, {"y", p.y()}}; }
Value sizeValue(QSizeF s) { return ValueMap{{"width", s.width()}, {"height", s.height()}}; }
Value rectValue(const QRectF& r) { return ValueMap{{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}}; }

QPointF positionFromValue(const Value& value) {
    const ValueMap& map = requireMap(value, "position");
    return {requireDoubleKey(map, "x"), requireDoubleKey(map, "y")};
}

QSizeF sizeFromValue(const Value& value) {
    const ValueMap& map = requireMap(value, "size");
    return {requireDoubleKey(map, "width"), requireDoubleKey(map, "height")};
}

QRectF rectFromValue(const Value& value) {
    const ValueMap& map = requireMap(value, "rectangle");
    return {requireDoubleKey(map, "x"), requireDoubleKey(map, "y"), requireDoubleKey(map, "width"), requireDoubleKey(map, "height")};
}

std::chrono::microseconds durationFromSeconds(double seconds) {
    // Rounding matters because a product can land just below the whole number, where a plain cast
    // would lose a microsecond. For example, 0.25 seconds gives 250000.
    return std::chrono::microseconds(std::llround(seconds * 1000000.0));
}

}  // namespace zyn
