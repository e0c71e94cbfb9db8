/*
 * Derives window metrics and the portrait or landscape choice from the size of a widget's
 * top-level window at the moment of the call.
 */
#include "ui/zyn_design/src/theme/mobile_layout.h"

#include <QWidget>

#include <algorithm>

namespace zyn {

WindowMetrics windowMetricsOf(const QWidget* context) {
    if (!context) return {};
    return WindowMetrics{context->window()->size(), QMargins()};
}

WindowMetrics withMinimalPadding(const WindowMetrics& metrics, const QMargins& minimum) {
    WindowMetrics padded = metrics;
    padded.padding = QMargins(std::max(metrics.padding.left(), minimum.left()), std::max(metrics.padding.top(), minimum.top()),
                              std::max(metrics.padding.right(), minimum.right()),
                              std::max(metrics.padding.bottom(), minimum.bottom()));
    return padded;
}

MobileLayout mobileLayoutOf(const QWidget* context) {
    // A null context yields the default QSize of -1 by -1, and a square window has equal sides;
    // neither is wider than high, so both give portrait.
    const QSize size = windowMetricsOf(context).size;
    return size.width() > size.height() ? MobileLayout::landscape : MobileLayout::portrait;
}

}  // namespace zyn
