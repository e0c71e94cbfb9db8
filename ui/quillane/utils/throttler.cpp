/*
 * Opens the window only after the action returns, so an action that throws opens none.
 */
#include "ui/quillane/utils/throttler.h"

namespace quillane {

void Throttler::call(const std::function<void()>& action) {
    if (window_.isActive()) return;
    action();
    window_.start(kWindow, [] {});
}

}  // namespace quillane
