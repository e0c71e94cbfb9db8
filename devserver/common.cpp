/*
 * Makes ids, reads the clock and compares bytes, keeping no state.
 */
#include "devserver/common.h"

#include "kit/async/clock.h"

#include <QUuid>

namespace devserver {

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

std::int64_t nowSeconds() { return kit::currentClock().nowMicros() / 1000000; }

bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    // ORs each byte's difference in, without an early exit, so one mismatch leaves it nonzero.
    for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace devserver
