#pragma once

#include "kit/widgets/scope.h"

#include <functional>

namespace zyn {

// What a pinned page-card toolbar tells the components inside it: whether the content has
// scrolled under the bar, and whether the tall cover header is in use.
struct PageCardToolbarState {
    bool collapsed = false;
    bool expanded = false;

    // Provides the flags to the subtree of `host` (replacing those of a scope already there;
    // equal flags notify nobody).
    static void provide(QWidget* host, PageCardToolbarState state);
    // The nearest enclosing state, or null outside every toolbar.
    static const PageCardToolbarState* maybeOf(const QWidget* widget);
    // Subscribes `dependant`: `onChange` runs when the flags of its toolbar change.
    static void depend(QWidget* dependant, std::function<void()> onChange);

    friend bool operator==(const PageCardToolbarState&, const PageCardToolbarState&) = default;
};

}  // namespace zyn
