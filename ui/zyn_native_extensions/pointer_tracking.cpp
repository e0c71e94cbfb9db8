/*
 * Tracks which kind of pointer is in use, how many touch points are down across an engine's
 * detectors, and whether a held pointer becomes a drag. An event filter on the application feeds
 * the kind detector, which notifies on a change. Each multi-touch widget listens to its window's
 * touch router and writes into a set kept on the engine. The recognizer runs two timers from the
 * moment a pointer is added: one creates the drag, the other marks the long press, and only after
 * that do moves reach the drag.
 */
#include "ui/zyn_native_extensions/pointer_tracking.h"

#include "kit/async/clock.h"
#include "kit/engine/engine_instance.h"
#include "kit/widgets/touch_router.h"

#include <QApplication>
#include <QPointerEvent>
#include <QPointingDevice>

namespace zyn {

namespace {

// How far a held pointer may wander before its long press gives way to another gesture.
constexpr double kTouchSlop = 18;

// The pointers down on the engine's multi-touch detectors.
struct ActivePointers {
    // The router's address is part of the key, so point 0 under two routers counts as two
    // pointers, while two detectors reporting the same point of one router share one entry.
    std::set<std::pair<const void*, int>> ids;
};

ActivePointers& activePointers(kit::EngineInstance& engine) {
    return engine.object<ActivePointers>([] { return std::make_shared<ActivePointers>(); });
}

// Guards the static_cast in eventFilter(): each type listed here arrives as a QPointerEvent
// subclass, and adding one that does not would make that cast invalid.
bool isPointerEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

}  // namespace

// An event without a device, or with a device type not listed, gives unknown, which observe()
// ignores, so the last known kind stands.
PointerKind pointerKindOf(const QPointerEvent& event) {
    const QPointingDevice* device = event.pointingDevice();
    if (!device) return PointerKind::unknown;
    switch (device->type()) {
    case QInputDevice::DeviceType::Mouse: return PointerKind::mouse;
    case QInputDevice::DeviceType::TouchScreen: return PointerKind::touch;
    case QInputDevice::DeviceType::TouchPad: return PointerKind::trackpad;
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush:
        return device->pointerType() == QPointingDevice::PointerType::Eraser ? PointerKind::invertedStylus : PointerKind::stylus;
    default: return PointerKind::unknown;
    }
}

// --- device kind -----------------------------------------------------------------------------

PointerDeviceKindDetector& PointerDeviceKindDetector::instance(kit::EngineInstance& engine) {
    return engine.object<PointerDeviceKindDetector>([] { return std::make_shared<PointerDeviceKindDetector>(); });
}

PointerDeviceKindDetector::PointerDeviceKindDetector() {
    if (qApp) qApp->installEventFilter(this);
}

PointerDeviceKindDetector::~PointerDeviceKindDetector() {
    if (qApp) qApp->removeEventFilter(this);
    changed_.dispose();
}

// With mouse current, the sequence mouse, unknown, touch notifies once, at touch. The new kind is
// stored first, so a listener that reads it sees the new value.
void PointerDeviceKindDetector::observe(PointerKind kind) {
    if (kind == PointerKind::unknown || kind == kind_) return;
    kind_ = kind;
    changed_.notify();
}

bool PointerDeviceKindDetector::eventFilter(QObject* watched, QEvent* event) {
    // Each event once, at the window it reached first (Qt passes a widget's events on to the
    // widgets under it too).
    if (isPointerEvent(event->type()) && watched->isWindowType()) observe(pointerKindOf(*static_cast<QPointerEvent*>(event)));
    // The base filter returns false, so events are only watched here and still reach their
    // targets.
    return QObject::eventFilter(watched, event);
}

// --- multi-touch -----------------------------------------------------------------------------

MultiTouchDetector::MultiTouchDetector(kit::EngineInstance& engine, QWidget* child, QWidget* parent)
    : QWidget(parent), engine_(engine), child_(child) {
    child_->setParent(this);
}

MultiTouchDetector::~MultiTouchDetector() { forgetPoints(); }

bool MultiTouchDetector::isMultiTouchActive(kit::EngineInstance& engine) { return activePointers(engine).ids.size() > 1; }

void MultiTouchDetector::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (child_) child_->setGeometry(rect());
}

// Takes out only the points this detector added. Without this, a detector destroyed or moved with
// a finger down would leave its id in the shared set and keep the count too high.
void MultiTouchDetector::forgetPoints() {
    auto& ids = activePointers(engine_).ids;
    for (const auto& id : down_) ids.erase(id);
    down_.clear();
}

// A repeated show in the same window returns at once, which keeps the points already down.
void MultiTouchDetector::follow() {
    if (recognizer_ && window_ == window()) return;
    // Moved to another window: the points it followed there are over for it.
    forgetPoints();
    window_ = window();
    kit::TouchRouter& router = kit::TouchRouter::of(this);
    // Kept as a plain address for the key; the callback never dereferences it.
    const void* routerKey = &router;
    recognizer_ = router.addRecognizer(this, [this, routerKey](const kit::TouchPointEvent& point) {
        const std::pair<const void*, int> id{routerKey, point.id};
        auto& ids = activePointers(engine_).ids;
        if (point.kind == kit::TouchPointEvent::Kind::down) {
            ids.insert(id);
            down_.insert(id);
        } else if (point.kind == kit::TouchPointEvent::Kind::up || point.kind == kit::TouchPointEvent::Kind::cancel) {
            ids.erase(id);
            down_.erase(id);
        }
    });
}

