/*
 * Connects a controller to the extent manager of one list and moves a viewport to a chosen item,
 * at once or over several animation ticks. The controller passes the manager's notifications on to
 * its own listeners. Both ways of moving ask the manager for the reveal offset and then call the
 * viewport's jumpTo.
 */
#include "kit/widgets/sliver/list_controller.h"

#include "kit/async/exception.h"
#include "kit/widgets/sliver/sliver.h"

#include <algorithm>
#include <cmath>

namespace kit::sliver {

ListController::ListController() : self_(std::make_shared<ListController*>(this)) {}

ListController::~ListController() {
    *self_ = nullptr;
    // manager_ is a plain pointer, so a manager that goes first must have been unbound through
    // unsetDelegate.
    if (manager_) manager_->removeListener(managerListener_);
}

void ListController::setDelegate(ExtentManager* manager) {
    if (manager == manager_) return;
    if (manager_) manager_->removeListener(managerListener_);
    manager_ = manager;
    managerListener_ = manager_ ? manager_->addListener([this] { notify(); }) : 0;
}

void ListController::unsetDelegate(ExtentManager* manager) {
    // Ignores a manager that is not the bound one, so a late call from a former host does not cut
    // a newer binding.
    if (!manager_ || manager != manager_) return;
    manager_->removeListener(managerListener_);
    manager_ = nullptr;
    managerListener_ = 0;
}

int ListController::addListener(std::function<void()> listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void ListController::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& e) { return e.first == id; });
}

void ListController::notify() {
    const auto copy = listeners_;
    for (const auto& [id, listener] : copy) listener();
}

ExtentManager& ListController::attached() const {
    if (!manager_) throw StateError(QStringLiteral("The list controller is not bound to a list"));
    return *manager_;
}

std::optional<ItemRange> ListController::visibleRange() const { return attached().visibleRange(); }

double ListController::getOffsetToReveal(int index, double alignment) {
    return attached().getOffsetToReveal(index, alignment, false);
}

void ListController::jumpToItem(int index, Viewport& viewport, double alignment) {
    const double offset = getOffsetToReveal(index, alignment);
    if (!std::isfinite(offset)) {
        viewport.environment().log.at(LogLevel::Warning,
                                      [] { return std::string("getOffsetToReveal returned non-finite value."); });
        return;
    }
    const double pixels = viewport.pixels();
    // Already at the edge and aimed at or beyond it, so there is nothing to do: with a maximum of
    // 900 and pixels at 900, an offset of 950 is dropped.
    if (offset <= viewport.minScrollExtent() && pixels == viewport.minScrollExtent()) return;
    if (offset >= viewport.maxScrollExtent() && pixels == viewport.maxScrollExtent()) return;
    viewport.jumpTo(offset);
}

AnimateToItem::AnimateToItem(ExtentManager& manager, Viewport& viewport, int index, double alignment)
    : manager_(manager.weakSelf()), viewport_(viewport.weakSelf()), index_(index), alignment_(alignment), start_(viewport.pixels()) {
    distance_ = std::abs(manager.getOffsetToReveal(index, alignment, true) - start_);
}

bool AnimateToItem::tick(double t) {
    auto self = viewport_.lock();
    auto manager = manager_.lock();
    if (!self || !*self || !manager || !*manager) return false;
    Viewport& viewport = **self;
    double target = (*manager)->getOffsetToReveal(index_, alignment_, t < 1);
    // The last tick is not clamped, because the full reveal may lie beyond the range known so far;
    // the viewport's next layout clamps it to the new range.
    if (t < 1) target = std::clamp(target, viewport.minScrollExtent(), viewport.maxScrollExtent());
    // The start stays fixed while the target may move: from 100, a target of 500 at t = 0.25 gives
    // 200, and a target of 600 at t = 0.5 gives 350.
    const double offset = start_ + (target - start_) * t;
    const double pixels = viewport.pixels();
    if (offset <= viewport.minScrollExtent() && pixels == viewport.minScrollExtent()) return true;
    if (offset >= viewport.maxScrollExtent() && pixels == viewport.maxScrollExtent()) return true;
    viewport.jumpTo(offset);
    return true;
}

}  // namespace kit::sliver
