#pragma once

#include <QMargins>
#include <QSize>

class QWidget;

namespace zyn {

// What a window reports of its shape: its size and the padding its edges keep clear (notches,
// home indicators; none on the desktop).
struct WindowMetrics {
    QSize size;
    QMargins padding;
    friend bool operator==(const WindowMetrics&, const WindowMetrics&) = default;
};

// The metrics of the window of `context` (empty with no widget).
WindowMetrics windowMetricsOf(const QWidget* context);

// A copy of `metrics` whose padding on each side is the larger of its own and `minimum`'s; nothing
// else changes.
WindowMetrics withMinimalPadding(const WindowMetrics& metrics, const QMargins& minimum);

// The phone layout a window's shape calls for.
enum class MobileLayout { portrait, landscape };

// Landscape when the window metrics of `context` report a landscape orientation (wider than high),
// else portrait (also with no widget).
MobileLayout mobileLayoutOf(const QWidget* context);

}  // namespace zyn
