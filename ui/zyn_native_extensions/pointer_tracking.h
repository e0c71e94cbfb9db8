#pragma once

// Pointer facts other views consult (the device kind of the last pointer event, the pointers
// down on multi-touch areas) and the delayed single-drag recogniser that turns a held pointer
// into a drag.

#include "ui/zyn_utils/change_notifier.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class QPointerEvent;

namespace kit {
class EngineInstance;
class Timer;
}

namespace zyn {

enum class PointerKind { mouse, touch, stylus, invertedStylus, trackpad, unknown };
// The kind of the device an event came from.
PointerKind pointerKindOf(const QPointerEvent& event);

// The device kind of the engine's last pointer event (mouse at first); every pointer event of
// the application passes it before the views see it, and one of unknown kind changes nothing.
class PointerDeviceKindDetector final : public QObject {
public:
    static PointerDeviceKindDetector& instance(kit::EngineInstance& engine);
    PointerDeviceKindDetector();
    ~PointerDeviceKindDetector() override;

    PointerKind kind() const { return kind_; }
    SimpleNotifier& changed() { return changed_; }
    void observe(PointerKind kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PointerKind kind_ = PointerKind::mouse;
    SimpleNotifier changed_;
};

// A view whose touches count in the engine's shared set of pointers down.
class MultiTouchDetector final : public QWidget {
public:
    MultiTouchDetector(kit::EngineInstance& engine, QWidget* child, QWidget* parent = nullptr);
    ~MultiTouchDetector() override;
    // More than one pointer down on any of the engine's detectors.
    static bool isMultiTouchActive(kit::EngineInstance& engine);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Follows the points begun on it through its window's touch router, which takes no touch, so
    // the primary finger still reaches the widgets inside as a mouse.
    void follow();
    void forgetPoints();

    kit::EngineInstance& engine_;
    QPointer<QWidget> child_;
    QPointer<QWidget> window_;
    std::shared_ptr<void> recognizer_;
    std::set<std::pair<const void*, int>> down_;
};

struct SingleDragUpdateDetails {
    QPointF globalPosition;
};
struct SingleDragEndDetails {
    QPointF velocity;
};

// What a recogniser drives: the drag objects of the drag interaction.
class SingleDrag {
public:
    virtual ~SingleDrag() = default;
    virtual void update(const SingleDragUpdateDetails& details) = 0;
    virtual void end(const SingleDragEndDetails& details) = 0;
    virtual void cancel() = 0;
    virtual void longPressRecognized() = 0;
};

// A long press that begins a drag 150 ms after the pointer went down and tells it when the press
// is recognised (300 ms). The owner feeds it the pointer's down, moves, release, cancel and the
// arena's rejection; timers are the engine's.
class SingleDragDelayedGestureRecognizer {
public:
    static constexpr std::chrono::milliseconds dragDelay{150};
    static constexpr std::chrono::milliseconds longPressDuration{300};
    using StartDrag = std::function<std::shared_ptr<SingleDrag>(QPointF globalPosition)>;
    using IsDraggable = std::function<bool(QPointF position)>;

    SingleDragDelayedGestureRecognizer(StartDrag start, IsDraggable isDraggable = {});
    ~SingleDragDelayedGestureRecognizer();

    // False when the pointer is refused (the draggability test says no), else the press begins.
    // The events' own times (milliseconds), where known, decide the long press as well as the
    // timers do: a busy event loop may hand over the lift before the timers have run.
    bool addPointer(int pointer, QPointF globalPosition, std::optional<quint64> timestampMs = std::nullopt);
    std::optional<int> acceptedPointer() const { return pointer_; }
    void move(QPointF globalPosition);
    void release(QPointF velocity, std::optional<quint64> timestampMs = std::nullopt);
    // The gesture ended before its end: a cancel that is not a rejection ends a drag that began
    // and was not recognised; every cancel then cancels what is left.
    void cancel(bool rejected = false);
    void reject() { cancel(true); }

private:
    void clear();
    // Runs the timers that are still due now, in their order (the drag's start, then the long press).
    void catchUp();

    StartDrag start_;
    IsDraggable isDraggable_;
    std::optional<int> pointer_;
    QPointF downAt_;
    std::optional<quint64> downTimestamp_;
    std::shared_ptr<SingleDrag> drag_;
    std::shared_ptr<kit::Timer> delay_;
    std::shared_ptr<kit::Timer> longPress_;
    bool recognized_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zyn
