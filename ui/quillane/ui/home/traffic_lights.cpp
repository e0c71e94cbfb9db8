#include "ui/quillane/ui/home/traffic_lights.h"

#include "kit/async/detached.h"
#include "ui/panecraft/window_manager.h"
#include "ui/panecraft/window_widget.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QCursor>
#include <QEnterEvent>
#include <QPainter>

namespace quillane {

TrafficLights::TrafficLights(QWidget* parent, OffsetSetter setter)
    : QWidget(parent), setter_(setter ? std::move(setter) : OffsetSetter(&defaultNativeTrafficLightsOffsetSetter)) {
    setObjectName(QStringLiteral("trafficLights"));
    setFixedSize(3 * kCircle + 2 * kGap, kCircle);
    setCursor(Qt::PointingHandCursor);
    zyn::QuillaneTheme::depend(this, [this] { update(); });
}

TrafficLights::~TrafficLights() {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
}

void TrafficLights::defaultNativeTrafficLightsOffsetSetter(QWidget* context, QPointF offset) {
    panecraft::client::WindowState* state = panecraft::client::WindowState::maybeOf(context);
    if (!state) return;
    panecraft::client::WindowStyle style;
    style.trafficLightOffset = offset;
    kit::startDetached(state->window().setStyle(style));
}

void TrafficLights::paintEvent(QPaintEvent*) {
    const zyn::ColorScheme& colors = zyn::QuillaneTheme::of(this).colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.fillStrong, 0.5));
    painter.setBrush(colors.fill);
    for (int i = 0; i < 3; ++i) painter.drawEllipse(QRectF(i * (kCircle + kGap) + 0.25, 0.25, kCircle - 0.5, kCircle - 0.5));
}

QRect TrafficLights::globalRect() const { return QRect(mapToGlobal(QPoint(0, 0)), size()); }

void TrafficLights::enterEvent(QEnterEvent*) { handlePointerEnter(); }

void TrafficLights::leaveEvent(QEvent*) {
    // Over the circles the shell's buttons lie above the engine's view, which hears a leave: a
    // leave into their rectangle is no exit.
    if (globalRect().adjusted(-2, -3, 2, 3).contains(QCursor::pos())) return;
    handlePointerExit();
}

bool TrafficLights::eventFilter(QObject* watched, QEvent* event) {
    // While hovered, the pointer may leave the buttons for any other place of the window.
    if (hovered_ && watched == watchedWindow_ &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter || event->type() == QEvent::HoverMove)) {
        if (!globalRect().adjusted(-2, -3, 2, 3).contains(QCursor::pos())) handlePointerExit();
    }
    return false;
}

void TrafficLights::handlePointerEnter() {
    if (hovered_) return;
    hovered_ = true;
    if (QWidget* top = window(); top && top != watchedWindow_) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = top;
        top->installEventFilter(this);
    }
    updateTrafficLightsOffset(mapTo(window(), -kButtonsOverCircles));
}

void TrafficLights::handlePointerExit() {
    if (!hovered_) return;
    hovered_ = false;
    updateTrafficLightsOffset(resting_);
}

void TrafficLights::updateTrafficLightsOffset(QPointF offset) {
    if (lastOffset_ == offset) return;
    lastOffset_ = offset;
    setter_(this, offset);
}

ScreenWithTrafficLights::ScreenWithTrafficLights(QWidget* child, QWidget* parent)
    : QWidget(parent), child_(child), lights_(new TrafficLights(this)) {
    child_->setParent(this);
    // The circles stand where they belong from the start, not only once the screen is first
    // resized: a screen made while its window is not yet shown gets no resize until it shows.
    lights_->move(lightsAt_);
    lights_->raise();
}

void ScreenWithTrafficLights::resizeEvent(QResizeEvent*) {
    child_->setGeometry(rect());
    lights_->move(lightsAt_);
}

void ScreenWithTrafficLights::setLightsAt(QPoint at) {
    lightsAt_ = at;
    lights_->move(lightsAt_);
}

}  // namespace quillane
