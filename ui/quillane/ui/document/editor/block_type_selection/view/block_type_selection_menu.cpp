/*
 * Shows the controller's block types as a column of tiles and plays one animation forwards to open
 * and backwards to close. A controller change rebuilds the tiles and starts the animation; its
 * listeners then draw the steps and, at either end, set the focus or hide the widget. Key presses
 * on a focused tile come back to the menu through an event filter, and a pick goes out through a
 * callback.
 */
#include "ui/quillane/ui/document/editor/block_type_selection/view/block_type_selection_menu.h"

#include "kit/widgets/animation_driver.h"
#include "kit/widgets/curves.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_menu_position_delegate.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_selection_menu_controller.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace quillane {

namespace {

// The part of the opening that an animation runs in, eased.
double interval(double t, double begin, double end) {
    // Clamping holds the result at 0 before `begin` and at 1 after `end`: for the part from 0.333
    // to 1, t = 0.2 gives 0 and t = 0.6665 gives 0.5.
    const double local = std::clamp((t - begin) / (end - begin), 0.0, 1.0);
    return kit::curves::easeInOutCubic().transform(local);
}

}  // namespace

BlockTypeSelectionMenu::BlockTypeSelectionMenu(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("BlockTypeSelectionMenu"));
    // The driver and the container must exist before the first rebuild(), which ends in
    // applyAnimation() and uses both.
    animation_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{kAnimationMs});
    animation_->addListener([this] { applyAnimation(); });
    animation_->addStatusListener([this](kit::AnimationStatus status) {
        if (status == kit::AnimationStatus::completed && focusAfterOpening_) {
            focusAfterOpening_ = false;
            focusSelected();
        }
        // The widget stays shown while the closing plays and is hidden only at its end.
        if (status == kit::AnimationStatus::dismissed) {
            visible_ = false;
            hide();
        }
    });
    container_ = new zyn::PopoverContainer({.padding = QMarginsF(0, 4, 0, 4)}, this);
    container_->setObjectName(QStringLiteral("BlockTypeSelectionMenu.content"));
    container_->setGraphicsEffect(new QGraphicsOpacityEffect(container_));
    rebuild();
    // Icons are chosen for a light or dark theme while the tiles are built, so a theme change
    // needs new tiles.
    zyn::QuillaneTheme::depend(this, [this] { rebuild(); });
    if (props_.controller)
        controllerSubscription_ = props_.controller->addListener([this] { onControllerChanged(); });
    // An explicit hide keeps Qt from showing this child along with its parent.
    hide();
}

// Defined here because the header only declares AnimationDriver, and the unique_ptr needs the full
// type to delete it.
BlockTypeSelectionMenu::~BlockTypeSelectionMenu() = default;

void BlockTypeSelectionMenu::rebuild() {
    const auto items = props_.controller ? props_.controller->items() : QList<BlockTypeSelectionMenuItem>{};
    const auto selected = props_.controller ? props_.controller->selectedType() : std::nullopt;
    const bool dark = zyn::QuillaneTheme::of(this).isDark();
    // The focused tile is about to be deleted, so the focus is remembered by type and given to the
    // new tile of that type, if there is one.
    const std::optional<BlockType> hadFocus = focusedType();
    delete column_;
    tiles_.clear();
    column_ = new QWidget;
    auto* layout = new QVBoxLayout(column_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto& item : items) {
        zyn::PopoverTile::Props tile;
        tile.title = item.label;
        tile.icon = item.icon(dark, 16).icon;
        tile.enabled = item.enabled;
        tile.interactive = item.enabled;
        tile.isSelected = selected == item.type;
        // The callback outlives the loop, so it captures a copy of the type and not the item.
        const BlockType type = item.type;
        tile.onTap = [this, type] {
            if (props_.onItemSelected) props_.onItemSelected(type);
        };
        auto* widget = new zyn::PopoverTile(std::move(tile), column_);
        widget->installEventFilter(this);
        layout->addWidget(widget);
        tiles_.emplace_back(type, widget);
        if (item.dividerBelow) layout->addWidget(new zyn::PopoverDivider({}, column_));
    }
    container_->setChild(column_);
    if (hadFocus)
        if (auto* tile = itemTile(*hadFocus)) tile->setFocus(Qt::OtherFocusReason);
    place();
}

