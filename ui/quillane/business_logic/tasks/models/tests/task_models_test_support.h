#pragma once

#include "kit/async/fake_clock.h"
#include "ui/zyn_utils/local_date.h"
#include "ui/zyn_utils/local_date_time.h"

namespace quillane {

// A fake clock at the given local hour (noon unless said) of `day`, so "today" is that day in
// any zone.
struct Today {
    explicit Today(zyn::LocalDate day, int hour = 12)
        : clock(zyn::LocalDateTime(day.year(), day.month(), day.day(), hour).toUtcDateTime().microsecondsSinceEpoch()) {}
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
};

}  // namespace quillane
