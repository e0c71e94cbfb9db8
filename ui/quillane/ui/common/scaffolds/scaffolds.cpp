/*
 * Lays out and paints three frames by hand, without Qt layouts. The tab bar scaffold and the
 * window scaffold place one child from their own size and tolerate its absence. The introductory
 * card computes its height from its cover and texts, and place() puts every part at matching
 * positions. It starts with the placeholder; setAvailableHeight() has to be called before a cover
 * can appear. Since no layout passes on size changes, the window scaffold and the card react to
 * LayoutRequest events themselves.
 */
#include "ui/quillane/ui/common/scaffolds/scaffolds.h"

#include "kit/widgets/paint.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

// The vertical steps of the introductory card, used by both cardHeight() and place(); a gap added
// to one must be added to the other, or the button leaves the painted card.
constexpr int kScaffoldTitleGap = 48, kDescriptionGap = 16, kButtonGap = 40, kButtonInset = 48, kButtonHeight = 40, kBottomGap = 48;

}  // namespace

ZynTabBarConstraints ZynTabBarScaffold::constraintsFor(double spacing) {
    ZynTabBarConstraints c;
    // A spacing of 52 gives 774, which leaves 670 between the side paddings. The tab and search
    // paddings keep their zero default.
    c.maxWidth = 2 * spacing + 670;
    c.padding = QMarginsF(spacing, 0, spacing, 0);
    return c;
}

ZynTabBarScaffold::ZynTabBarScaffold(Builder builder, QWidget* parent) : QWidget(parent) {
    // Read once, before the builder runs, because the builder receives the result; a later theme
    // change does not alter these constraints.
    constraints_ = constraintsFor(zyn::QuillaneTheme::of(parent ? parent : this).spacingScheme().gutter);
    bar_ = builder ? builder(constraints_) : nullptr;
    if (bar_) bar_->setParent(this);
}

QSize ZynTabBarScaffold::sizeHint() const {
    const QSize bar = bar_ ? bar_->sizeHint() : QSize();
    return {static_cast<int>(constraints_.maxWidth), bar.height()};
}

void ZynTabBarScaffold::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!bar_) return;
    // In a width of 1000 the bar is 774 wide and starts at 113; a narrower scaffold gives it the
    // full width.
    const int w = std::min(width(), static_cast<int>(constraints_.maxWidth));
    // A plain widget without a layout hints a height of -1, which becomes 0 here.
    const int h = std::min(height(), std::max(0, bar_->sizeHint().height()));
    bar_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

ExternalWindowScaffold::ExternalWindowScaffold(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    // Lets the margin around the box show what is behind the window, with the shadow blended over
    // it.
    setAttribute(Qt::WA_TranslucentBackground);
    zyn::QuillaneTheme::depend(this, [this] { update(); });
    if (child_) child_->setParent(this);
}

QSize ExternalWindowScaffold::sizeHint() const {
    const QSize inner = child_ ? child_->sizeHint() : QSize(0, 0);
    // A child hinting 300 × 200 makes the frame 316 × 216, so boxRect() gives it back exactly its
    // hint.
    return inner + QSize(2 * kMargin, 2 * kMargin);
}

bool ExternalWindowScaffold::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::event(event);
}

void ExternalWindowScaffold::paintEvent(QPaintEvent*) {
    const auto theme = zyn::QuillaneTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(boxRect());
    // Painted before the box, which then covers the part of the shadow beneath it.
    kit::paintBoxShadow(p, box, kRadius, kit::BoxShadow{QColor(0, 0, 0, 40), QPointF(0, 1), 6, 0});
    QColor background = theme.colorScheme().background;
    // The surface is translucent, so a background with alpha would let the desktop through; the
    // box is forced opaque.
    background.setAlpha(255);
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(box, kRadius, kRadius);
}

void ExternalWindowScaffold::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!child_) return;
    child_->setGeometry(boxRect());
    // The child is clipped to the rounded box.
    QPainterPath path;
    // A mask is in the child's own coordinates, so the path starts from its rect and not from the
    // box's place in the frame.
    path.addRoundedRect(QRectF(child_->rect()), kRadius, kRadius);
    child_->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

