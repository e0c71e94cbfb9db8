/*
 * Lets a panel appear behind the content while the content moves aside, driven by the state of a
 * PeekABooController. A state change builds or deletes the slot's panel and gives five animated
 * values new targets; each of their steps runs relayout(), which places panels, content and press
 * catcher. The panel's real height goes back to the controller through reportHeight(), and may in
 * turn change the state and the targets. So geometry has to be set before heights are reported.
 */
#include "ui/quillane/ui/onboarding/peek_a_boo/peek_a_boo_layout.h"

#include "kit/async/exception.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/paint.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quillane {

namespace {

constexpr std::int64_t kMoveMs = 200;
constexpr std::int64_t kScaleMs = 320;
const kit::Curve kPeekCurve = kit::Curve::cubic(0.74, 0.08, 0.25, 0.93);
constexpr double kPeekingRadius = 20;
const kit::BoxShadow kPeekingShadow{QColor::fromRgba(0x440C0C12), QPointF(0, 0), 12, 8};

// The index into panels_ and reported_; relayout() relies on 0 being the top slot.
int slotIndex(PeekABooLayoutSlot slot) { return slot == PeekABooLayoutSlot::topSlot ? 0 : 1; }

// Takes every press on the stepped-aside content: the content gets no input until it is back.
class PressCatcher final : public QWidget {
public:
    PressCatcher(std::function<void()> onPress, QWidget* parent) : QWidget(parent), onPress_(std::move(onPress)) {
        setObjectName(QStringLiteral("peekABooPressCatcher"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        // Accepting the press keeps it from travelling on to the layout. The catcher is the
        // content's sibling and lies above it, so the content does not see the press either.
        kit::WindowContext::of(this).call([this] { onPress_(); });
    }

private:
    std::function<void()> onPress_;
};

}  // namespace

PeekABooLayout::PeekABooLayout(Props props, QWidget* parent)
    : QWidget(parent),
      props_(std::move(props)),
      inset_(this, kMoveMs, kPeekCurve, [this] { relayout(); }),
      slide_(this, kMoveMs, kPeekCurve, [this] { relayout(); }),
      offset_(this, kMoveMs, kPeekCurve, [this] { relayout(); }),
      scale_(this, kScaleMs, kPeekCurve, [this] { relayout(); }),
      radius_(this, kMoveMs, kPeekCurve, [this] { relayout(); }) {
    setObjectName(QStringLiteral("peekABooLayout"));
    // A callback may wait for a frame that comes after the layout is gone. The weak pointer
    // expires together with the alive_ member, and the callback is then dropped.
    const std::weak_ptr<bool> alive = alive_;
    controller_ = std::make_unique<PeekABooController>([this, alive](std::function<void()> callback) {
        if (alive.expired()) return;
        kit::WindowContext::of(this).scheduler().addPostFrameCallback([alive, callback = std::move(callback)] {
            if (!alive.expired()) callback();
        });
        // Asks for a frame, so that the callback does not have to wait until something else needs
        // painting.
        kit::WindowContext::of(this).scheduler().scheduleFrame();
    });
    // Without a child an empty widget stands in, so the rest of the code can use content_ without
    // a null check.
    content_ = props_.child ? props_.child : new QWidget;
    content_->setParent(this);
    catcher_ = new PressCatcher([this] { controller_->stopPeeking(); }, this);
    catcher_->hide();
    controller_->addListener([this] { onStateChanged(); });
    const PeekABooTargets rest = desktopPeekABooTargets(state(), props_.values);
    inset_.setTarget(rest.sideInset);
    slide_.setTarget(rest.fractionalSlide);
    offset_.setTarget(rest.translation);
    scale_.setTarget(rest.scale);
    radius_.setTarget(0);
    relayout();
}

PeekABooLayout::~PeekABooLayout() {
    *alive_ = false;
    controller_->dispose();
}

PeekABooLayout& PeekABooLayout::of(const QWidget* widget) {
    // The search begins with `widget` itself, so a layout passed in is its own answer.
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (auto* layout = qobject_cast<const PeekABooLayout*>(at)) return *const_cast<PeekABooLayout*>(layout);
    throw kit::StateError(QStringLiteral("No PeekABooLayout around this view"));
}

QWidget* PeekABooLayout::panel(PeekABooLayoutSlot slot) const { return panels_[slotIndex(slot)].data(); }

void PeekABooLayout::onStateChanged() {
    const PeekABooState& now = state();
    // A slot's panel shows while its slot is active, built anew when it becomes active.
    for (PeekABooLayoutSlot slot : {PeekABooLayoutSlot::topSlot, PeekABooLayoutSlot::bottomSlot}) {
        const int i = slotIndex(slot);
        const bool active = now.activeSlot == slot;
        if (active && !panels_[i]) {
            const SlotBuilder& build = slot == PeekABooLayoutSlot::topSlot ? props_.topSlotBuilder : props_.bottomSlotBuilder;
            // A slot without a builder simply shows no panel, though the content still follows the
            // state's targets.
            if (build) {
                panels_[i] = build(this);
                panels_[i]->installEventFilter(this);
                panels_[i]->show();
                // Forgets the previous panel's height, so the new one is reported even if it is
                // equally high.
                reported_[i].reset();
            }
        } else if (!active && panels_[i]) {
            // Deleting clears the QPointer, so panel() returns null and the next activation builds
            // a new panel.
            delete panels_[i].data();
            reported_[i].reset();
        }
    }
    const PeekABooTargets targets = desktopPeekABooTargets(now, props_.values);
    inset_.setTarget(targets.sideInset);
    slide_.setTarget(targets.fractionalSlide);
    offset_.setTarget(targets.translation);
    scale_.setTarget(targets.scale);
    radius_.setTarget(now.isPeeking() ? kPeekingRadius : 0);
    catcher_->setVisible(now.isPeeking());
    // First the layout, then the report: a new panel has its proper height only once relayout()
    // has set its geometry.
    relayout();
    reportHeight();
}

// The rectangle before scaling. In a layout of 1000 × 800, an inset of 64 and a slide of 0.05 give
// a box 872 wide, moved down by 0.05 × 800 = 40, and then by the offset.
QRectF PeekABooLayout::shownContentRect() const {
    const double inset = inset_.value();
    QRectF box = QRectF(rect()).adjusted(inset, 0, -inset, 0);
    box.translate(0, box.height() * slide_.value());
    box.translate(offset_.value());
    return box;
}

void PeekABooLayout::relayout() {
    // The panels, full width, at their own heights: the top one at the top, the bottom one at
    // the bottom; the content in front of both.
    for (int i = 0; i < 2; ++i) {
        QWidget* panel = panels_[i];
        if (!panel) continue;
        // A panel whose text wraps gets the height for the full width, since its plain size hint
        // may assume another width.
        const int h = panel->hasHeightForWidth() ? panel->heightForWidth(width()) : panel->sizeHint().height();
        panel->setGeometry(0, i == 0 ? 0 : height() - h, width(), h);
    }
    const QRect box = shownContentRect().toAlignedRect();
    content_->setGeometry(box);
    catcher_->setGeometry(box);
    // Panels built later would otherwise lie on top. The catcher goes last, because it must cover
    // the content.
    content_->raise();
    catcher_->raise();
    // Scaled about its centre and clipped to the shown corners, as one picture.
    const double scale = scale_.value();
    const double radius = radius_.value();
    if (scale == 1.0 && radius == 0) {
        // At rest the content is painted directly, without an effect in between; Qt deletes the
        // old effect here.
        content_->setGraphicsEffect(nullptr);
    } else {
        // This runs on every animation step, so an existing effect is kept and only its values
        // change.
        auto* effect = qobject_cast<kit::TransformEffect*>(content_->graphicsEffect());
        if (!effect) {
            effect = new kit::TransformEffect(content_);
            content_->setGraphicsEffect(effect);
        }
        effect->setScale(scale);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(content_->rect()), radius, radius);
        effect->setClipPath(radius > 0 ? std::optional<QPainterPath>(clip) : std::nullopt);
    }
    update();
}

void PeekABooLayout::reportHeight() {
    for (PeekABooLayoutSlot slot : {PeekABooLayoutSlot::topSlot, PeekABooLayoutSlot::bottomSlot}) {
        const int i = slotIndex(slot);
        QWidget* panel = panels_[i];
        if (!panel) continue;
        const double h = panel->height();
        if (reported_[i] == h) continue;
        // Noted before the call: the controller may change state and lead straight back here, and
        // the equal height then ends the round.
        reported_[i] = h;
        controller_->slotHeightChanged(slot, h);
    }
}

bool PeekABooLayout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
        for (QWidget* panel : panels_)
            if (watched == panel) {
                // Only a changed size hint needs a new layout. A resize is often relayout()'s own
                // doing, so it is just reported. The event is not consumed, and the panel still
                // handles it.
                if (event->type() == QEvent::LayoutRequest) relayout();
                reportHeight();
            }
    }
    return false;
}

