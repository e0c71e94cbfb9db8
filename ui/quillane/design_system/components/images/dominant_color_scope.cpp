/*
 * Keeps an optional colour in a scope on a host widget, where widgets below can look it up or
 * register a callback for its changes.
 */
#include "ui/quillane/design_system/components/images/dominant_color_scope.h"

#include "kit/widgets/scope.h"

namespace quillane {

namespace {

struct DominantColor {
    std::optional<QColor> color;
    friend bool operator==(const DominantColor&, const DominantColor&) = default;
};

}  // namespace

// A second call on the same host updates the existing scope, so those who depend on it keep their
// source.
void DominantColorScope::provide(QWidget* host, std::optional<QColor> color) {
    if (auto* scope = kit::Scope<DominantColor>::on(host)) {
        scope->setData({color});
        return;
    }
    new kit::Scope<DominantColor>(host, {color});
}

std::optional<QColor> DominantColorScope::maybeOf(const QWidget* widget) {
    const auto* data = kit::Scope<DominantColor>::maybeOf(widget);
    return data ? data->color : std::nullopt;
}

void DominantColorScope::depend(QWidget* dependant, std::function<void()> onChange) {
    new kit::ScopeDependency<DominantColor>(dependant, std::move(onChange));
}

}  // namespace quillane