void BlockTypeSelectionMenu::onControllerChanged() {
    auto* controller = props_.controller;
    if (!controller || controller->isDisposed()) return;
    if (controller->isVisible()) {
        rebuild();
        visible_ = true;
        show();
        raise();
        focusAfterOpening_ = true;
        if (animation_->status() == kit::AnimationStatus::completed) {
            // Already open: a second show moves the focus to the new selected type.
            focusAfterOpening_ = false;
            focusSelected();
        } else {
            animation_->forward();
        }
    } else if (visible_) {
        // Hiding in the middle of the opening also drops the focus still waiting for its end;
        // visible_ stays true until the driver reports dismissed.
        focusAfterOpening_ = false;
        animation_->reverse();
    }
}

void BlockTypeSelectionMenu::setAnchorRect(std::optional<QRectF> anchorRect) {
    anchorRect_ = anchorRect;
    place();
}

void BlockTypeSelectionMenu::place() {
    // Rounding up keeps a fractional height from being cut: 200.4 becomes 201, and the 2 extra
    // pixels make 203.
    const int height = int(std::ceil(container_->boxHeightForWidth(kWidth))) + 2;
    const QSize size(kWidth + 2, height);
    QPointF topLeft(0, 0);
    if (anchorRect_ && parentWidget())
        topLeft = blockTypeMenuPosition(QSizeF(size), *anchorRect_, QRectF(parentWidget()->rect()));
    setGeometry(QRect(topLeft.toPoint(), size));
    // The container's geometry follows this widget's size, so it is set again for the current
    // step.
    applyAnimation();
}

void BlockTypeSelectionMenu::applyAnimation() {
    const double t = animation_->value();
    // Up to t = 0.333 the container is fully transparent and 10 pixels low; at t = 0.6665 it is 5
    // pixels low at half opacity.
    const double slide = interval(t, 0.333, 1.0);
    const double fade = interval(t, 0.333, 1.0);
    container_->setGeometry(QRect(0, int(std::round((1 - slide) * 10)), width(), height()));
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(container_->graphicsEffect())) effect->setOpacity(fade);
}

double BlockTypeSelectionMenu::animationValue() const { return animation_->value(); }

zyn::PopoverTile* BlockTypeSelectionMenu::itemTile(BlockType type) const {
    for (const auto& [t, tile] : tiles_)
        if (t == type) return tile;
    return nullptr;
}

std::optional<BlockType> BlockTypeSelectionMenu::focusedType() const {
    for (const auto& [type, tile] : tiles_)
        if (tile && tile->hasFocus()) return type;
    return std::nullopt;
}

// Leaves the focus where it is when nothing is selected or the selected type's tile is missing or
// disabled.
void BlockTypeSelectionMenu::focusSelected() {
    if (!props_.controller) return;
    const auto selected = props_.controller->selectedType();
    if (!selected) return;
    if (auto* tile = itemTile(*selected); tile && tile->props().enabled) tile->setFocus(Qt::OtherFocusReason);
}

void BlockTypeSelectionMenu::moveFocus(int step) {
    const auto current = focusedType();
    int index = -1;
    for (int i = 0; i < int(tiles_.size()); ++i)
        if (current == tiles_[i].first) index = i;
    // Without a focused tile index is -1, so Down starts at the first tile and Up does nothing.
    // Disabled tiles are stepped over, and neither end wraps round.
    for (int i = index + step; i >= 0 && i < int(tiles_.size()); i += step) {
        auto* tile = tiles_[i].second.data();
        if (tile && tile->props().enabled) {
            tile->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void BlockTypeSelectionMenu::activateFocused() {
    const auto type = focusedType();
    if (type && props_.onItemSelected) props_.onItemSelected(*type);
}

void BlockTypeSelectionMenu::hideByKey() {
    if (props_.controller) props_.controller->hideMenu();
    if (props_.onHide) props_.onHide();
}

bool BlockTypeSelectionMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Keys go to the focused tile, so the menu looks at them first; returning true keeps a
        // handled key from the tile, while an ignored one goes on to it.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        if (event->isAccepted()) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BlockTypeSelectionMenu::keyPressEvent(QKeyEvent* event) {
    // The menu's keys fire on repeat too.
    switch (event->key()) {
    case Qt::Key_Up: moveFocus(-1); break;
    case Qt::Key_Down: moveFocus(1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: activateFocused(); break;
    case Qt::Key_Escape: hideByKey(); break;
    default: event->ignore(); return;
    }
    event->accept();
}

}  // namespace quillane

#include "moc_block_type_selection_menu.cpp"
