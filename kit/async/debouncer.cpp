/*
 * call(), cancel() and dispose() first check the disposed flag, then act on one timer slot.
 */
#include "kit/async/debouncer.h"

#include "kit/async/exception.h"

namespace kit {
namespace {

constexpr QLatin1StringView kDisposedMessage("Debouncer is already disposed");

}  // namespace

void Debouncer::checkNotDisposed() const {
    if (disposed_) throw StateError(kDisposedMessage);
}

void Debouncer::call(std::function<void()> action) {
    // Checked before the timer is touched, so a refused action is never scheduled.
    checkNotDisposed();
    timer_.start(duration_, std::move(action));
}

void Debouncer::cancel() {
    checkNotDisposed();
    timer_.cancel();
}

void Debouncer::dispose() {
    checkNotDisposed();
    timer_.cancel();
    disposed_ = true;
}

}  // namespace kit
