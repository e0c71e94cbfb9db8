#pragma once

// The task pages' ordering button: the filter icon, with the chosen option's name beside it
// unless it is "None"; a press opens the "Group By" popover, 180 wide below the button's left
// edge, with one row per option in the menu's order and the chosen one marked. A choice goes to
// the callback, the button shows it, and the popover closes.

#include "ui/quillane/business_logic/settings/local_settings.h"

#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace zyn {
class PopoverButton;
}  // namespace zyn

namespace quillane {

class OrderingOptionsButton final : public QWidget {
    Q_OBJECT
public:
    OrderingOptionsButton(OrderingOption option, std::function<void(OrderingOption)> onChosen, QWidget* parent = nullptr);

    OrderingOption option() const { return option_; }
    // The page's option changed (another window, the stored value coming back).
    void setOption(OrderingOption option);
    zyn::ZynButton* button() const { return button_; }
    bool isOpen() const;
    // Opens the popover, as a press does.
    void open();

    QSize sizeHint() const override;

private:
    void applyLook();
    void choose(OrderingOption option);

    OrderingOption option_;
    std::function<void(OrderingOption)> onChosen_;
    zyn::PopoverButton* popover_ = nullptr;
    QPointer<zyn::ZynButton> button_;
};

}  // namespace quillane