bool PeekABooLayout::event(QEvent* event) {
    // A panel's size hint changed (its updateGeometry() asks its parent to lay out again).
    if (event->type() == QEvent::LayoutRequest) {
        relayout();
        reportHeight();
    }
    return QWidget::event(event);
}

void PeekABooLayout::resizeEvent(QResizeEvent* event) {
    relayout();
    reportHeight();
    QWidget::resizeEvent(event);
}

void PeekABooLayout::paintEvent(QPaintEvent*) {
    // The content's decoration: the page background under it and, while peeking, its shadow.
    const double radius = radius_.value();
    if (radius <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = shownContentRect();
    const double scale = scale_.value();
    // Scaled about the centre like the content's picture, so the shadow fits its edge: 872 × 800
    // at 0.9 becomes 784.8 × 720.
    const QRectF scaled(box.center().x() - box.width() * scale / 2, box.center().y() - box.height() * scale / 2, box.width() * scale,
                        box.height() * scale);
    kit::BoxShadow shadow = kPeekingShadow;
    // The shadow fades with the corners: at a radius of 10 out of 20 it has half its full opacity.
    shadow.color.setAlphaF(shadow.color.alphaF() * radius / kPeekingRadius);
    kit::paintBoxShadow(painter, scaled, radius * scale, shadow);
}

}  // namespace quillane

#include "moc_peek_a_boo_layout.cpp"
