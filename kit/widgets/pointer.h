#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMouseEvent;
class QSinglePointEvent;

namespace kit {

// Whether a pointer event comes of a touch screen's device.
bool fromATouchScreen(const QSinglePointEvent& event);
// Whether a mouse event comes of a finger: a touch screen's, or one Qt made of a touch. A finger
// gives no hover.
bool ofAFinger(const QMouseEvent& event);

// What the application last heard of the pointer, without asking the window system (a round
// trip): where on the screen it was at the last mouse, wheel or enter event the window system
// gave a window (unknown during a drag, whose moves carry no screen position, and before the
// first), and whether that input came of a finger. The pointer resting over a window sends
// nothing new, so that is where it rests. Events sent to widgets alone are no news of it.
// Listening starts at the first call of any of these.
void listenToThePointer();
std::optional<QPoint> lastHeardPointerPosition();
bool lastPointerWasFinger();

class WindowContext;

// One step of a pointer sequence, as the window saw it.
struct PointerEvent {
    enum class Kind { down, move, up, cancel };
    Kind kind = Kind::down;
    QPointF globalPosition;
    QPointF windowPosition;  // in the window root's coordinates
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    int clickCount = 1;  // a down event: 2 for the second press of a double click
};

class DragRecognizer;
class TapListener;

// The pointer arena of one window. It sees every mouse event of the window before any widget
// does and decides who owns a pointer sequence:
// - a press is delivered by Qt to the innermost widget under it, so the innermost tap wins while
//   the pointer stays within the slop of where it went down;
// - once it moves past the slop, the innermost drag recognizer around the press claims the
//   pointer: every tap that took the press is rejected (no click follows), and later moves go to
//   the drag alone;
// - window-wide routes see every event (tooltips, outside-press handling);
// - tap regions are told of presses outside their group.
class PointerArena final : public QObject {
    Q_OBJECT
public:
    explicit PointerArena(WindowContext& context);
    ~PointerArena() override;

    // Distance the pointer may move from where it went down and still count as a tap.
    static double slop();

    // A tap member that took the current press: `reject` runs when a drag claims the pointer.
    void joinTap(QObject* member, std::function<void()> reject);

    using Route = std::function<void(const PointerEvent&)>;
    // A route for every pointer event of the window, before the widgets; it stays until the
    // returned handle is released.
    std::shared_ptr<void> addRoute(Route route);

    // Gives the current press to a recognizer that won it without a drag (a long press): every
    // tap that took it is rejected, so no click follows the release.
    void rejectTaps();

    // The widget the current press went to, while a button is held.
    QWidget* pressTarget() const { return target_; }
    bool isClaimed() const { return claimed_ != nullptr; }

    // Installs the application-wide filter that hands mouse events to the arenas (once).
    static void ensureDispatcher();
    // Handles one mouse event on its way to `receiver`; true when it goes no further.
    bool handle(QObject* receiver, QEvent* event);

private:
    struct Member {
        QPointer<QObject> object;
        std::function<void()> reject;
    };
    struct RouteEntry {
        std::uint64_t id;
        Route route;
    };
    void down(const PointerEvent& event, QWidget* target);
    bool move(const PointerEvent& event);
    void up(const PointerEvent& event);
    void cancel();
    void dispatchRoutes(const PointerEvent& event);
    void dispatchTapRegions(const PointerEvent& event, QWidget* target, bool& consume);
    void reset();

