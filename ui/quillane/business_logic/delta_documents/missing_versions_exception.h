/*
 * Carries a gap in versions as a typed exception, with its numbers both in the message and in
 * public fields, so that a catcher can use the range without parsing text.
 */
#pragma once

#include "kit/async/exception.h"

#include <cstdint>

namespace quillane {

// Versions are missing between the stored body and incoming changes: [lowerBound, upperBound].
class MissingVersionsException : public kit::Exception {
public:
    // The total is taken as given, not worked out from the bounds: 4, 6 and 3 give "Lower bound:
    // 4, upper bound: 6, total changes missing: 3".
    MissingVersionsException(std::int64_t lowerBound, std::int64_t upperBound, std::int64_t totalChangesMissing)
        : kit::Exception(QStringLiteral("Client is missing some changes! Lower bound: %1, upper bound: %2, total changes missing: %3")
                             .arg(lowerBound)
                             .arg(upperBound)
                             .arg(totalChangesMissing)),
          lowerBound(lowerBound),
          upperBound(upperBound),
          totalChangesMissing(totalChangesMissing) {}
    QString typeName() const override { return QStringLiteral("MissingVersionsException"); }

    std::int64_t lowerBound;
    std::int64_t upperBound;
    std::int64_t totalChangesMissing;
};

}  // namespace quillane
