#pragma once

#include "kit/codec/value.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zyn {

// A bitmap exchanged with the native-extension library: straight RGBA rows, with the pixel ratio
// it was made at when one was recorded.
struct ImageData {
    QImage image;  // QImage::Format_RGBA8888
    std::optional<double> devicePixelRatio;

    // Converts any image to straight RGBA (the image's own ratio when it is not 1, else none).
    static ImageData fromImage(const QImage& image, std::optional<double> devicePixelRatio = std::nullopt);
    panecraft::Value toValue() const;
    static ImageData fromValue(const panecraft::Value& value);
};

struct TargetedImageData {
    ImageData imageData;
    QRectF rect;
    panecraft::Value toValue() const;
};

enum class DropOperation { none, userCancelled, forbidden, copy, move, link };
const char* dropOperationName(DropOperation operation);
// Throws kit::FormatException for an unknown name.
DropOperation dropOperationFromName(const std::string& name);

panecraft::Value positionValue(QPointF position);
panecraft::Value sizeValue(QSizeF size);
panecraft::Value rectValue(const QRectF& rect);
// Received values must carry doubles: an integer fails.
QPointF positionFromValue(const panecraft::Value& value);
QSizeF sizeFromValue(const panecraft::Value& value);
QRectF rectFromValue(const panecraft::Value& value);
// Seconds to whole microseconds, halves away from zero.
std::chrono::microseconds durationFromSeconds(double seconds);

}  // namespace zyn
