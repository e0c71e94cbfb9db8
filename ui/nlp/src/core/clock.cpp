/*
 * Turns the injectable clock's microseconds into local time, dropping fractions of a millisecond.
 */
#include "ui/nlp/src/core/clock.h"

#include "kit/async/clock.h"

namespace nlp {

QDateTime currentLocalTime() {
    return QDateTime::fromMSecsSinceEpoch(kit::currentClock().nowMicros() / 1000, Qt::LocalTime);
}

}  // namespace nlp
