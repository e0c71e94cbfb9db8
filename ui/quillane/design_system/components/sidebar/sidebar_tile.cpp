/*
 * Builds and paints the sidebar's rows, the headers of its groups and the group that folds its
 * items. Each row keeps its props; the press handler and the painting read them when they run, so
 * setProps mostly swaps values and repaints. Child widgets enter the layout once, in the
 * constructor, and setProps carries them over. For a tile, the props and the interaction state
 * give a look, the look gives a background and paintEvent fills it. Theme changes come in through
 * the callbacks registered with QuillaneTheme::depend, which restyle and repaint.
 */
#include "ui/quillane/design_system/components/sidebar/sidebar_tile.h"

#include "kit/async/clock.h"
#include "kit/widgets/color_math.h"
#include "kit/widgets/scroll_view.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/design_system/components/sections/expanded_section.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillane {

namespace {

constexpr int tileHeight = SidebarTile::rowHeight;
constexpr int outerPadding = 16;       // desktop
constexpr std::int64_t highlightHoldMs = 2000;
constexpr std::int64_t highlightFadeMs = 1000;

// The theme is looked up from the row (context), while font and colour land on the title itself.
// WindowText is the palette role a QLabel draws its text with. A row without a title is allowed.
void styleTitle(QWidget* title, const QWidget* context) {
    if (!title) return;
    const auto theme = zyn::QuillaneTheme::of(context);
    title->setFont(theme.textTheme().controlsSingle.toFont());
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, theme.colorScheme().textPrimary);
    title->setPalette(palette);
}

}  // namespace

SidebarTileLook sidebarTileLook(bool isSelected, bool isHovered, bool isHighlighted) {
    if (isSelected) return SidebarTileLook::selected;
    if (isHovered) return SidebarTileLook::hovered;
    if (isHighlighted) return SidebarTileLook::highlighted;
    return SidebarTileLook::idle;
}

SidebarTile::SidebarTile(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), interaction_(new kit::ButtonInteraction(this)),
      highlight_(std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{.durationMs = highlightFadeMs})) {
    interaction_->setActivationKeys(false);
    // A click or tap is the row's only input: Tab does not stop on it.
    interaction_->setOnPressed([this] {
        // props_ is read at the moment of the press, so a handler replaced through setProps takes
        // effect without connecting anything again.
        if (props_.onTap) kit::WindowContext::of(this).call(props_.onTap);
    });
    setFocusPolicy(Qt::NoFocus);
    interaction_->setOnStateChanged([this](const kit::InteractionState&) { update(); });
    // Frames of the fade only ask for a repaint; paintEvent then reads the driver's value through
    // highlightFade().
    highlight_->addListener([this] { update(); });
    row_ = new QHBoxLayout(this);
    row_->setSpacing(0);
    // A drag preview drops both the outer 16 pixels and its own padding, so its content starts at
    // x 0. A normal tile with a left padding of 8 starts its content at 16 + 8 = 24.
    const int outer = props_.isDragPreview ? 0 : outerPadding;
    const QMargins inner = props_.isDragPreview ? QMargins() : props_.padding;
    row_->setContentsMargins(outer + inner.left(), inner.top(), outer + inner.right(), inner.bottom());
    if (props_.leading) row_->addWidget(props_.leading, 0, Qt::AlignVCenter);
    if (props_.title) row_->addWidget(props_.title, 1, Qt::AlignVCenter);
    if (props_.trailing) row_->addWidget(props_.trailing, 0, Qt::AlignVCenter);
    else row_->addSpacing(4);
    // A drag preview keeps the height its layout gives it; sizeHint makes the same distinction, so
    // change the two together.
    if (!props_.isDragPreview) setFixedHeight(tileHeight);
    applyTitleStyle();
    applyTrailingDefaults();
    zyn::QuillaneTheme::depend(this, [this] {
        applyTitleStyle();
        applyTrailingDefaults();
        update();
    });
    // The wait is set up here alone: highlighting a tile later through setProps shows the tint but
    // starts no countdown.
    if (props_.isHighlighted) {
        // A tile shown highlighted points the item out for 2 s, then fades the tint.
        QPointer<SidebarTile> self(this);
        // self becomes null once the tile is destroyed, so a callback that still arrives then does
        // nothing.
        highlightWait_ = kit::WindowContext::of(this).timers().startTimer(std::chrono::milliseconds(highlightHoldMs), [self] {
            if (self) self->highlight_->forward();
        });
    }
}

SidebarTile::~SidebarTile() {
    // highlightWait_ stays null for a tile that was not created highlighted.
    if (highlightWait_) highlightWait_->cancel();
}

// Margins and fixed height were set from padding and isDragPreview in the constructor and are not
// recomputed here, so pass those two unchanged.
void SidebarTile::setProps(Props props) {
    // Worked out before props_ is overwritten, because it compares old with new. The row is
    // revealed when both flags become true together: repeating the same props does not scroll
    // again, so a user who scrolled away is not pulled back at each update.
    const bool turnedSelected = props.isSelected && props.scrollIntoViewWhenSelected &&
                                !(props_.isSelected && props_.scrollIntoViewWhenSelected);
    // The layout holds the widgets from construction, so these pointers must keep naming them;
    // whatever the caller passes in the three fields is ignored, and null is fine.
    props.leading = props_.leading;
    props.title = props_.title;
    props.trailing = props_.trailing;
    props_ = std::move(props);
    // The trailing icon's colour depends on isSelected, which may just have changed; the title's
    // style does not, so it is left alone.
    applyTrailingDefaults();
    if (turnedSelected) kit::revealInAncestors(this, QRectF(rect()), 200);
    update();
}

