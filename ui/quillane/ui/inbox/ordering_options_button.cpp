/*
 * Builds the button that opens the "Group By" popover and carries a chosen option back to the
 * button's owner. A press opens the zyn::PopoverButton, whose builder makes a GroupByPopover from
 * the option held at that moment; the selected row comes back as an option name, is turned into an
 * option and reaches choose(), which tells the owner first and then updates the button. The
 * current option lives in option_, and applyLook() derives the button's label, colour and tooltip
 * from it at construction, after a changed option and after a theme change.
 */
#include "ui/quillane/ui/inbox/ordering_options_button.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/inbox/task_page_sections.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"

#include <QLabel>
#include <QVBoxLayout>

#include <limits>

namespace quillane {

namespace {

// "Group By" over the options' rows.
class GroupByPopover final : public QWidget {
public:
    GroupByPopover(OrderingOption chosen, std::function<void(OrderingOption)> onChosen) {
        setObjectName(QStringLiteral("orderingOptionsPopover"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 8, 0, 0);
        column->setSpacing(4);
        auto* title = new QLabel(AppLocalizations::current().lookup(QStringLiteral("popoverTitleGroupBy")), this);
        const auto theme = zyn::QuillaneTheme::of(this);
        title->setFont(theme.textTheme().controlsSingle.toFont());
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, theme.colorScheme().textSecondary);
        title->setPalette(palette);
        title->setContentsMargins(12, 0, 12, 0);
        column->addWidget(title);
        zyn::SelectionPopoverConfig config;
        config.showSearchField = false;
        config.selectionType = zyn::PopoverSelectionType::none;
        // All nine rows show, as far as the window allows.
        config.useWindowHeight = true;
        for (OrderingOption option : orderingMenuOptions()) {
            zyn::PopoverItemValue item;
            item.id = orderingOptionName(option);
            item.title = orderingOptionLabel(option);
            item.isSelected = option == chosen;
            config.items.emplace_back(std::move(item));
        }
        QPointer<QWidget> self(this);
        // The row's id is the option's name, so it is converted back here. The choice goes out
        // before the popover closes, and self is tested afterwards because onChosen runs the
        // owner's code, which may have destroyed this popover by then.
        config.onSelect = [self, onChosen = std::move(onChosen)](const QString& id) {
            onChosen(orderingOptionByName(id));
            if (self) zyn::closePopover(self);
        };
        selection_ = new zyn::SelectionPopover(std::move(config), this);
        column->addWidget(selection_, 1);
    }
    QSize sizeHint() const override {
        const QSize rows = selection_->sizeHint();
        // The 32 covers what the layout puts above the rows: the 8 top margin, the title and the 4
        // spacing, which leaves 20 for the title. A change to those margins belongs here and in
        // heightForWidth().
        return {rows.width(), rows.height() + 32};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return selection_->heightForWidth(width) + 32; }

private:
    zyn::SelectionPopover* selection_ = nullptr;
};

}  // namespace

OrderingOptionsButton::OrderingOptionsButton(OrderingOption option, std::function<void(OrderingOption)> onChosen, QWidget* parent)
    : QWidget(parent), option_(option), onChosen_(std::move(onChosen)) {
    setObjectName(QStringLiteral("orderingOptionsButton"));
    zyn::PopoverButton::Props props;
    props.width = 180;
    props.maxHeight = 420;
    props.positioning = zyn::PopoverPositioningType::leftAligned;
    QPointer<OrderingOptionsButton> self(this);
    props.buttonBuilder = [self](zyn::PopoverButton& popover) -> QWidget* {
        zyn::ZynButton::Props p;
        zyn::PopoverButton* opener = &popover;
        p.onPressed = [opener] { opener->open(); };
        auto* button = new zyn::ZynButton(std::move(p));
        // button_ gets its value here and not in the constructor's body, which is why applyLook()
        // accepts a null button_.
        if (self) self->button_ = button;
        return button;
    };
    // Reads option_ at each call, so the marked row follows the setOption() calls made since the
    // last opening.
    props.popoverBuilder = [self]() -> QWidget* {
        if (!self) return new QWidget;
        QPointer<OrderingOptionsButton> owner = self;
        return new GroupByPopover(self->option_, [owner](OrderingOption chosen) {
            if (owner) owner->choose(chosen);
        });
    };
    popover_ = new zyn::PopoverButton(std::move(props), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(popover_);
    applyLook();
    zyn::QuillaneTheme::depend(this, [this] { applyLook(); });
}

// Does not call onChosen_, so an option handed in by the owner is not reported back as a choice.
void OrderingOptionsButton::setOption(OrderingOption option) {
    if (option == option_) return;
    option_ = option;
    applyLook();
}

bool OrderingOptionsButton::isOpen() const { return popover_->isOpen(); }

void OrderingOptionsButton::open() { popover_->open(); }

void OrderingOptionsButton::choose(OrderingOption option) {
    // The owner is told even when the option is the current one. If its callback already calls
    // setOption() with this value, the call below finds nothing to change.
    if (onChosen_) onChosen_(option);
    setOption(option);
}

void OrderingOptionsButton::applyLook() {
    if (!button_) return;
    const auto theme = zyn::QuillaneTheme::of(this);
    // Starting from the present props keeps onPressed, which the builder set; without it a new
    // look would leave a button that opens nothing.
    zyn::ZynButton::Props p = button_->props();
    p.icon = zyn::QuillaneIcons::filter;
    p.label = option_ == OrderingOption::none ? QString() : orderingOptionLabel(option_);
    p.tooltip = AppLocalizations::current().lookup(QStringLiteral("popoverTitleGroupBy"));
    p.fixedSize = QSizeF(std::numeric_limits<double>::infinity(), 32);
    // An ordering in force shows in the text colour, none in the quieter one.
    p.style = zyn::IconZynButtonStyle::make(zyn::ZynButtonVariant::contained,
                                            option_ == OrderingOption::none ? theme.colorScheme().textSecondary : theme.colorScheme().textPrimary);
    button_->setProps(std::move(p));
    button_->updateGeometry();
    updateGeometry();
    // The toolbar places its actions again by their size hints.
}

QSize OrderingOptionsButton::sizeHint() const { return popover_->sizeHint(); }

}  // namespace quillane

#include "moc_ordering_options_button.cpp"
