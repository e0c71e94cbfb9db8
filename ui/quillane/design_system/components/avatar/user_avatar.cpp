/*
 * Shows a user through one child widget, chosen by contentFor() as photo, initials or default
 * picture. rebuild() keeps the child when a changed user needs the same kind of photo or initials
 * widget and otherwise replaces it, while resizeEvent() keeps it filling the avatar. Opacity runs
 * apart from this: the animated value calls applyOpacity(), which puts a graphics effect on the
 * whole avatar, so replacing the child does not disturb a fade.
 */
#include "ui/quillane/design_system/components/avatar/user_avatar.h"

#include "ui/quillane/design_system/components/avatar/user_initials.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

namespace quillane {

namespace {

// Draws a loaded photo covering the circle.
void paintRoundPhoto(QPainter& painter, const QRectF& rect, const QImage& image) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(rect);
    // The clip makes the picture round, and the save and restore around it keep the clip from
    // reaching later drawing.
    painter.setClipPath(circle);
    paintImageFitted(painter, rect, image, ImageFit::cover);
    painter.restore();
}

}  // namespace

// Empty strings count as missing: an empty photo URL with the name "Ada" gives initials. rebuild()
// relies on this order when it dereferences the URL for a photo and the name for initials.
UserAvatar::Content UserAvatar::contentFor(const UserStub& user) {
    if (user.photoUrl && !user.photoUrl->isEmpty()) return Content::photo;
    if (!user.displayName || user.displayName->isEmpty()) return Content::defaultPicture;
    return Content::initials;
}

UserAvatar::UserAvatar(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), opacity_(this, 175, kit::curves::linear(), [this] { applyOpacity(); }) {
    opacity_.setTarget(props_.opacity);
    rebuild();
    applyOpacity();
}

void UserAvatar::setProps(Props props) {
    // Both comparisons must come before props_ is overwritten, or the old values would be gone.
    const bool userChanged = !(props.user == props_.user);
    const bool sizeChanged = props.size != props_.size;
    props_ = std::move(props);
    opacity_.setTarget(props_.opacity);
    if (userChanged) rebuild();
    // Tells the parent layout that sizeHint() has changed; the widget does not resize itself.
    if (sizeChanged) updateGeometry();
}

QSize UserAvatar::sizeHint() const {
    const int side = int(std::ceil(props_.size.value_or(24)));
    return {side, side};
}

void UserAvatar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (content_widget_) content_widget_->setGeometry(rect());
}

// Needs props_ to hold the new user already. The kind still in content_ tells which type the
// current child has, which is what makes the static casts below valid.
void UserAvatar::rebuild() {
    const Content next = contentFor(props_.user);
    if (next == Content::initials && content_ == Content::initials && content_widget_) {
        // Same place, new name or id: the initials and colour follow.
        const QString name = *props_.user.displayName;
        static_cast<UserInitials*>(content_widget_.data())->setName(name, colorIndexFor(props_.user.userId, name));
        return;
    }
    if (next == Content::photo && content_ == Content::photo && content_widget_) {
        auto* image = static_cast<CachedImage*>(content_widget_.data());
        // Starting from the image's current props changes the URL alone and keeps its
        // placeholders, fit and round painting.
        auto imageProps = image->props();
        imageProps.url = *props_.user.photoUrl;
        image->setProps(std::move(imageProps));
        return;
    }
    // The old child is deleted later from the event loop, so a rebuild reached from that child's
    // own code does not destroy it in the middle of a call.
    if (content_widget_) content_widget_->deleteLater();
    content_ = next;
    QWidget* widget = nullptr;
    switch (next) {
    case Content::photo: {
        auto fallback = [] { return static_cast<QWidget*>(new DefaultProfilePicture); };
        widget = new CachedImage({.url = *props_.user.photoUrl,
                                  .placeholder = props_.placeholder ? props_.placeholder : fallback,
                                  .errorPlaceholder = fallback,
                                  .fit = ImageFit::cover,
                                  .imageBuilder = paintRoundPhoto},
                                 this);
        break;
    }
    case Content::initials: {
        const QString name = *props_.user.displayName;
        widget = new UserInitials(name, colorIndexFor(props_.user.userId, name), this);
        break;
    }
    case Content::defaultPicture:
        widget = new DefaultProfilePicture(this);
        break;
    }
    content_widget_ = widget;
    // No resize event need follow a change of user, so the new child is sized at once. It must
    // also be shown explicitly, because a child added to a visible parent starts hidden.
    widget->setGeometry(rect());
    widget->show();
}

void UserAvatar::applyOpacity() {
    const double value = opacity_.value();
    if (value >= 1) {
        // At full opacity the effect is removed, which also deletes it, and the avatar paints
        // directly again. The next fade makes a new effect and reuses it for its later steps.
        setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(value);
}

}  // namespace quillane

#include "moc_user_avatar.cpp"
