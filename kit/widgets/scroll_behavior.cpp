/*
 * Reads and stores the scroll behaviour through Scope; installing on a host that already has one
 * updates it in place, which notifies its dependants.
 */
#include "kit/widgets/scroll_behavior.h"

#include "kit/widgets/scope.h"

namespace kit {

ScrollBehavior ScrollBehavior::of(const QWidget* widget) {
    const ScrollBehavior* found = Scope<ScrollBehavior>::maybeOf(widget);
    return found ? *found : ScrollBehavior{};
}

void ScrollBehavior::install(QWidget* host, ScrollBehavior behavior) {
    if (auto* scope = Scope<ScrollBehavior>::on(host)) scope->setData(behavior);
    else new Scope<ScrollBehavior>(host, behavior);
}

}  // namespace kit
