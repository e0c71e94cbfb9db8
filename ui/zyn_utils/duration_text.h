#pragma once

#include <QString>

#include <cstdint>

namespace zyn {

// A duration's standard text form: hours, then minutes and seconds of two digits and six digits
// of microseconds, "0:00:01.500000"; a negative duration starts with "-".
QString durationText(std::int64_t microseconds);

}  // namespace zyn
