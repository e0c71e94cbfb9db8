/*
 * Holds the first action in one timer slot; repeat calls never extend its delay.
 */
#include "ui/quillane/utils/cancellable_delayer.h"

namespace quillane {

void CancellableDelayer::call(std::function<void()> action) {
    if (delay_.isActive()) return;
    delay_.start(kDelay, std::move(action));
}

}  // namespace quillane
