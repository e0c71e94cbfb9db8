#pragma once

// The spaces button of the sidebar's bottom bar and the menu it opens: the spaces with their
// switches (a switch leaves the menu open), "New team" and the general entries.

#include "ui/quillane/ui/sidebar/sidebar_menu/sidebar_menu_items.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace quillane {

class SidebarMenuPopoverViewModel;
class SidebarViewModel;

// The menu's rows over its view model, rebuilt whenever it notifies.
class SidebarMenuPopover final : public QWidget {
public:
    SidebarMenuPopover(SidebarMenuPopoverMode mode, std::shared_ptr<SidebarMenuPopoverViewModel> model, SidebarMenuActions actions,
                       QWidget* parent = nullptr);
    ~SidebarMenuPopover() override;

protected:
    // The arrows walk the rows and Enter or Space runs the one that holds the keyboard.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();

    SidebarMenuPopoverMode mode_;
    std::shared_ptr<SidebarMenuPopoverViewModel> model_;
    SidebarMenuActions actions_;
    std::uint64_t listener_ = 0;
};

// "com.quillane.toolbar.settings_page_button": a 40 × 40 button opening the menu, 200 wide,
// right-aligned at the button's bottom-left; a new view model for each opening. With the
// sidebar's view model, the merged and team modes draw the spaces as orbiting avatars; else (and
// in the regular mode) the settings icon.
QWidget* makeSidebarMenuPopoverButton(SidebarMenuPopoverMode mode, std::function<std::shared_ptr<SidebarMenuPopoverViewModel>()> makeViewModel,
                                      SidebarMenuActions actions, QWidget* parent = nullptr, std::shared_ptr<SidebarViewModel> sidebar = nullptr);

}  // namespace quillane

namespace quillane {

// The sidebar's bottom bar: the spaces button, 14 from the left, in a 56-high row.
QWidget* makeSidebarBottomBar(std::function<std::shared_ptr<SidebarMenuPopoverViewModel>()> makeViewModel, SidebarMenuActions actions,
                              QWidget* parent = nullptr, std::shared_ptr<SidebarViewModel> sidebar = nullptr);

}  // namespace quillane
