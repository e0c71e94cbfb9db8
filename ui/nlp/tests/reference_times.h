#pragma once

#include "ui/nlp/src/date_time/date_util.h"

#include <QDateTime>

namespace nlp::tests {

// The time most recognitions of the tests are made at: Wednesday 15 May 2024, 10:00 local time.
inline const QDateTime kReference = QDateTime(QDate(2024, 5, 15), QTime(10, 0), Qt::LocalTime);

// A date and time in the local time zone (which the test environment pins).
inline QDateTime localAt(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    return DateUtil::localDateTime(y, m, d, h, mi, s);
}

}  // namespace nlp::tests
