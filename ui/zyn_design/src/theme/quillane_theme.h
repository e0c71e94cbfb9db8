#pragma once

#include "kit/widgets/scope.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <functional>

namespace zyn {

// The theme scope of a window's content. Dependants rebuild only when the data changes (by
// value, text themes by identity).
class QuillaneTheme {
public:
    // Provides `data` to the subtree of `host` (replacing the data of a scope already there).
    static void provide(QWidget* host, QuillaneThemeData data);
    // The data of the nearest scope, else a light theme of all defaults. No subscription.
    static QuillaneThemeData of(const QWidget* widget);
    // Subscribes `dependant`: `onChange` runs when its theme changes (data replaced, or another
    // scope after a reparenting).
    static void depend(QWidget* dependant, std::function<void()> onChange);
    // True exactly when the data differ.
    static bool updateShouldNotify(const QuillaneThemeData& old, const QuillaneThemeData& next) {
        return !(old == next);
    }
};

}  // namespace zyn
