/*
 * Turns the application's mouse events into taps, drags, outside presses and hover data, and
 * measures how much of a widget shows. Two filters on the application feed it: one only records
 * the last position and whether it came of a finger, the other finds the window of each mouse
 * event and hands the event to that window's arena. In the arena a press runs the routes, then the
 * tap regions, and then gathers the listeners and drags around the widget it hit. Moves and the
 * release work on what that press gathered, until reset() drops it. The visibility part at the end
 * stands apart from the arena and measures after a frame.
 */
#include "kit/widgets/pointer.h"

#include "kit/widgets/layout_chain_watcher.h"

#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/window_context.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QSet>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

namespace kit {

bool fromATouchScreen(const QSinglePointEvent& event) {
    return event.pointingDevice() && event.pointingDevice()->type() == QInputDevice::DeviceType::TouchScreen;
}

bool ofAFinger(const QMouseEvent& event) {
    return event.source() != Qt::MouseEventNotSynthesized || fromATouchScreen(event);
}

namespace {

class PointerSource final : public QObject {
public:
    static PointerSource* instance() {
        // The filter is a child of the application and dies with it. The QPointer then turns null,
        // so a late caller gets null instead of a dangling pointer, which is why the readers below
        // check for it.
        static QPointer<PointerSource> source;
        if (!source && qApp) {
            source = new PointerSource(qApp);
            qApp->installEventFilter(source);
        }
        return source;
    }
    bool finger = false;
    std::optional<QPoint> global;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto& mouse = *static_cast<const QMouseEvent*>(event);
            finger = ofAFinger(mouse);
            if (receiver->isWindowType()) global = mouse.globalPosition().toPoint();
            break;
        }
        case QEvent::Wheel:
            if (receiver->isWindowType()) global = static_cast<const QWheelEvent*>(event)->globalPosition().toPoint();
            break;
        case QEvent::Enter:
            // The cast is checked because an event of type Enter may be a plain QEvent without a
            // position.
            if (const auto* enter = dynamic_cast<const QEnterEvent*>(event); enter && receiver->isWindowType())
                global = enter->globalPosition().toPoint();
            break;
        case QEvent::TouchBegin:
            finger = true;
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // From here lastHeardPointerPosition() gives nothing until a window gets its next
            // mouse, wheel or enter event.
            global.reset();
            break;
        default:
            break;
        }
        return false;
    }

private:
    using QObject::QObject;
};

}  // namespace

void listenToThePointer() { PointerSource::instance(); }

std::optional<QPoint> lastHeardPointerPosition() {
    const PointerSource* source = PointerSource::instance();
    return source ? source->global : std::nullopt;
}

bool lastPointerWasFinger() {
    const PointerSource* source = PointerSource::instance();
    return source && source->finger;
}

namespace {

// Guards the cast to QMouseEvent in PointerArena::handle, so it may name only types that Qt
// delivers as that class.
bool isMouse(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
           type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
}

// The mapped point is rounded to a whole pixel first: in a host 100 wide, x = 99.4 becomes 99 and
// is inside, x = 99.6 becomes 100 and is outside.
bool contains(const QWidget* host, QPointF global) {
    return host->rect().contains(host->mapFromGlobal(global).toPoint());
}

// Finds recognizers attached to this very widget, since their constructors make them children of
// their host. Those of nested widgets are left out, so a walk up the parents meets each one once.
template <class T>
std::vector<T*> directChildren(const QWidget* widget) {
    std::vector<T*> found;
    for (QObject* child : widget->children()) {
        if (auto* typed = qobject_cast<T*>(child)) found.push_back(typed);
    }
    return found;
}

// Hands each mouse event of the application to the arena of its window (creating the window's
// context on first use), before any widget sees it.
class PointerDispatcher final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!isMouse(event->type())) return false;
        QWidget* root = nullptr;
        if (watched->isWidgetType()) {
            root = static_cast<QWidget*>(watched)->window();
        } else if (watched->isWindowType()) {
            // The widget of a window by its native id (a hash lookup, on every mouse move).
            auto* window = static_cast<QWindow*>(watched);
            // winId() would create the native window if there were none yet, so a window without a
            // platform handle is passed over.
            if (window->handle()) {
                QWidget* widget = QWidget::find(window->winId());
                if (widget && widget->windowHandle() == window) root = widget;
            }
        }
        if (!root) return false;
        return WindowContext::of(root).pointerArena().handle(watched, event);
    }
};

}  // namespace

