/*
 * Draws loading placeholders and two small row widgets. GhostTown puts a graphics effect on its
 * child and waits out the delay; then a repeating driver asks the effect to redraw, and the effect
 * reads the town's phase back to recolour the child's pixels. GhostTownBox supplies shapes for
 * such a child, while ZynPill and OffsetBox take no part in the shimmer.
 */
#include "ui/zyn_design/src/widgets/loaders/ghost_town.h"

#include "kit/async/clock.h"
#include "kit/widgets/color_math.h"
#include "kit/widgets/paint.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QGraphicsEffect>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace zyn {

// Draws the child's pixels as a mask for the moving gradient; nothing while hidden.
class ShimmerEffect final : public QGraphicsEffect {
public:
    ShimmerEffect(GhostTown* town) : town_(town) {}

protected:
    void draw(QPainter* painter) override {
        // The child stays laid out during the delay; skipping the draw is what keeps it unseen.
        if (!town_->isShown()) return;
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        if (source.isNull()) return;
        QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QuillaneThemeData theme = QuillaneTheme::of(town_);
        const QColor base = theme.colorScheme().fill;
        const QColor highlight = kit::withOpacity(theme.colorScheme().fillStrong, theme.isDark() ? 0.15 : 0.2);
        const double w = image.width() / image.devicePixelRatio();
        // The gradient travels from one width left of the image to one width right. With w = 200
        // the highlight's centre goes from -100 at phase 0 through 100 at 0.5 to 300 at 1, so both
        // ends show plain base and the jump back on repeat is not seen.
        const double shift = (town_->shimmerPhase() * 2 - 1) * w;
        QLinearGradient gradient(QPointF(shift, 0), QPointF(shift + w, 0));
        gradient.setStops({{0, base}, {0.35, base}, {0.5, highlight}, {0.65, base}, {1.0, base}});
        {
            QPainter p(&image);
            // SourceIn keeps the alpha of the child's pixels and replaces their colour, so the
            // gradient appears only inside the shapes.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(QRectF(0, 0, w, image.height() / image.devicePixelRatio()), gradient);
        }
        painter->drawImage(offset, image);
    }

private:
    GhostTown* town_;
};

GhostTown::GhostTown(QWidget* child, std::int64_t delayMs, QWidget* parent)
    : QWidget(parent), child_(child), delayMs_(delayMs), effect_(new ShimmerEffect(this)) {
    child->setParent(this);
    child->setGraphicsEffect(effect_);
    child->show();
    driver_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{1500});
    driver_->addListener([this] { effect_->update(); });
    // The driver must exist by now, since becomeVisible starts it. A delay of 0 needs no timer.
    if (delayMs_ == 0) becomeVisible();
    else startTimer();
}

GhostTown::~GhostTown() {
    // The timer's callback captures this, so it must not fire after destruction.
    if (timer_) timer_->cancel();
}

void GhostTown::setDelay(std::int64_t delayMs) {
    if (delayMs == delayMs_) return;
    delayMs_ = delayMs;
    // The new delay counts in full from now: changing 300 to 500 after 200 ms shows the child 700
    // ms after the start. Once visible, only the stored value changes.
    if (!visible_) startTimer();
}

void GhostTown::startTimer() {
    if (timer_) timer_->cancel();
    timer_ = kit::WindowContext::of(this).timers().startTimer(std::chrono::milliseconds(delayMs_), [this] {
        // A null timer_ means no wait is pending, so nothing later cancels a timer that has fired.
        timer_.reset();
        becomeVisible();
    });
}

void GhostTown::becomeVisible() {
    if (visible_) return;
    visible_ = true;
    driver_->repeat(1500);
    effect_->update();
}

QSize GhostTown::sizeHint() const { return child_ ? child_->sizeHint() : QSize(); }

void GhostTown::resizeEvent(QResizeEvent*) {
    if (child_) child_->setGeometry(rect());
}

GhostTownBox::GhostTownBox(QSizeF size, GhostShape shape, QWidget* parent)
    : QWidget(parent), size_(size), shape_(shape) {
    setFixedSize(size.toSize());
}

void GhostTownBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QuillaneTheme::of(this).colorScheme().textPrimary;
    const QRectF box(QPointF(0, 0), size_);
    if (shape_ == GhostShape::circle) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(box);
    } else {
        p.fillPath(kit::roundedRectPath(box, 16), colour);
    }
}

GhostTownBox* ghostTownText(const QString& text, const kit::TextStyle& style, QWidget* parent) {
    const kit::TextMetrics m = kit::layoutText(text, style, 0);
    // Rounded up so that the whole-pixel widget is not smaller than the text: 83.2 by 19.5 gives
    // 84 by 20.
    return new GhostTownBox(QSizeF(std::ceil(m.longestLine), std::ceil(m.height)), GhostShape::rectangle, parent);
}

ZynPill::ZynPill(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    QuillaneTheme::depend(this, [this] { update(); });
}

QSize ZynPill::sizeHint() const {
    const kit::TextMetrics m = kit::layoutText(text_, QuillaneTheme::of(this).textTheme().metadataSingle, 0);
    return QSize(static_cast<int>(std::ceil(m.longestLine)) + 16, 24);
}

void ZynPill::paintEvent(QPaintEvent*) {
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const QColor accent = theme.colorScheme().purple;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(kit::roundedRectPath(QRectF(rect()), 12), kit::withOpacity(accent, 0.1));
    const kit::TextStyle style = theme.textTheme().metadataSingle.withColor(accent);
    const kit::TextMetrics m = kit::layoutText(text_, style, 0);
    kit::layoutText(text_, style, 0, Qt::AlignLeft, &p, QPointF(8, (height() - m.height) / 2));
}

OffsetBox::OffsetBox(QWidget* child, bool compact, QWidget* parent)
    : QWidget(parent), child_(child), compact_(compact) {
    child->setParent(this);
    child->show();
}

namespace {
// A child's own height: its size hint, or its fixed (minimum) size when it has no hint.
QSize childSize(const QWidget* child) {
    // A plain widget without a layout hints (-1, -1); taking the larger value per dimension keeps
    // the result from going negative.
    return child ? child->sizeHint().expandedTo(child->minimumSize()) : QSize(0, 0);
}
}  // namespace

QSize OffsetBox::sizeHint() const {
    const QSize hint = childSize(child_);
    return QSize(hint.width(), std::max(compact_ ? 24 : 30, hint.height()));
}

void OffsetBox::resizeEvent(QResizeEvent*) {
    if (!child_) return;
    const QSize hint = childSize(child_);
    // A child 20 high in a box of 30 starts at y = 5; it gets the full width whatever its hint.
    child_->setGeometry(0, (height() - hint.height()) / 2, width(), hint.height());
}

}  // namespace zyn

#include "moc_ghost_town.cpp"
