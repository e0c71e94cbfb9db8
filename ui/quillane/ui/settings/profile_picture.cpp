/*
 * Draws a round, clickable photo from stacked widgets: a face holding the avatar with an overlay
 * above it, wrapped by a Tactile that scales the face on press. Mouse handlers only set the hover
 * and press flags and then call setProps with the current props, which is the one place where the
 * avatar and the overlay are brought up to date. The overlay paints whatever cover() gives at that
 * moment, so a flag must change before setProps runs. The loading ring is handed to the avatar as
 * a factory and animates only while visible.
 */
#include "ui/quillane/ui/settings/profile_picture.h"

#include "kit/widgets/animation_driver.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QMouseEvent>
#include <QPainter>

#include <memory>

namespace quillane {

namespace {

constexpr double kPictureSize = 56;
constexpr double kPressedScale = 0.92;
constexpr double kPencilSize = 24;

// A quarter-open ring in the accent colour, turning once a second while shown.
class LoadingRing final : public QWidget {
public:
    LoadingRing() { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void showEvent(QShowEvent*) override {
        // A further show event keeps the running driver, so the turn does not jump back to its
        // start.
        if (driver_) return;
        driver_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{1000});
        driver_->addListener([this] { update(); });
        driver_->repeat(1000);
    }
    // Dropping the driver on hide stops the repaints; the next show makes a new one.
    void hideEvent(QHideEvent*) override { driver_.reset(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half the shorter side: in a 56 by 56 widget the ring is 28 across and runs from 14 to
        // 42.
        const double side = std::min(width(), height()) * 0.5;
        const QRectF ring(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
        painter.setPen(QPen(zyn::accentRed(), 3, Qt::SolidLine, Qt::RoundCap));
        const double turns = driver_ ? driver_->value() : 0;
        // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the negative start turns
        // the ring clockwise. At a value of 0.25 the start is -1440, which is -90 degrees, and the
        // span stays 4320, which is 270.
        painter.drawArc(ring, int(-turns * 360 * 16), 270 * 16);
    }

private:
    std::unique_ptr<kit::AnimationDriver> driver_;
};

// The filled circle over the photo, with the pencil while `pencil`.
class Overlay final : public QWidget {
public:
    Overlay() { setAttribute(Qt::WA_TransparentForMouseEvents); }
    ProfilePicture::Cover cover = ProfilePicture::Cover::none;

protected:
    void paintEvent(QPaintEvent*) override {
        if (cover == ProfilePicture::Cover::none) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
        QColor fill = theme.colorScheme().textPrimary;
        fill.setAlphaF(0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()));
        if (cover == ProfilePicture::Cover::pencil) {
            // Centred: with a width of 56 the icon starts at 28 - 12 = 16 and ends at 40.
            const QRectF icon(QPointF(width() / 2.0 - kPencilSize / 2, height() / 2.0 - kPencilSize / 2), QSizeF(kPencilSize, kPencilSize));
            zyn::paintQuillaneIcon(painter, icon, {zyn::QuillaneIcons::pencil, kPencilSize, theme.colorScheme().textInverse}, theme.iconTheme());
        }
    }
};

}  // namespace

// The photo and its cover, stacked: what the press feedback scales.
class ProfilePicture::Face final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent*) override {
        // Only direct children are stretched to the face; widgets deeper down keep the geometry
        // their own parents give them.
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->setGeometry(rect());
    }
};

ProfilePicture::ProfilePicture(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("profilePicture"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(int(kPictureSize), int(kPictureSize));
    face_ = new Face;
    // Children added after this still get their geometry: Qt holds back the resize event of a
    // hidden widget until it is about to be shown.
    face_->setFixedSize(size());
    avatar_ = new UserAvatar({props_.user, kPictureSize, {}, 1, [] { return static_cast<QWidget*>(new LoadingRing); }}, face_);
    avatar_->setObjectName(QStringLiteral("profileAvatar"));
    overlay_ = new Overlay;
    overlay_->setParent(face_);
    overlay_->setObjectName(QStringLiteral("profilePictureCover"));
    overlay_->raise();
    tactile_ = new zyn::Tactile(face_, {kPressedScale, 80, true}, this);
    // Set once, as the fixed size above leaves no later resize to follow.
    tactile_->setGeometry(rect());
    // Last, because setProps uses both avatar_ and overlay_.
    setProps(props_);
}

// Taken by value, so callers can pass props_ itself and the move assigns from a separate copy.
void ProfilePicture::setProps(Props props) {
    props_ = std::move(props);
    UserAvatar::Props avatar = avatar_->props();
    avatar.user = props_.user;
    // The avatar is touched only when its props differ, so hovering and pressing repaint the
    // overlay alone.
    if (!(avatar == avatar_->props())) avatar_->setProps(std::move(avatar));
    // The cast holds because the constructor puts nothing but an Overlay in overlay_.
    auto* overlay = static_cast<Overlay*>(overlay_);
    overlay->cover = cover();
    overlay->update();
}

ProfilePicture::Cover ProfilePicture::cover() const {
    if (hovered_ || pressed_) return Cover::pencil;
    return props_.isUploading ? Cover::circle : Cover::none;
}

double ProfilePicture::shownScale() const { return tactile_->shownScale(); }

void ProfilePicture::enterEvent(QEnterEvent*) {
    hovered_ = true;
    setProps(props_);
}

void ProfilePicture::leaveEvent(QEvent*) {
    hovered_ = false;
    setProps(props_);
}

void ProfilePicture::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    setProps(props_);
}

void ProfilePicture::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    // Qt sends the release to the pressed widget even when the pointer has left it. Letting go at
    // x = 60 therefore ends the press and refreshes the cover, but does not call onTap.
    const bool inside = rect().contains(event->position().toPoint());
    setProps(props_);
    if (inside && props_.onTap) props_.onTap();
}

}  // namespace quillane

#include "moc_profile_picture.cpp"
