/*
 * Wraps the kit's scope mechanism so that a window's theme is stored on a host widget, read by
 * value and watched for changes.
 */
#include "ui/zyn_design/src/theme/quillane_theme.h"

namespace zyn {

void QuillaneTheme::provide(QWidget* host, QuillaneThemeData data) {
    if (auto* scope = kit::Scope<QuillaneThemeData>::on(host)) {
        // Reusing an existing scope keeps one scope per host.
        scope->setData(std::move(data));
    } else {
        new kit::Scope<QuillaneThemeData>(host, std::move(data));
    }
}

QuillaneThemeData QuillaneTheme::of(const QWidget* widget) {
    if (const auto* data = kit::Scope<QuillaneThemeData>::maybeOf(widget)) return *data;
    return QuillaneThemeData();
}

void QuillaneTheme::depend(QWidget* dependant, std::function<void()> onChange) {
    new kit::ScopeDependency<QuillaneThemeData>(dependant, std::move(onChange));
}

}  // namespace zyn