bool MultiTouchDetector::event(QEvent* event) {
    // Qt hides a widget when it is reparented, so a move to another window is followed by a new
    // show, and the window is checked again here.
    if (event->type() == QEvent::Show) follow();
    return QWidget::event(event);
}

// --- delayed single drag ---------------------------------------------------------------------

SingleDragDelayedGestureRecognizer::SingleDragDelayedGestureRecognizer(StartDrag start, IsDraggable isDraggable)
    : start_(std::move(start)), isDraggable_(std::move(isDraggable)) {}

SingleDragDelayedGestureRecognizer::~SingleDragDelayedGestureRecognizer() {
    cancel(false);
    // The timer callbacks test this token before touching the object, so one that runs late does
    // nothing.
    alive_.reset();
}

bool SingleDragDelayedGestureRecognizer::addPointer(int pointer, QPointF globalPosition, std::optional<quint64> timestampMs) {
    if (isDraggable_ && !isDraggable_(globalPosition)) return false;
    // Stops the timers of an earlier pointer. It must come before the assignments below, because
    // it also empties pointer_ and downTimestamp_.
    clear();
    pointer_ = pointer;
    downAt_ = globalPosition;
    downTimestamp_ = timestampMs;
    recognized_ = false;
    std::weak_ptr<bool> alive = alive_;
    delay_ = kit::currentTimers().startTimer(std::chrono::duration_cast<kit::Micros>(dragDelay), [this, alive] {
        if (alive.expired()) return;
        // An empty delay_ tells catchUp() that this step has run, so the drag is not started
        // twice.
        delay_.reset();
        drag_ = start_ ? start_(downAt_) : nullptr;
    });
    longPress_ = kit::currentTimers().startTimer(std::chrono::duration_cast<kit::Micros>(longPressDuration), [this, alive] {
        if (alive.expired()) return;
        longPress_.reset();
        recognized_ = true;
        if (drag_) drag_->longPressRecognized();
    });
    return true;
}

// The slop is measured from the down position, not from the last move: from (100, 100), a move to
// (110, 110) is about 14.1 away and keeps waiting, while (113, 113) is about 18.4 away and
// rejects. Once recognised there is no limit.
void SingleDragDelayedGestureRecognizer::move(QPointF globalPosition) {
    if (!pointer_) return;
    if (!recognized_) {
        // Wandering off before the press is recognised hands the pointer to another gesture.
        if (QLineF(downAt_, globalPosition).length() > kTouchSlop) reject();
        return;
    }
    if (drag_) drag_->update(SingleDragUpdateDetails{globalPosition});
}

// The timestamps are unsigned, so their order is tested before subtracting; a release stamped
// before its press would otherwise wrap to a huge hold time. The velocity reaches the drag only
// after recognition.
void SingleDragDelayedGestureRecognizer::release(QPointF velocity, std::optional<quint64> timestampMs) {
    if (!pointer_) return;
    // Held past the long press by the events' own times while the timers have not run yet (the
    // loop was busy): the press is the long press it was.
    if (!recognized_ && timestampMs && downTimestamp_ && *timestampMs >= *downTimestamp_ &&
        *timestampMs - *downTimestamp_ >= quint64(longPressDuration.count()))
        catchUp();
    if (!recognized_) {
        // Released before recognition: the long press ends as a cancel that is not a rejection.
        cancel(false);
        return;
    }
    // drag_ is emptied before end() runs, so a call back into this object from there cannot end
    // the same drag again.
    if (auto drag = std::exchange(drag_, nullptr)) drag->end(SingleDragEndDetails{velocity});
    clear();
}

// Before recognition, a cancel that is not a rejection ends the drag with zero velocity, and the
// second exchange then finds nothing. A rejection, or a cancel after recognition, reaches the drag
// as cancel().
void SingleDragDelayedGestureRecognizer::cancel(bool rejected) {
    if (!rejected && !recognized_) {
        if (auto drag = std::exchange(drag_, nullptr)) drag->end(SingleDragEndDetails{QPointF()});
    }
    if (auto drag = std::exchange(drag_, nullptr)) drag->cancel();
    clear();
}

// Runs the pending timer steps by hand, the drag's start first, since the long press is reported
// to the drag it creates. A step whose timer has already fired is skipped.
void SingleDragDelayedGestureRecognizer::catchUp() {
    if (delay_) {
        std::exchange(delay_, nullptr)->cancel();
        drag_ = start_ ? start_(downAt_) : nullptr;
    }
    if (longPress_) {
        std::exchange(longPress_, nullptr)->cancel();
        recognized_ = true;
        if (drag_) drag_->longPressRecognized();
    }
}

// With pointer_ empty, move() and release() return at once. recognized_ keeps its value until the
// next addPointer() resets it.
void SingleDragDelayedGestureRecognizer::clear() {
    if (delay_) std::exchange(delay_, nullptr)->cancel();
    if (longPress_) std::exchange(longPress_, nullptr)->cancel();
    pointer_.reset();
    downTimestamp_.reset();
}

}  // namespace zyn
