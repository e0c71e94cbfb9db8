#pragma once

#include "ui/zyn_utils/utc_date_time.h"

namespace zyn {

// The current instant floored to the millisecond, also before 1970: the precision of the
// instants the events and deletions of this device carry.
inline UtcDateTime nowInWholeMilliseconds() {
    const auto micros = UtcDateTime::now().microsecondsSinceEpoch();
    const auto millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
    return UtcDateTime::fromMicrosecondsSinceEpoch(millis * 1000);
}

}  // namespace zyn