void PointerArena::ensureDispatcher() {
    static PointerDispatcher* dispatcher = nullptr;
    if (dispatcher || !qApp) return;
    dispatcher = new PointerDispatcher;
    dispatcher->setParent(qApp);
    qApp->installEventFilter(dispatcher);
}

PointerArena::PointerArena(WindowContext& context) : QObject(&context), context_(context) {
    ensureDispatcher();
}

PointerArena::~PointerArena() = default;

double PointerArena::slop() { return QGuiApplication::styleHints()->startDragDistance(); }

// Must be called after down() has run for the press, as that empties the list. A widget that joins
// while handling its press event fulfils this, because the arena sees the event first.
void PointerArena::joinTap(QObject* member, std::function<void()> reject) {
    taps_.push_back({member, std::move(reject)});
}

std::shared_ptr<void> PointerArena::addRoute(Route route) {
    const std::uint64_t id = nextRoute_++;
    routes_.push_back({id, std::move(route)});
    QPointer<PointerArena> self(this);
    // The shared pointer holds null and exists for its deleter, which runs when the last copy
    // goes. The handle therefore tests false even while the route is active. The weak reference
    // lets a handle outlive the arena.
    return std::shared_ptr<void>(nullptr, [self, id](void*) {
        if (!self) return;
        std::erase_if(self->routes_, [id](const RouteEntry& entry) { return entry.id == id; });
    });
}

bool PointerArena::handle(QObject* receiver, QEvent* event) {
    QWidget* root = context_.root();
    if (!root || !root->isWindow()) return false;
    QWidget* target = nullptr;
    if (receiver->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(receiver);
        if (widget->window() != root) return false;
        target = widget;
    } else if (receiver != root->windowHandle()) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const Seen seen{int(event->type()), mouse->timestamp(), mouse->globalPosition(), int(mouse->buttons())};
    // A press that reaches the window and then a button has the same type, time, position and
    // buttons both times. The repeat returns false and travels on; without this check the routes
    // and down() would run once per receiver.
    if (seen == lastSeen_) return false;
    lastSeen_ = seen;

    PointerEvent pointer;
    pointer.globalPosition = mouse->globalPosition();
    pointer.windowPosition = root->mapFromGlobal(mouse->globalPosition());
    pointer.button = mouse->button();
    pointer.buttons = mouse->buttons();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        pointer.kind = PointerEvent::Kind::down;
        pointer.clickCount = event->type() == QEvent::MouseButtonDblClick ? 2 : 1;
        // An event caught at the window names no widget yet, so the innermost child under the
        // point is looked up; a press on bare background belongs to the root.
        if (!target) target = root->childAt(pointer.windowPosition.toPoint());
        if (!target) target = root;
        dispatchRoutes(pointer);
        bool consume = false;
        dispatchTapRegions(pointer, target, consume);
        // A consumed press stops before down(), so no listener or drag follows it, though the
        // routes have already heard it.
        if (consume) return true;
        // Routes and tap regions hear presses of any button, but only the left one starts a tap or
        // drag sequence.
        if (pointer.button == Qt::LeftButton) down(pointer, target);
        return false;
    }
    case QEvent::MouseMove:
        pointer.kind = PointerEvent::Kind::move;
        dispatchRoutes(pointer);
        return move(pointer);
    case QEvent::MouseButtonRelease:
        pointer.kind = PointerEvent::Kind::up;
        dispatchRoutes(pointer);
        if (pointer.button == Qt::LeftButton) up(pointer);
        // The release goes on to the widgets even after a drag, so taps that joined must have been
        // rejected by then to give no click.
        return false;
    default: return false;
    }
}

