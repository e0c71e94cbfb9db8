/*
 * Animates a box around one child between closed and open. The driver's value goes through the
 * curve to sizeFactor(); on each tick onTick() uses that to show, hide or fade the child, has the
 * parent's layout ask for sizeHint() again and places the child. On a change of `expand`,
 * setProps() only starts the driver in the right direction, and the size follows with the ticks.
 */
#include "ui/quillane/design_system/components/sections/expanded_section.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>

namespace quillane {

ExpandedSection::ExpandedSection(Props props, QWidget* child, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), child_(child), createdOpen_(props_.expand),
      driver_(std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{.durationMs = props_.durationMs})) {
    if (child_) {
        child_->setParent(this);
        child_->installEventFilter(this);
    }
    driver_->addListener([this] { onTick(); });
    onTick();
}

// The driver goes first, as its listener calls onTick() on this object.
ExpandedSection::~ExpandedSection() { driver_.reset(); }

// The driver's 0 stands for the state at creation: with a curve output of 0.25, a section created
// open gives 0.75 and one created closed gives 0.25.
double ExpandedSection::sizeFactor() const {
    const double t = props_.curve.transform(driver_->value());
    return createdOpen_ ? 1 - t : t;
}

void ExpandedSection::setProps(Props props) {
    const bool turned = props.expand != props_.expand;
    props_ = std::move(props);
    driver_->setDurationMs(props_.durationMs);
    if (!turned) {
        // Other properties, such as the axis or alignment, may have changed, so the layout is
        // redone at the current factor.
        onTick();
        return;
    }
    // Forward always moves away from the state at creation.
    const bool towardsCreation = props_.expand == createdOpen_;
    if (towardsCreation) driver_->reverse();
    else driver_->forward();
}

QSize ExpandedSection::naturalSize() const {
    if (!child_) return {};
    // A child without a layout has no size hint: its minimum (fixed) size counts.
    QSize natural = child_->sizeHint().expandedTo(child_->minimumSizeHint()).expandedTo(child_->minimumSize());
    if (props_.axis == Qt::Vertical && child_->hasHeightForWidth() && width() > 0) {
        natural.setHeight(child_->heightForWidth(width()));
    }
    return natural;
}

QSize ExpandedSection::sizeHint() const {
    QSize natural = naturalSize();
    const double v = std::max(0.0, sizeFactor());
    // Rounded up, so a non-empty child keeps at least a pixel while the factor is above 0: 101
    // high at 0.5 gives 51.
    if (props_.axis == Qt::Vertical) natural.setHeight(int(std::ceil(natural.height() * v)));
    else natural.setWidth(int(std::ceil(natural.width() * v)));
    return natural;
}

void ExpandedSection::onTick() {
    const double v = sizeFactor();
    if (child_) {
        const bool collapsed = v <= 0 && props_.collapseToNothing;
        child_->setVisible(!collapsed);
        if (props_.fade && v < 1) {
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(child_->graphicsEffect());
            if (!effect) {
                effect = new QGraphicsOpacityEffect(child_);
                child_->setGraphicsEffect(effect);
            }
            effect->setOpacity(std::clamp(v, 0.0, 1.0));
        } else if (child_->graphicsEffect()) {
            // Qt deletes the effect here; the next fade creates a new one.
            child_->setGraphicsEffect(nullptr);
        }
    }
    updateGeometry();
    // No resize event comes when the box keeps its size, so the child is placed here too.
    placeChild();
}

void ExpandedSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChild();
}

bool ExpandedSection::eventFilter(QObject* watched, QEvent* event) {
    // The child is placed by hand, not by a layout, so a change in its size hint has to be passed
    // on here.
    if (watched == child_ && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::eventFilter(watched, event);
}

void ExpandedSection::placeChild() {
    if (!child_) return;
    const QSize natural = naturalSize();
    // The child keeps its natural size on the axis and is clipped by this box.
    QRect geometry;
    if (props_.axis == Qt::Vertical) {
        // A 100-high child in a 40-high box sits at y = -60 when aligned to the bottom, showing
        // its lower 40 pixels.
        const int y = props_.alignment & Qt::AlignBottom ? height() - natural.height()
                      : props_.alignment & Qt::AlignVCenter ? (height() - natural.height()) / 2 : 0;
        geometry = QRect(0, y, width(), natural.height());
    } else {
        const int x = props_.alignment & Qt::AlignRight ? width() - natural.width()
                      : props_.alignment & Qt::AlignHCenter ? (width() - natural.width()) / 2 : 0;
        geometry = QRect(x, 0, natural.width(), height());
    }
    child_->setGeometry(geometry);
}

}  // namespace quillane

#include "moc_expanded_section.cpp"
