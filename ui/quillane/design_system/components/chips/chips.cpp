/*
 * Paints selectable chips, for an emoji or a thumbnail, and two plain dots. ChipBase handles
 * presses, the animated border and the press scale, and calls paintContent for what lies inside.
 * EmojiChip draws there, while ThumbnailChip leaves it empty because its image is a child widget.
 * The dots stand apart from the chips and take no part in the interaction.
 */
#include "ui/quillane/design_system/components/chips/chips.h"

#include "kit/widgets/window_context.h"
#include "ui/quillane/design_system/components/images/cached_image.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quillane {

namespace {

constexpr double padding = 2.5;
constexpr double borderWidth = 1.5;

}  // namespace

ChipBase::ChipBase(bool isSelected, std::function<void()> onPressed, double radius, QWidget* parent)
    : QWidget(parent), selected_(isSelected), radius_(radius), interaction_(new kit::ButtonInteraction(this)),
      border_(this, 60, kit::Curve::cubic(0.24, 0.22, 0.13, 1.0), [this] { update(); }),
      scale_(this, 50, kit::curves::linear(), [this] { update(); }) {
    // The handler is set even when no action was given, so the test for an empty one happens at
    // the press.
    interaction_->setOnPressed([this, onPressed = std::move(onPressed)] {
        if (onPressed) kit::WindowContext::of(this).call(onPressed);
    });
    interaction_->setOnStateChanged([this](const kit::InteractionState&) { applyState(); });
    zyn::QuillaneTheme::depend(this, [this] { applyState(); });
    // Sets the first targets of border and scale, so it follows the set-up of the interaction that
    // it reads.
    applyState();
}

void ChipBase::setSelected(bool selected) {
    selected_ = selected;
    applyState();
}

// Selection, hovering and pressing give the same border, so hovering over a selected chip changes
// nothing. Only a press shrinks the chip.
void ChipBase::applyState() {
    const auto& s = interaction_->state();
    const QColor primary = zyn::QuillaneTheme::of(this).colorScheme().textPrimary;
    border_.setTarget(selected_ || s.hovered || s.pressed ? primary : QColor(Qt::transparent));
    scale_.setTarget(s.pressed ? 0.95 : 1.0);
}

void ChipBase::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // Moving the origin to the centre before scaling, and back after it, makes the chip shrink
    // evenly. At 0.95 the left edge of a 45-pixel chip moves from 0 to 22.5 - 22.5 × 0.95 = 1.125.
    painter.translate(centre);
    painter.scale(scale_.value(), scale_.value());
    painter.translate(-centre);
    const QRectF box = QRectF(rect());
    // The content comes first, so the border lies over it where the two meet.
    paintContent(painter, box.adjusted(padding, padding, -padding, -padding));
    const QColor border = border_.value();
    if (border.alpha() > 0) {
        painter.setPen(QPen(border, borderWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen draws half its width to each side of the line. The inset of 0.75 keeps the whole
        // 1.5-pixel stroke inside the widget.
        const QRectF edge = box.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
        // Caps the radius at half the shorter side: a box of 45 × 45 has an edge of 43.5, so 9999
        // becomes 21.75 and the border a circle.
        const double r = std::min(radius_, std::min(edge.width(), edge.height()) / 2);
        painter.drawRoundedRect(edge, r, r);
    }
}

EmojiChip::EmojiChip(QString emoji, bool isSelected, std::function<void()> onPressed, QWidget* parent)
    : ChipBase(isSelected, std::move(onPressed), 9999, parent), emoji_(std::move(emoji)) {}

void EmojiChip::paintContent(QPainter& painter, const QRectF& box) {
    const zyn::ColorScheme colours = zyn::QuillaneTheme::of(this).colorScheme();
    // The circle stays 32 pixels wide whatever the box measures; only its centre comes from the
    // box.
    const QRectF circle(box.center() - QPointF(16, 16), QSizeF(32, 32));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.fill);
    painter.drawEllipse(circle);
    QFont font(QStringLiteral("Noto Color Emoji"));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(colours.textPrimary);
    // The thin space (U+2009) is centred together with the emoji, which moves the emoji right by
    // half the width of that space.
    painter.drawText(circle, Qt::AlignCenter, QChar(0x2009) + emoji_);
}

ThumbnailChip::ThumbnailChip(QString url, bool isSelected, std::function<void()> onPressed, QWidget* parent)
    : ChipBase(isSelected, std::move(onPressed), 16, parent) {
    image_ = new CachedImage({.url = std::move(url),
                              .fit = ImageFit::cover,
                              .width = 40,
                              .height = 40,
                              .imageBuilder =
                                  [](QPainter& painter, const QRectF& rect, const QImage& image) {
                                      // Saving and restoring keeps the rounded clip from affecting
                                      // what is painted later with the same painter.
                                      painter.save();
                                      painter.setRenderHint(QPainter::Antialiasing);
                                      QPainterPath clip;
                                      clip.addRoundedRect(rect, 12, 12);
                                      painter.setClipPath(clip);
                                      paintImageFitted(painter, rect, image, ImageFit::cover);
                                      painter.restore();
                                  }},
                             this);
    // The conversion to int cuts 2.5 to 2, so the image covers the pixels from 2 up to 42 on both
    // axes.
    image_->setGeometry(int(padding), int(padding), 40, 40);
    // Presses and hovering over the image reach the chip, which would otherwise react only along
    // its rim.
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ThumbnailChip::paintContent(QPainter&, const QRectF&) {}

// A missing size becomes 6 at once, but a missing colour stays open, so dotColor() takes the
// purple of the theme in force when it is asked.
Dot::Dot(std::optional<double> size, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), size_(size.value_or(6)), color_(color) {}

QColor Dot::dotColor() const { return color_.value_or(zyn::QuillaneTheme::of(this).colorScheme().purple); }

// Rounds up so that a fractional dot is not cut off: a size of 6.5 asks for 7 pixels.
QSize Dot::sizeHint() const { return QSize(int(std::ceil(size_)), int(std::ceil(size_))); }

void Dot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor());
    painter.drawEllipse(QRectF(0, 0, size_, size_));
}

NotificationDot::NotificationDot(QColor color, QWidget* parent) : QWidget(parent), color_(color) {}

void NotificationDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    // The dot is 6 pixels wide at the top left corner, whatever size the widget is given.
    painter.drawEllipse(QRectF(0, 0, 6, 6));
}

}  // namespace quillane

#include "moc_chips.cpp"