void PointerArena::dispatchRoutes(const PointerEvent& event) {
    // A route may add or remove routes while it runs: call a copy.
    const std::vector<RouteEntry> routes = routes_;
    // A route removed by an earlier one in this loop still hears this event; one added here hears
    // the next.
    for (const RouteEntry& entry : routes) context_.call([&] { entry.route(event); });
}

// Works in two passes: the groups that were hit are collected before any handler runs, because a
// region early in the list may be inside only through a later member. If a button and its popup
// share a group, a press in the popup is inside for both, and outside for a region of another
// group.
void PointerArena::dispatchTapRegions(const PointerEvent& event, QWidget* target, bool& consume) {
    QWidget* root = context_.root();
    std::vector<QPointer<TapRegion>> regions;
    for (TapRegion* region : root->findChildren<TapRegion*>()) {
        if (region->host() && region->props().enabled && region->host()->isVisible()) regions.emplace_back(region);
    }
    if (regions.empty()) return;
    // A region without a group id gets a key made of its own address, so two such regions never
    // count as one group.
    auto groupOf = [](const TapRegion* region) {
        return region->props().groupId.isEmpty()
                   ? QStringLiteral("\x01%1").arg(quintptr(region), 0, 16)
                   : region->props().groupId;
    };
    QSet<QString> hit;
    for (const auto& region : regions) {
        QWidget* host = region->host();
        if (target == host || host->isAncestorOf(target)) hit.insert(groupOf(region));
    }
    for (const auto& region : regions) {
        // A handler called earlier in this loop may have destroyed this region.
        if (!region) continue;
        const bool inside = hit.contains(groupOf(region));
        // Copied so that a handler may replace the region's props or destroy the region while it
        // runs.
        const TapRegion::Props props = region->props();
        if (inside) {
            if (props.onTapInside) context_.call([&] { props.onTapInside(event); });
        } else {
            if (props.onTapOutside) context_.call([&] { props.onTapOutside(event); });
            // The loop goes on after this, so the remaining regions still hear of the press.
            if (props.consumeOutsideTaps) consume = true;
        }
    }
}

void PointerArena::down(const PointerEvent& event, QWidget* target) {
    // A second press while one is held (another button's sequence ended unseen) starts afresh.
    if (claimed_) cancel();
    reset();
    target_ = target;
    downGlobal_ = event.globalPosition;
    // Walks from the pressed widget up to and including its window. This order makes drags_
    // innermost first, and move() relies on it when it takes the first match.
    for (QWidget* widget = target; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        for (DragRecognizer* drag : directChildren<DragRecognizer>(widget)) {
            if (drag->enabled_ && contains(widget, event.globalPosition)) drags_.emplace_back(drag);
        }
        for (TapListener* listener : directChildren<TapListener>(widget)) {
            if (!contains(widget, event.globalPosition)) continue;
            // Disabled listeners are kept as well, since deliver() still reports their tap-up.
            // Adding before delivering lets a tap-down handler that calls rejectTaps() reach this
            // listener too.
            listeners_.emplace_back(listener);
            listener->deliver(event, true);
        }
    }
}

