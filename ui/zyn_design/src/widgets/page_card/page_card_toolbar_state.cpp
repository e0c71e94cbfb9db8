/*
 * Carries a toolbar's flags down the widget tree through a kit::Scope: provide() updates the scope
 * already on the host or creates the first one, while maybeOf() and depend() read and subscribe
 * from below.
 */
#include "ui/zyn_design/src/widgets/page_card/page_card_toolbar_state.h"

namespace zyn {

void PageCardToolbarState::provide(QWidget* host, PageCardToolbarState state) {
    if (auto* scope = kit::Scope<PageCardToolbarState>::on(host)) scope->setData(state);
    else new kit::Scope<PageCardToolbarState>(host, state);
}

const PageCardToolbarState* PageCardToolbarState::maybeOf(const QWidget* widget) {
    return kit::Scope<PageCardToolbarState>::maybeOf(widget);
}

void PageCardToolbarState::depend(QWidget* dependant, std::function<void()> onChange) {
    new kit::ScopeDependency<PageCardToolbarState>(dependant, std::move(onChange));
}

}  // namespace zyn
