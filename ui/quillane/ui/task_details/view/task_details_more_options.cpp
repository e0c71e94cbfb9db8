/*
 * Wraps a popover button whose two builders supply the toolbar button and the popover's content.
 * Building the content calls the options callback and turns each option into a tile, so the rows
 * follow the state at that moment rather than at construction. The builders record what they made
 * in guarded pointers, through which the accessors reach the button and the rows. A tap on a tile
 * both closes the popover and runs the option's action, in the order the option asks for.
 */
#include "ui/quillane/ui/task_details/view/task_details_more_options.h"

#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace quillane {

namespace {

class MoreOptionsPopover final : public QWidget {
public:
    explicit MoreOptionsPopover(std::vector<TaskDetailsOption> options) {
        setObjectName(QStringLiteral("taskDetailsMoreOptions"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(4, 0, 4, 0);
        column->setSpacing(0);
        QPointer<QWidget> self(this);
        for (TaskDetailsOption& option : options) {
            zyn::PopoverTile::Props tile;
            tile.title = option.text;
            tile.icon = option.icon;
            tile.isDestructive = option.destructive;
            // The vector was taken by value, so moving the action out leaves the caller's options
            // alone.
            auto action = std::make_shared<std::function<void()>>(std::move(option.action));
            const bool closeFirst = option.closeFirst;
            tile.onTap = [self, action, closeFirst] {
                // The action is held here, not by the popover, which may go as it closes.
                std::shared_ptr<std::function<void()>> run = action;
                // With closeFirst false, as for "copyLink", the action runs and then the popover
                // closes; with true, as for "delete", it closes first. An option with no action
                // just closes it.
                if (!closeFirst && *run) (*run)();
                // An action that ran first may already have destroyed the popover, hence the
                // guard.
                if (self) zyn::closePopover(self);
                if (closeFirst && *run) (*run)();
            };
            auto* row = new zyn::PopoverTile(std::move(tile), this);
            // rows() finds the tiles by this prefix, so the two must change together.
            row->setObjectName(QStringLiteral("taskDetailsOption:") + option.id);
            column->addWidget(row);
        }
    }

protected:
    // The arrows walk the rows and Enter runs the one that holds the keyboard.
    void keyPressEvent(QKeyEvent* event) override {
        // Keys the helper doesn't take go to the base class, which ignores them so that they
        // travel on to the parent.
        if (!zyn::handleRowColumnKey(this, event)) QWidget::keyPressEvent(event);
    }
};

}  // namespace

TaskDetailsMoreOptionsButton::TaskDetailsMoreOptionsButton(std::function<std::vector<TaskDetailsOption>()> options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("taskDetailsMoreOptionsButton"));
    zyn::PopoverButton::Props props;
    props.width = kPopoverWidth;
    props.maxHeight = kPopoverMaxHeight;
    // Below the button; at the window's right edge it ends at the button's right.
    props.positioning = zyn::PopoverPositioningType::leftAligned;
    props.padding = QMarginsF(0, 4, 0, 4);
    QPointer<TaskDetailsMoreOptionsButton> self(this);
    props.buttonBuilder = [self](zyn::PopoverButton& popover) -> QWidget* {
        zyn::ToolbarButton::Props p;
        p.icon = zyn::QuillaneIcons::more;
        zyn::PopoverButton* opener = &popover;
        p.onPressed = [opener] { opener->open(); };
        auto* button = new zyn::ToolbarButton(std::move(p));
        if (self) self->button_ = button;
        return button;
    };
    props.popoverBuilder = [self]() -> QWidget* {
        // Without a callback the popover opens with no rows.
        auto* content = new MoreOptionsPopover(self && self->options_ ? self->options_() : std::vector<TaskDetailsOption>{});
        if (self) self->content_ = content;
        return content;
    };
    popover_ = new zyn::PopoverButton(std::move(props), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(popover_);
}

bool TaskDetailsMoreOptionsButton::isOpen() const { return popover_->isOpen(); }

void TaskDetailsMoreOptionsButton::open() { popover_->open(); }

std::vector<QWidget*> TaskDetailsMoreOptionsButton::rows() const {
    std::vector<QWidget*> out;
    // The content may outlive the closing, so its existence alone doesn't mean the popover is
    // open.
    if (!content_ || !isOpen()) return out;
    // Direct children come in the order they were added, which is the order of the options.
    for (QWidget* row : content_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (row->objectName().startsWith(QStringLiteral("taskDetailsOption:"))) out.push_back(row);
    return out;
}

QSize TaskDetailsMoreOptionsButton::sizeHint() const { return popover_->sizeHint(); }

}  // namespace quillane

#include "moc_task_details_more_options.cpp"
