/*
 * Computes calendar components on demand from one stored microsecond count; nothing is cached, so
 * each getter repeats the whole split. No zone offset is applied here, so a local clock's count
 * must already be shifted.
 */
#include "ui/zyn_utils/clock_fields.h"

#include "ui/zyn_utils/civil_time.h"

namespace zyn {
namespace {

// The cast cannot lose digits: a 64-bit microsecond count stays within about 293,000 years of
// 1970.
int component(std::int64_t clockMicros, std::int64_t civil::Fields::*member) {
    return static_cast<int>(civil::fieldsFromMicros(clockMicros).*member);
}

}  // namespace

int ClockFields::year() const { return component(clockMicros_, &civil::Fields::year); }
int ClockFields::month() const { return component(clockMicros_, &civil::Fields::month); }
int ClockFields::day() const { return component(clockMicros_, &civil::Fields::day); }
int ClockFields::hour() const { return component(clockMicros_, &civil::Fields::hour); }
int ClockFields::minute() const { return component(clockMicros_, &civil::Fields::minute); }
int ClockFields::second() const { return component(clockMicros_, &civil::Fields::second); }
int ClockFields::millisecond() const { return component(clockMicros_, &civil::Fields::millisecond); }
int ClockFields::microsecond() const { return component(clockMicros_, &civil::Fields::microsecond); }

// Rounding down puts -1 on day -1, Wednesday 1969-12-31, where truncation would give Thursday.
int ClockFields::weekday() const { return civil::weekdayOfDays(civil::floorDiv(clockMicros_, civil::kMicrosPerDay)); }

std::size_t ClockFields::componentsHash() const { return civil::hashFields(civil::fieldsFromMicros(clockMicros_)); }

QString ClockFields::diagnosticText() const { return civil::diagnosticText(civil::fieldsFromMicros(clockMicros_)); }

}  // namespace zyn
