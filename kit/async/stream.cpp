/*
 * Raises the errors for misusing a stream, in plain functions that template code such as Stream's
 * cold source can call.
 */
#include "kit/async/stream_controller.h"

namespace kit::detail {

void throwAlreadyListened() { throw StateError(QStringLiteral("Stream has already been listened to.")); }

void throwNullError() {
    throw ArgumentError(QStringLiteral("null"), QStringLiteral("error"), QStringLiteral("Must not be null"));
}

void throwAddAfterClose() { throw StateError(QStringLiteral("Cannot add new events after calling close")); }

}  // namespace kit::detail
