/*
 * Implements an instant as one count of microseconds since the epoch. Components, arithmetic,
 * clock readings and Qt values are reduced to that count and pass through
 * fromMicrosecondsSinceEpoch, which checks the range. Components are computed from the count again
 * when calendar fields or text are needed.
 */
#include "ui/zyn_utils/utc_date_time.h"

#include "kit/async/clock.h"
#include "kit/async/exception.h"
#include "ui/zyn_utils/civil_time.h"
#include "ui/zyn_utils/core_date_time.h"
#include "ui/zyn_utils/date_converters.h"

#include <QDateTime>

namespace zyn {
namespace {

constexpr char kExpectedUtcIso[] = "Expected UTC ISO-8601 format";

// The fields go to the check along with the count, so an error can name the components that were
// asked for.
UtcDateTime fromFields(const civil::Fields& fields) {
    return UtcDateTime::fromMicrosecondsSinceEpoch(civil::checkedMicros(civil::microsFromFields(fields), fields));
}

}  // namespace

UtcDateTime::UtcDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond)
    : UtcDateTime(fromFields({year, month, day, hour, minute, second, millisecond, microsecond})) {}

UtcDateTime UtcDateTime::fromMicrosecondsSinceEpoch(std::int64_t micros) {
    // The nullptr selects the private constructor. A lone number would go to the public one and be
    // taken as a year.
    return UtcDateTime(civil::checkedMicros(micros), nullptr);
}

int UtcDateTime::compareTo(const UtcDateTime& other) const {
    return civil::compareMicros(clockMicros(), other.clockMicros());
}

UtcDateTime UtcDateTime::add(std::chrono::microseconds duration) const {
    return fromMicrosecondsSinceEpoch(civil::addMicros(clockMicros(), duration.count()));
}

std::chrono::microseconds UtcDateTime::difference(const UtcDateTime& other) const {
    return std::chrono::microseconds(clockMicros() - other.clockMicros());
}

UtcDateTime UtcDateTime::addDays(int days) const {
    civil::Fields fields = civil::fieldsFromMicros(clockMicros());
    // The day may leave its month here, since fromFields carries it: 31 January plus 1 is day 32,
    // which becomes 1 February. The time of day is kept.
    fields.day += days;
    return fromFields(fields);
}

bool UtcDateTime::isPast() const { return isBefore(now()); }

UtcDateTime UtcDateTime::now() { return fromMicrosecondsSinceEpoch(kit::currentClock().nowMicros()); }

LocalDateTime UtcDateTime::toLocalDateTime() const { return LocalDateTime::fromMicrosecondsSinceEpoch(clockMicros()); }

LocalDate UtcDateTime::toLocalDate() const { return toLocalDateTime().toLocalDate(); }

UtcDateTime UtcDateTime::fromCoreUtcDateTime(const QDateTime& value) {
    return fromMicrosecondsSinceEpoch(core::utcMicros(value));
}

UtcDateTime UtcDateTime::fromCoreLocalDateTime(const QDateTime& value) {
    // The wall-clock reading is taken first and then converted to an instant; its fields go to the
    // check, so an error names the local time.
    const std::int64_t wall = core::wallMicrosOfLocal(value);
    return fromMicrosecondsSinceEpoch(
        civil::checkedMicros(civil::localInstantFromWall(wall), civil::fieldsFromMicros(wall)));
}

QDateTime UtcDateTime::toCoreUtc() const { return core::utcDateTime(clockMicros()); }

UtcDateTime UtcDateTime::fromIso8601String(const QString& text) {
    // A bare date such as 2024-03-05 has 10 characters, so anything longer must carry more than
    // the day.
    if (text.size() > 10) {
        if (const auto value = readIso8601(text)) {
            // A text that reads as another kind of value falls through to the same error as an
            // unreadable one.
            if (const auto* utc = std::get_if<UtcDateTime>(&*value)) return *utc;
        }
    }
    throw kit::ArgumentError(text, QStringLiteral("iso8601"), QString::fromLatin1(kExpectedUtcIso));
}

QString UtcDateTime::toIso8601String() const {
    // Rows written together often share one instant (a batch stamped "now"), and each is
    // formatted for its column and again for the log: the last text of this thread is reused.
    struct LastText {
        std::int64_t micros = 0;
        QString text;
    };
    thread_local LastText last;
    // A null text marks a slot not yet filled. Without that test the epoch itself, 0 microseconds,
    // would match the initial value and return a null string.
    if (!last.text.isNull() && last.micros == clockMicros()) return last.text;
    const civil::Fields f = civil::fieldsFromMicros(clockMicros());
    // Years from -9999 to 9999 take the four-digit form; 10000 is the first to need six digits.
    const bool fourDigits = f.year >= -9999 && f.year <= 9999;
    QString text = civil::dateTimeText(f, fourDigits ? civil::fourDigitYear(f.year) : civil::sixDigitYear(f.year), u'T') + u'Z';
    last = LastText{clockMicros(), text};
    return text;
}

QString UtcDateTime::toString() const { return diagnosticText() + u'Z'; }

size_t qHash(const UtcDateTime& value, size_t seed) noexcept { return std::hash<UtcDateTime>{}(value) ^ seed; }

}  // namespace zyn

std::size_t std::hash<zyn::UtcDateTime>::operator()(const zyn::UtcDateTime& value) const noexcept {
    return value.componentsHash();
}
