#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillane {

// The dominant colour of the page's cover, handed down the widget tree. Dependants are told
// only when the colour differs from the one before.
class DominantColorScope {
public:
    static void provide(QWidget* host, std::optional<QColor> color);
    // The nearest scope's colour; none without a scope or when it holds none.
    static std::optional<QColor> maybeOf(const QWidget* widget);
    static void depend(QWidget* dependant, std::function<void()> onChange);
};

}  // namespace quillane
