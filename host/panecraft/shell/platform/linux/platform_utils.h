#pragma once

#include "host/panecraft/shell/window_records.h"

#include <QIcon>
#include <QImage>

#include <vector>

namespace panecraft {

// One image of 8-bit RGBA pixels (alpha not premultiplied, rows from the top, bytesPerRow bytes
// each), copied out of the record. A record whose sizes do not fit its bytes (a short buffer,
// rows narrower than the width, negative sizes) gives a null image instead of a read past the
// end of the buffer.
QImage image_from(const ImageData& image);

// One icon with one representation per valid element, in list order; invalid ones are left out.
QIcon icon_from(const std::vector<ImageData>& images);

}  // namespace panecraft