// The band of the card's colour at the cover's lower edge.
class AvatarBand final : public QWidget {
public:
    // The band is raised over the cover and reaches below its edge, so it lets mouse events
    // through to what lies under it.
    explicit AvatarBand(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(zyn::QuillaneTheme::of(this).colorScheme().background);
        p.drawRoundedRect(QRectF(rect()), IntroductoryModal::kRadius, IntroductoryModal::kRadius);
    }
};

IntroductoryModal::IntroductoryModal(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    placeholder_ = new QWidget(this);
    new AvatarBand(this);
    if (props_.avatar) props_.avatar->setParent(this);
    auto* title = new QLabel(props_.title, this);
    title->setObjectName(QStringLiteral("introductoryModalTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto* description = new QLabel(props_.description, this);
    description->setObjectName(QStringLiteral("introductoryModalDescription"));
    description->setAlignment(Qt::AlignCenter);
    // The fonts must be set before place() measures the labels, and the button must exist by then
    // because place() uses it unchecked.
    dress();
    zyn::ZynButton::Props button;
    button.label = props_.buttonLabel;
    button.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::highContrast);
    button.borderRadius = 999;
    button.animationScale = 0.95;
    button.onPressed = props_.onPressed;
    button_ = new zyn::ZynButton(std::move(button), this);
    place();
}

// The texts in the theme of the window the card is in (known once it is placed there).
void IntroductoryModal::dress() {
    const auto theme = zyn::QuillaneTheme::of(this);
    const auto style = [](QLabel* label, const kit::TextStyle& text, const QColor& color) {
        if (!label) return;
        label->setFont(text.toFont());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    };
    // The labels are found by the object names given in the constructor, here as in cardHeight()
    // and place(). Renaming one in a single spot would silently drop it from the styling or the
    // layout.
    style(findChild<QLabel*>(QStringLiteral("introductoryModalTitle")), theme.textTheme().h1Brand, theme.colorScheme().textPrimary);
    style(findChild<QLabel*>(QStringLiteral("introductoryModalDescription")), theme.textTheme().textMulti, theme.colorScheme().textSecondary);
}

void IntroductoryModal::setAvailableHeight(int height) {
    available_ = height;
    const bool room = height >= kRoomForCover;
    // The builder is asked at most once, at the first height with room. Heights of 500, 600, 500
    // ask at 600, then hide the cover and show the placeholder again, keeping the cover for later.
    if (room && !builderAsked_ && props_.coverImageBuilder) {
        builderAsked_ = true;
        QWidget* cover = props_.coverImageBuilder(placeholder_);
        // A null result and the placeholder itself both count as "no cover", so cover_ stays
        // empty.
        if (cover && cover != placeholder_) {
            cover->setParent(this);
            // Goes below its siblings, or the newly added cover would hide the avatar and the
            // band.
            cover->lower();
            cover_ = cover;
        }
    }
    // Visibility is settled before place(), which picks the area to lay out by it.
    if (cover_) cover_->setVisible(room);
    placeholder_->setVisible(!room || !cover_);
    place();
}

int IntroductoryModal::coverHeight() const {
    // isVisibleTo() ignores whether the card itself is shown yet, so the height is right before
    // the first show.
    if (!cover_ || !cover_->isVisibleTo(this)) return kPlaceholderHeight;
    // A picture at the card's width keeps its proportions, at most 320 high.
    const QSize hint = cover_->sizeHint().expandedTo(cover_->minimumSize());
    // A 900 × 400 picture becomes 200 high at the card's 450; a 900 × 900 one would be 450 and is
    // held to 320. Without a positive width there is no proportion to keep, and the height is
    // taken as it is.
    const int height = hint.width() > 0 ? int(std::lround(double(kWidth) * hint.height() / hint.width())) : hint.height();
    return std::clamp(height, 0, kCoverLimit);
}

int IntroductoryModal::cardHeight() const {
    const int coverHeight = this->coverHeight();
    const auto* title = findChild<QLabel*>(QStringLiteral("introductoryModalTitle"));
    const auto* description = findChild<QLabel*>(QStringLiteral("introductoryModalDescription"));
    // With the placeholder, a title 30 high and a description 40 high: 86 + 48 + 30 + 16 + 40 + 40
    // + 40 + 48 = 348.
    return coverHeight + kScaffoldTitleGap + (title ? title->sizeHint().height() : 0) + kDescriptionGap +
           (description ? description->sizeHint().height() : 0) + kButtonGap + kButtonHeight + kBottomGap;
}

QRect IntroductoryModal::cardRect() const { return {kPadding, kPadding, kWidth, cardHeight()}; }

QSize IntroductoryModal::sizeHint() const { return {kWidth + 2 * kPadding, cardHeight() + 2 * kPadding}; }

void IntroductoryModal::place() {
    const QRect card = cardRect();
    QWidget* cover = cover_ && cover_->isVisibleTo(this) ? cover_.data() : placeholder_.data();
    const int coverHeight = this->coverHeight();
    cover->setGeometry(card.x(), card.y(), card.width(), coverHeight);
    // The card's rounded corners clip the cover.
    QPainterPath corners;
    // The rounded shape reaches 20 below the cover and is then cut at its height, so the top
    // corners are rounded and the bottom ones stay square.
    corners.addRoundedRect(QRectF(0, 0, card.width(), coverHeight + kRadius), kRadius, kRadius);
    cover->setMask(QRegion(corners.toFillPolygon().toPolygon()) & QRegion(0, 0, card.width(), coverHeight));
    const int edge = card.y() + coverHeight;
    // With the placeholder and an avatar of 48, the edge is at 32 + 86 = 118. The band spans 94 to
    // 142 and the avatar 70 to 118, so the band lies behind the avatar's lower half.
    const int half = props_.avatarSize / 2;
    for (QObject* child : children())
        if (auto* band = dynamic_cast<AvatarBand*>(child)) {
            band->setGeometry(card.x(), edge - half, card.width(), 2 * half);
            band->raise();
        }
    if (props_.avatar) {
        props_.avatar->setGeometry(card.x() + (card.width() - props_.avatarSize) / 2, edge - props_.avatarSize, props_.avatarSize, props_.avatarSize);
        // Raised after the band, which would otherwise cover it.
        props_.avatar->raise();
    }
    int y = edge + kScaffoldTitleGap;
    if (auto* title = findChild<QLabel*>(QStringLiteral("introductoryModalTitle"))) {
        title->setGeometry(card.x(), y, card.width(), title->sizeHint().height());
        y += title->height() + kDescriptionGap;
    }
    if (auto* description = findChild<QLabel*>(QStringLiteral("introductoryModalDescription"))) {
        description->setGeometry(card.x(), y, card.width(), description->sizeHint().height());
        y += description->height() + kButtonGap;
    }
    const QRect button(card.x() + kButtonInset, y, card.width() - 2 * kButtonInset, kButtonHeight);
    // place() runs again on resizes and layout requests, so the props are replaced just when the
    // size differs. The button is 450 - 2 × 48 = 354 wide.
    if (button_->props().fixedSize != QSizeF(button.size())) {
        auto props = button_->props();
        props.fixedSize = QSizeF(button.size());
        button_->setProps(std::move(props));
    }
    button_->setGeometry(button);
    // The card's background is painted by this widget from cardRect(), so a changed height needs a
    // repaint.
    update();
}

bool IntroductoryModal::event(QEvent* event) {
    // The cover's size changed (its picture arrived): the card grows or shrinks with it.
    if (event->type() == QEvent::LayoutRequest) {
        place();
        // Tells the parent's layout that the size hint has changed; place() alone would move the
        // parts within the old size.
        updateGeometry();
    }
    return QWidget::event(event);
}

void IntroductoryModal::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Restyles before placing, because new fonts change the label heights that place() reads.
    dress();
    place();
}

void IntroductoryModal::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(zyn::QuillaneTheme::of(this).colorScheme().background);
    p.drawRoundedRect(QRectF(cardRect()), kRadius, kRadius);
}

}  // namespace quillane
