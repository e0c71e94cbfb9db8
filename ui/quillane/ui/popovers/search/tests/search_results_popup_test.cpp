#include "ui/quillane/ui/popovers/search/search_results_popup.h"

#include "kit/async/fake_clock.h"
#include "ui/quillane/ui/popovers/search/search_popup_controller.h"
#include "ui/quillane/ui/popovers/tests/popover_test_window.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillane {
namespace {

// A popup that goes leaves its rows to the overlay until the loop deletes them: nothing of its
// owner's (the item's icon, colour and leading view, the new item's title) is asked for by those
// rows any more, also when the theme changes before they are deleted. The owner is often the
// popup's own owner (a text field's plugin), gone with it.
TEST(SearchResultsPopupTest, TheRowsOfAGonePopupAskTheirOwnerNothingWhenTheThemeChanges) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    testing::PopoverTestWindow window(QSize(400, 400));
    SearchPopupController controller;
    zyn::PopoverItemValue item;
    item.id = QStringLiteral("tomorrow");
    item.title = QStringLiteral("Tomorrow");
    controller.setItems({item});
    controller.setSelectedItemIndex(0);
    int asked = 0;
    bool gone = false;
    int askedAfterItWent = 0;
    const auto ask = [&] {
        ++asked;
        if (gone) ++askedAfterItWent;
    };
    SearchResultsPopup::Props props;
    props.controller = &controller;
    props.anchor = window.opener;
    props.leading = [&](const QString&, bool) -> std::optional<zyn::QuillaneIconData> {
        ask();
        return zyn::QuillaneIcons::calendar;
    };
    props.leadingColor = [&](const QString&, bool) -> std::optional<QColor> {
        ask();
        return QColor(Qt::red);
    };
    props.newItemTitle = [&](const QString& term) {
        ask();
        return term;
    };
    props.onNewItem = [](const QString&) {};
    auto popup = std::make_unique<SearchResultsPopup>(std::move(props));
    testing::PopoverTestWindow::settle(clock);
    ASSERT_GT(asked, 0) << "the shown rows asked for their icons";
    popup.reset();
    gone = true;
    // The theme changes before the loop has deleted the rows: they are built again for it.
    zyn::QuillaneTheme::provide(&window.window, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
    zyn::QuillaneTheme::provide(&window.window, zyn::QuillaneThemeData());
    EXPECT_EQ(askedAfterItWent, 0);
    testing::PopoverTestWindow::settle(clock);
    EXPECT_EQ(askedAfterItWent, 0);
}

}  // namespace
}  // namespace quillane
