#include "kit/async/subscription.h"

namespace kit {

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        cancel();
        cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
}

void Subscription::cancel() {
    // Taken out first so a cancel that re-enters (from the listener itself) finds nothing to do.
    if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
}

}  // namespace kit
