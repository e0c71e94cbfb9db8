/*
 * Checks how QuickCreateDialog sorts window sizes into phone, tablet and upright tablet, once
 * through a widget inside a window and once from the layout and size directly.
 */
#include "ui/quillane/ui/quick_command/quick_create_dialog_layout.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace quillane {
namespace {

// Landscape means wider than high, so 599 by 598 is a tablet but not an upright one, while 600 by
// 600 is not landscape and passes by its width.
TEST(QuickCreateDialogLayout, ATabletIsLandscapeOrAtLeast600WideAndATabletPortraitIsUprightAndAsWide) {
    const struct {
        QSize window;
        bool tablet;
        bool tabletPortrait;
    } cases[] = {
        {{599, 900}, false, false},
        {{600, 900}, true, true},
        {{600, 600}, true, true},  // square: portrait
        {{599, 598}, true, false},  // landscape, however narrow
        {{1280, 800}, true, false},
    };
    for (const auto& c : cases) {
        QWidget window;
        window.resize(c.window);
        QWidget child(&window);
        const auto layout = zyn::mobileLayoutOf(&child);
        EXPECT_EQ(QuickCreateDialog::isTablet(&child), c.tablet) << c.window.width() << "x" << c.window.height();
        EXPECT_EQ(QuickCreateDialog::isTablet(layout, c.window), c.tablet);
        EXPECT_EQ(QuickCreateDialog::isTabletPortrait(layout, c.window), c.tabletPortrait) << c.window.width() << "x" << c.window.height();
    }
    EXPECT_FALSE(QuickCreateDialog::isTablet(nullptr)) << "no window: portrait and empty";
}

}  // namespace
}  // namespace quillane