// With a slop of 10 and a press at x = 100, a move to 105 does nothing. A move to 112 claims the
// pointer: onStart gets the press point and onUpdate a delta of 12. A further move to 115 gives 3,
// so the deltas add up to the whole distance from the press.
bool PointerArena::move(const PointerEvent& event) {
    if (!target_ || !(event.buttons & Qt::LeftButton)) return false;
    if (claimed_) {
        const QPointF delta = event.globalPosition - claimed_->last_;
        claimed_->last_ = event.globalPosition;
        if (claimed_->callbacks_.onUpdate) {
            // Called through a copy, as the handler may destroy the recognizer that owns the
            // function.
            auto update = claimed_->callbacks_.onUpdate;
            context_.call([&] { update(delta, event.globalPosition); });
        }
        return true;
    }
    const QPointF delta = event.globalPosition - downGlobal_;
    for (const auto& drag : drags_) {
        if (!drag || !drag->pastSlop(delta)) continue;
        // The claim is recorded before the taps are rejected, so a reject callback already finds
        // isClaimed() true.
        claimed_ = drag;
        drag->dragging_ = true;
        drag->last_ = event.globalPosition;
        rejectTaps();
        const auto callbacks = drag->callbacks_;
        if (callbacks.onStart) context_.call([&] { callbacks.onStart(downGlobal_); });
        if (callbacks.onUpdate) context_.call([&] { callbacks.onUpdate(delta, event.globalPosition); });
        return true;
    }
    return false;
}

// Both lists are moved out before anyone is called, so callbacks can change them freely and nobody
// is rejected twice. As up() then finds no listeners, the release brings them no tap-up either.
void PointerArena::rejectTaps() {
    // The taps that took the press lose it: no click follows.
    const auto taps = std::move(taps_);
    taps_.clear();
    for (const Member& member : taps) {
        if (member.object && member.reject) context_.call(member.reject);
    }
    const auto listeners = std::move(listeners_);
    listeners_.clear();
    for (const auto& listener : listeners) {
        if (listener) listener->rejected();
    }
}

void PointerArena::up(const PointerEvent& event) {
    if (!target_) return;
    if (claimed_) {
        // Cleared before onEnd, so isDragging() is already false inside the handler.
        claimed_->dragging_ = false;
        const auto onEnd = claimed_->callbacks_.onEnd;
        if (onEnd) context_.call(onEnd);
    } else {
        const auto listeners = listeners_;
        for (const auto& listener : listeners) {
            if (listener && listener->host()) listener->deliver(event, contains(listener->host(), event.globalPosition));
        }
    }
    // Comes last, so pressTarget() still answers during the callbacks. Joined taps are dropped
    // without a reject, as their widgets get the release next.
    reset();
}

void PointerArena::cancel() {
    if (claimed_) {
        claimed_->dragging_ = false;
        const auto onCancel = claimed_->callbacks_.onCancel;
        if (onCancel) context_.call(onCancel);
    }
    for (const auto& listener : listeners_) {
        if (listener) listener->rejected();
    }
    reset();
}

// Drops the sequence without telling anyone; up() and cancel() make their calls first.
void PointerArena::reset() {
    target_ = nullptr;
    taps_.clear();
    drags_.clear();
    listeners_.clear();
    claimed_ = nullptr;
}

TapListener::TapListener(QWidget* host, Callbacks callbacks)
    : QObject(host), host_(host), callbacks_(std::move(callbacks)) {
    PointerArena::ensureDispatcher();
}

void TapListener::deliver(const PointerEvent& event, bool inside) {
    WindowContext& context = WindowContext::of(host_);
    if (event.kind == PointerEvent::Kind::down) {
        // Whether a press counts is settled here: a listener disabled at the press reports no tap
        // at the release, even if it has been enabled since.
        following_ = enabled_;
        if (enabled_ && callbacks_.onTapDown) context.call([&] { callbacks_.onTapDown(event); });
        return;
    }
    if (event.kind != PointerEvent::Kind::up) return;
    const bool wasFollowing = following_;
    // Cleared before the callbacks, so a rejection arriving from within one of them does nothing.
    following_ = false;
    if (callbacks_.onTapUp) context.call([&] { callbacks_.onTapUp(event); });
    if (!wasFollowing) return;
    // Reads the enabled state after onTapUp has run. A listener disabled during the press, or by
    // that handler, reports a cancel instead of a tap.
    if (inside && enabled_) {
        if (callbacks_.onTap) context.call(callbacks_.onTap);
    } else if (callbacks_.onTapCancel) {
        context.call(callbacks_.onTapCancel);
    }
}

