#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace devserver {

// A fresh id in the form the backend issues: a random UUID without braces.
QString newId();

// The stand-in's clock (kit::currentClock) in whole seconds since the epoch.
std::int64_t nowSeconds();

// Whether a and b hold the same bytes, compared in time that depends only on their lengths, so
// that a caller guessing a secret learns nothing from how long a refusal takes.
bool sameBytes(const QByteArray& a, const QByteArray& b);

// Realtime replies that more than one channel sends.
inline constexpr char kAccessDenied[] = "AccessDenied";
inline constexpr char kEndOfStream[] = "EndOfStream";

}  // namespace devserver
