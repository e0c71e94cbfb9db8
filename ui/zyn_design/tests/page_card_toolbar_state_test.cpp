/*
 * Checks that toolbar state reaches child widgets and that dependants are told only about real
 * changes.
 */
#include "ui/zyn_design/src/widgets/page_card/page_card_toolbar_state.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace zyn {
namespace {

TEST(PageCardToolbarStateTest, LookupAndRebuildsOnRealChanges) {
    QWidget outside;
    // With no state provided above a widget, the lookup answers null.
    EXPECT_EQ(PageCardToolbarState::maybeOf(&outside), nullptr);
    QWidget toolbar;
    auto* button = new QWidget(&toolbar);
    PageCardToolbarState::provide(&toolbar, {.collapsed = false, .expanded = true});
    int rebuilds = 0;
    PageCardToolbarState::depend(button, [&] { ++rebuilds; });
    ASSERT_NE(PageCardToolbarState::maybeOf(button), nullptr);
    EXPECT_TRUE(PageCardToolbarState::maybeOf(button)->expanded);
    // Providing an equal value must not run the callback; changing one field runs it once, and a
    // new lookup then sees the new value.
    PageCardToolbarState::provide(&toolbar, {.collapsed = false, .expanded = true});
    EXPECT_EQ(rebuilds, 0);
    PageCardToolbarState::provide(&toolbar, {.collapsed = true, .expanded = true});
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(PageCardToolbarState::maybeOf(button)->collapsed);
}

}  // namespace
}  // namespace zyn