void TapListener::rejected() {
    if (!following_) return;
    following_ = false;
    if (callbacks_.onTapCancel) WindowContext::of(host_).call(callbacks_.onTapCancel);
}

DragRecognizer::DragRecognizer(QWidget* host, Axis axis, Callbacks callbacks)
    : QObject(host), host_(host), axis_(axis), callbacks_(std::move(callbacks)) {
    PointerArena::ensureDispatcher();
}

// A distance equal to the slop is not yet past it. With a slop of 10, a move of 8 across and 7
// down is about 10.6 long, so it passes for both axes together but for neither alone.
bool DragRecognizer::pastSlop(QPointF delta) const {
    const double slop = PointerArena::slop();
    switch (axis_) {
    case Axis::horizontal: return std::abs(delta.x()) > slop;
    case Axis::vertical: return std::abs(delta.y()) > slop;
    case Axis::both: return std::hypot(delta.x(), delta.y()) > slop;
    }
    return false;
}

TapRegion::TapRegion(QWidget* host, Props props) : QObject(host), host_(host), props_(std::move(props)) {
    PointerArena::ensureDispatcher();
}

TapRegion* TapRegion::on(const QWidget* widget) {
    for (TapRegion* region : directChildren<TapRegion>(widget)) return region;
    return nullptr;
}

VisibilityInfo visibilityOf(const QWidget* widget) {
    VisibilityInfo info;
    info.size = widget->size();
    // An empty widget returns here too, which keeps the area division below from dividing by zero.
    // The size is filled in even so.
    if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0) return info;
    // Clip the widget's rect by each ancestor's, in that ancestor's coordinates.
    QRect visible = widget->rect();
    const QWidget* current = widget;
    // Stops at the window, whose own position is on the screen and must not be added.
    while (!current->isWindow() && current->parentWidget()) {
        visible.translate(current->pos());
        current = current->parentWidget();
        visible &= current->rect();
    }
    if (visible.isEmpty()) return info;
    // Shifts the clipped rect back into the widget's coordinates. A 100 × 40 widget at y = -10 in
    // its window keeps a strip 30 high; its origin is (0, -10), so the bounds become (0, 10, 100,
    // 30) and the fraction 0.75.
    const QPoint origin = widget->mapTo(current, QPoint(0, 0));
    info.visibleBounds = QRectF(visible.translated(-origin));
    info.visibleFraction = double(visible.width()) * visible.height() / (double(widget->width()) * widget->height());
    return info;
}

VisibilityReporter::VisibilityReporter(QWidget* host, std::function<void(const VisibilityInfo&)> onChanged)
    : QObject(host), host_(host), onChanged_(std::move(onChanged)) {
    new LayoutChainWatcher(host, this, [this] { schedule(); });
    // Asks for a first report without waiting for a change. If the window is not visible,
    // onChanged can run before this constructor returns.
    schedule();
}

// However many changes arrive before the frame ends, pending_ lets only the first ask for a
// callback, so they share one measurement.
void VisibilityReporter::schedule() {
    if (!host_ || pending_) return;
    if (!host_->window()->isVisible()) {
        // No frames run for a window that does not show: report what is known now.
        evaluate();
        return;
    }
    pending_ = true;
    FrameScheduler& scheduler = WindowContext::of(host_).scheduler();
    QPointer<VisibilityReporter> self(this);
    scheduler.addPostFrameCallback([self] {
        if (!self) return;
        // Cleared before measuring, so a handler that moves the widget can ask for another frame.
        self->pending_ = false;
        self->evaluate();
    });
    scheduler.scheduleFrame();
}

void VisibilityReporter::evaluate() {
    if (!host_) return;
    const VisibilityInfo info = visibilityOf(host_);
    if (reported_ && info == last_) return;
    reported_ = true;
    // Stored before the call, so a handler that calls evaluate() again with nothing changed gets
    // no second report.
    last_ = info;
    if (onChanged_) WindowContext::of(host_).call([&] { onChanged_(last_); });
}

}  // namespace kit

#include "moc_pointer.cpp"
