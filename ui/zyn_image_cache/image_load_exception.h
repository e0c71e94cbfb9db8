#pragma once

#include "kit/async/exception.h"

namespace zyn {

// An image could not be had: a refused URL, a failed or refused download, or undecodable bytes.
class ImageLoadException : public kit::Exception {
public:
    using kit::Exception::Exception;
    QString typeName() const override;
};

}  // namespace zyn
