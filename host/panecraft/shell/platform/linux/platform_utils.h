#pragma once

#include "kit/codec/value_error.h"
#include "host/panecraft/shell/window_records.h"

#include <QIcon>
#include <QImage>

#include <expected>
#include <limits>
#include <vector>

struct xcb_connection_t;

namespace panecraft {

// The X11 connection of the running Qt application; null without a QGuiApplication or on a
// platform other than xcb.
xcb_connection_t* x11_connection();

// The error for an image record whose sizes do not fit its bytes.
inline constexpr const char* kInvalidImageData =
    "Invalid value: image data, expected positive width and height, bytesPerRow of at least 4 x width and at least "
    "bytesPerRow x height bytes";

// One image of 8-bit RGBA pixels (alpha not premultiplied, rows from the top, bytesPerRow bytes
// each), copied out of the record. A record whose sizes do not fit its bytes (a short buffer,
// rows narrower than the width, sizes that are not positive) is refused instead of being read
// past the end of its buffer.
std::expected<QImage, ValueError> image_from(const ImageData& image);

// One icon with one representation per element, in list order; refused when any element is.
std::expected<QIcon, ValueError> icon_from(const std::vector<ImageData>& images);

// A coordinate from the UI program as a Qt integer: NaN becomes 0 and values beyond Qt's widget
// range are clamped to it, since converting them to int directly is undefined.
int to_int(double value);

}  // namespace panecraft
