#pragma once

// The layout tests of the quick create dialog, shared with the talk dialog: whether a window is
// laid out as a tablet, and as a tablet held upright.

#include "ui/zyn_design/src/theme/mobile_layout.h"

#include <QSize>

class QWidget;

namespace quillane {

struct QuickCreateDialog {
    // Windows at least this wide are tablets whatever their orientation.
    static constexpr int kTabletMinimumWidth = 600;

    // Landscape, or at least 600 logical pixels wide: the window of `context` lays the dialog out
    // as a tablet (a desktop window wider than high is one).
    static bool isTablet(const QWidget* context);
    static bool isTablet(zyn::MobileLayout layout, QSize windowSize);
    // Portrait and at least 600 logical pixels wide.
    static bool isTabletPortrait(zyn::MobileLayout layout, QSize windowSize);
};

}  // namespace quillane
