/*
 * Decides from a window's layout and width whether the dialog is laid out for a tablet; the widget
 * overload only reads both values and passes them on.
 */
#include "ui/quillane/ui/quick_command/quick_create_dialog_layout.h"

namespace quillane {

bool QuickCreateDialog::isTablet(const QWidget* context) {
    return isTablet(zyn::mobileLayoutOf(context), zyn::windowMetricsOf(context).size);
}

bool QuickCreateDialog::isTablet(zyn::MobileLayout layout, QSize windowSize) {
    return layout == zyn::MobileLayout::landscape || windowSize.width() >= kTabletMinimumWidth;
}

// A portrait window 600 wide passes both tests, one 599 wide neither.
bool QuickCreateDialog::isTabletPortrait(zyn::MobileLayout layout, QSize windowSize) {
    return layout == zyn::MobileLayout::portrait && windowSize.width() >= kTabletMinimumWidth;
}

}  // namespace quillane