SidebarTileLook SidebarTile::look() const {
    const auto& state = interaction_->state();
    return sidebarTileLook(props_.isSelected, state.hovered || state.pressed, props_.isHighlighted);
}

double SidebarTile::highlightFade() const { return 1 - kit::curves::easeOut().transform(highlight_->value()); }

QColor SidebarTile::shownBackground() const {
    const zyn::ColorScheme colours = zyn::QuillaneTheme::of(this).colorScheme();
    switch (look()) {
    case SidebarTileLook::idle:
        return Qt::transparent;
    case SidebarTileLook::hovered:
        return colours.fillSubtle;
    case SidebarTileLook::selected:
        return colours.fill;
    case SidebarTileLook::highlighted:
        // Alpha is 0.1 until the fade runs and 0 at its end. The look itself stays highlighted
        // afterwards, since nothing here clears the flag.
        return kit::withOpacity(colours.purple, 0.1 * highlightFade());
    }
    return Qt::transparent;
}

QSize SidebarTile::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    if (!props_.isDragPreview) hint.setHeight(tileHeight);
    return hint;
}

void SidebarTile::applyTitleStyle() { styleTitle(props_.title, this); }

void SidebarTile::applyTrailingDefaults() {
    if (!props_.trailing) return;
    const zyn::ColorScheme colours = zyn::QuillaneTheme::of(this).colorScheme();
    // The trailing control is dimmed to half opacity until its row is selected.
    const QColor colour = props_.isSelected ? colours.textSecondary : kit::withOpacity(colours.textSecondary, 0.5);
    zyn::provideIconDefaults(props_.trailing, {.size = 20, .color = colour});
    props_.trailing->update();
}

void SidebarTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The background goes first, as the accent line lies on top of it: in a tile 200 wide the line
    // covers x 198 and 199.
    painter.fillRect(rect(), shownBackground());
    if (look() == SidebarTileLook::selected) painter.fillRect(QRect(width() - 2, 0, 2, height()), zyn::accentRed());
}

SidebarGroupHeader::SidebarGroupHeader(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), interaction_(new kit::ButtonInteraction(this)) {
    interaction_->setActivationKeys(false);
    // A click or tap is the row's only input: Tab does not stop on it.
    interaction_->setOnPressed([this] {
        if (props_.onTap) kit::WindowContext::of(this).call(props_.onTap);
    });
    setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    const int outer = props_.isDragPreview ? 0 : outerPadding;
    // The title therefore starts at 16 + 32 = 48, or at 32 in a drag preview. paintEvent places
    // the icon with the same outer value, so the two must agree.
    row->setContentsMargins(outer + 32, 0, outer, 0);  // the icon's square box is painted
    row->setSpacing(0);
    if (props_.title) row->addWidget(props_.title, 1, Qt::AlignVCenter);
    if (props_.trailing) row->addWidget(props_.trailing, 0, Qt::AlignVCenter);
    // Unlike a tile, a header keeps the fixed height as a drag preview too.
    setFixedHeight(tileHeight);
    styleTitle(props_.title, this);
    zyn::QuillaneTheme::depend(this, [this] {
        styleTitle(props_.title, this);
        update();
    });
}

// Title and trailing widget stay those of the constructor. Keep isDragPreview as it was:
// paintEvent reads the current value for the icon, but the title's margin is not set again.
void SidebarGroupHeader::setProps(Props props) {
    props.title = props_.title;
    props.trailing = props_.trailing;
    props_ = std::move(props);
    update();
}

QColor SidebarGroupHeader::iconColor() const {
    // Desktop: the accent marks a highlighted group only.
    return props_.isHighlighted ? zyn::accentRed() : zyn::QuillaneTheme::of(this).colorScheme().textSecondary;
}

QSize SidebarGroupHeader::sizeHint() const { return {QWidget::sizeHint().width(), tileHeight}; }

void SidebarGroupHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int outer = props_.isDragPreview ? 0 : outerPadding;
    zyn::paintQuillaneIcon(painter, QRectF(outer, (height() - 32) / 2.0, 32, 32),
                           {.icon = zyn::QuillaneIcons::section, .size = 16, .color = iconColor()}, zyn::iconDefaultsAt(this));
}

// Adding the header and the children to the layouts reparents them, so they belong to this widget
// tree from here on. Items appear in the order of the list.
components::SidebarGroup::SidebarGroup(QWidget* header, bool isExpanded, QList<QWidget*> children, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    auto* items = new QWidget;
    auto* itemsColumn = new QVBoxLayout(items);
    itemsColumn->setContentsMargins(0, 0, 0, 0);
    itemsColumn->setSpacing(0);
    for (QWidget* child : children) itemsColumn->addWidget(child);
    section_ = new ExpandedSection({.expand = isExpanded,
                                    .axis = Qt::Vertical,
                                    .durationMs = 60,
                                    .curve = kit::Curve::cubic(0.24, 0.22, 0.13, 1.0),
                                    .fade = false,
                                    .collapseToNothing = true,
                                    .alignment = Qt::AlignBottom | Qt::AlignLeft},
                                   items);
    column->addWidget(section_);
}

void components::SidebarGroup::setExpanded(bool isExpanded) {
    // A copy of the section's present props with one field changed, so duration, curve and
    // alignment survive. The group does not listen to its header; whoever handles the tap has to
    // call this.
    auto props = section_->props();
    props.expand = isExpanded;
    section_->setProps(props);
}

}  // namespace quillane

#include "moc_sidebar_tile.cpp"
