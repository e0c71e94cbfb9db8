/*
 * Counts which sources have delivered or finished, deciding when combined streams emit and end.
 */
#include "kit/async/stream_operators.h"

namespace kit::detail {

void throwNoElement() { throw StateError(QStringLiteral("No element")); }

bool CombineProgress::markValue(std::size_t index) {
    if (!hasValue[index]) {
        hasValue[index] = true;
        ++withValue;
    }
    return withValue == hasValue.size();
}

bool CombineProgress::markDone(std::size_t index) {
    ++done;
    // With two sources, one finishing valueless ends everything at done = 1.
    return done == hasValue.size() || !hasValue[index];
}

}  // namespace kit::detail
