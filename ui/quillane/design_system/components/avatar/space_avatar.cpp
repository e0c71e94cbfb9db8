/*
 * Shows a space as a photo or an icon on a disc, and wraps a content widget in a button that
 * shrinks while pressed. SpaceAvatar settles on photo or icon once, in its constructor: a photo is
 * a child UserAvatar that does the drawing, otherwise paintEvent() draws the disc itself.
 * OrbitingAvatarsButton keeps its content hidden and renders it through a scaled painter, with
 * each step of the scale animation asking for a repaint.
 */
#include "ui/quillane/design_system/components/avatar/space_avatar.h"

#include "kit/widgets/window_context.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QPainter>

#include <cmath>

namespace quillane {

SpaceAvatar::SpaceAvatar(QString spaceId, double diameter, TeamAvatarUrl teamAvatarUrl, QWidget* parent)
    : QWidget(parent), spaceId_(std::move(spaceId)), diameter_(diameter) {
    // An empty lookup function counts as no picture. The id is read from the member because the
    // parameter has already been moved from.
    const std::optional<QString> url = teamAvatarUrl ? teamAvatarUrl(spaceId_) : std::nullopt;
    if (url) photo_ = new UserAvatar({.user = {.photoUrl = *url}, .size = diameter_, .opacity = 1}, this);
}

QSize SpaceAvatar::sizeHint() const {
    const int side = int(std::ceil(diameter_));
    return {side, side};
}

void SpaceAvatar::resizeEvent(QResizeEvent*) {
    // The photo child has no layout to size it, so it follows the widget here.
    if (photo_) photo_->setGeometry(rect());
}

void SpaceAvatar::paintEvent(QPaintEvent*) {
    if (photo_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const zyn::ColorScheme colours = zyn::QuillaneTheme::of(this).colorScheme();
    // Sized by the diameter from the top left corner, not by the widget's rect, so extra room
    // given by a layout does not stretch the disc.
    const QRectF circle(QPointF(0, 0), QSizeF(diameter_, diameter_));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.fill);
    painter.drawEllipse(circle);
    const auto& icon = spaceId_ == QLatin1String("personal_space") ? zyn::QuillaneIcons::person : zyn::QuillaneIcons::group;
    zyn::paintQuillaneIcon(painter, circle, {.icon = icon, .size = 16, .color = colours.textSecondary}, zyn::iconDefaultsAt(this));
}

OrbitingAvatarsButton::OrbitingAvatarsButton(QWidget* content, std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), content_(content), interaction_(new kit::ButtonInteraction(this)),
      scale_(this, 50, kit::curves::linear(), [this] { update(); }) {
    scale_.setTarget(1);
    content_->setParent(this);
    // Painted scaled by this button; the content itself stays out of sight and of the pointer.
    content_->hide();
    interaction_->setOnPressed([this, onPressed = std::move(onPressed)] {
        if (onPressed) kit::WindowContext::of(this).call(onPressed);
    });
    interaction_->setOnStateChanged([this](const kit::InteractionState& state) { scale_.setTarget(state.pressed ? 0.95 : 1.0); });
}

QSize OrbitingAvatarsButton::sizeHint() const { return content_->sizeHint(); }

// Hidden content still needs the button's size, as render() draws it at the size it has.
void OrbitingAvatarsButton::resizeEvent(QResizeEvent*) { content_->resize(size()); }

void OrbitingAvatarsButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPointF centre = QRectF(rect()).center();
    // Moving the origin to the centre and back keeps the centre still while scaling: at width 100
    // and scale 0.95 the left edge is drawn at 2.5 and the right edge at 97.5.
    painter.translate(centre);
    painter.scale(scale_.value(), scale_.value());
    painter.translate(-centre);
    // DrawChildren alone leaves out the content's window background, so what lies behind the
    // button shows through.
    content_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

}  // namespace quillane

#include "moc_space_avatar.cpp"