    WindowContext& context_;
    QPointer<QWidget> target_;
    QPointF downGlobal_;
    std::vector<Member> taps_;
    std::vector<QPointer<DragRecognizer>> drags_;  // innermost first
    std::vector<QPointer<TapListener>> listeners_;  // tap listeners following this press
    QPointer<DragRecognizer> claimed_;
    std::vector<RouteEntry> routes_;
    std::uint64_t nextRoute_ = 1;
    // Qt hands one mouse event to the window and then to each widget it propagates through; the
    // arena acts on the first of them.
    struct Seen {
        int type = 0;
        std::uint64_t timestamp = 0;
        QPointF global;
        int buttons = 0;
        friend bool operator==(const Seen&, const Seen&) = default;
    } lastSeen_;
};

// A passive tap recognizer on `host`: follows presses that go down inside it (on it or on a
// widget inside it) without taking them from the widgets that do, so it sees presses on buttons
// inside it too. tap-down at the press, tap at a release inside the host, tap-cancel when the
// release is outside or a drag claims the pointer. Disabled, it reports no tap-down and no tap,
// but a release still reports tap-up.
class TapListener final : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const PointerEvent&)> onTapDown;
        std::function<void(const PointerEvent&)> onTapUp;  // any release of a followed press
        std::function<void()> onTap;
        std::function<void()> onTapCancel;
    };
    TapListener(QWidget* host, Callbacks callbacks);
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    QWidget* host() const { return host_; }

private:
    friend class PointerArena;
    void deliver(const PointerEvent& event, bool inside);
    void rejected();

    QPointer<QWidget> host_;
    Callbacks callbacks_;
    bool enabled_ = true;
    bool following_ = false;
};

// Follows presses inside `host`; past the slop along its axis it may claim the pointer (the
// innermost recognizer around the press wins), and then gets the moves and the end.
class DragRecognizer final : public QObject {
    Q_OBJECT
public:
    enum class Axis { both, horizontal, vertical };
    struct Callbacks {
        std::function<void(QPointF downGlobal)> onStart;
        std::function<void(QPointF delta, QPointF global)> onUpdate;
        std::function<void()> onEnd;
        std::function<void()> onCancel;
    };
    DragRecognizer(QWidget* host, Axis axis, Callbacks callbacks);
    QWidget* host() const { return host_; }
    Axis axis() const { return axis_; }
    bool isDragging() const { return dragging_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

private:
    friend class PointerArena;
    bool pastSlop(QPointF delta) const;

    QPointer<QWidget> host_;
    Axis axis_;
    Callbacks callbacks_;
    bool enabled_ = true;
    bool dragging_ = false;
    QPointF last_;
};

// A region of the window that belongs to a group: a press on any member of the group (its
// widget or a widget inside it) is inside for every member; a press elsewhere in the window is
// an outside press for each member, which its handler hears (and, with `consumeOutsideTaps`,
// the press reaches nothing else). An empty group id makes a group of the region alone. The
// region is hit where its widget's subtree is hit.
class TapRegion final : public QObject {
    Q_OBJECT
public:
    struct Props {
        QString groupId;
        bool enabled = true;
        bool consumeOutsideTaps = false;
        std::function<void(const PointerEvent&)> onTapOutside;
        std::function<void(const PointerEvent&)> onTapInside;
    };
    TapRegion(QWidget* host, Props props);
    void setProps(Props props) { props_ = std::move(props); }
    const Props& props() const { return props_; }
    QWidget* host() const { return host_; }
    // The region attached to `widget` itself, if any.
    static TapRegion* on(const QWidget* widget);

private:
    QPointer<QWidget> host_;
    Props props_;
};

// What part of a widget shows: the fraction of its area inside every ancestor and the window,
// and that visible part in the widget's coordinates. Hidden: fraction 0, empty bounds.
struct VisibilityInfo {
    double visibleFraction = 0;
    QRectF visibleBounds;
    QSizeF size;
    friend bool operator==(const VisibilityInfo&, const VisibilityInfo&) = default;
};
VisibilityInfo visibilityOf(const QWidget* widget);

// Reports a widget's visibility at the end of every frame in which it changed: moving,
// resizing, showing or hiding the widget or any ancestor (a scroll view moving its content)
// asks for a frame.
class VisibilityReporter final : public QObject {
    Q_OBJECT
public:
    VisibilityReporter(QWidget* host, std::function<void(const VisibilityInfo&)> onChanged);
    const VisibilityInfo& last() const { return last_; }
    // Measures now and reports when it differs from the last report.
    void evaluate();

private:
    void schedule();

    QPointer<QWidget> host_;
    std::function<void(const VisibilityInfo&)> onChanged_;
    VisibilityInfo last_;
    bool reported_ = false;
    bool pending_ = false;
};

}  // namespace kit
