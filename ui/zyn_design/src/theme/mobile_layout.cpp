#include "ui/zyn_design/src/theme/mobile_layout.h"

#include <QWidget>

namespace zyn {

MobileLayout mobileLayoutOf(const QWidget* context) {
    if (!context) return MobileLayout::portrait;
    const QWidget* window = context->window();
    return window->width() > window->height() ? MobileLayout::landscape : MobileLayout::portrait;
}

}  // namespace zyn
