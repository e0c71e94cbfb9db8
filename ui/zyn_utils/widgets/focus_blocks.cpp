/*
 * Small widgets and helpers for focus, the on-screen keyboard, scrolling a widget into view and
 * noticing that it was seen. The wrapper widgets take their child in through adopt and lay it out
 * with fill on each resize. Focus nodes stand for widgets that may not exist yet and hold a
 * request until one is attached. EnsureVisibleWhenFocused listens for focus and window size
 * changes and leaves the scrolling to safeShowOnScreen. Callbacks run through the WindowContext,
 * with a direct call as the fallback for a widget that has none when it was seen.
 */
#include "ui/zyn_utils/widgets/focus_blocks.h"

#include "ui/zyn_utils/widgets/wrapping.h"
#include "kit/async/clock.h"
#include "kit/widgets/scope.h"
#include "kit/widgets/scroll_view.h"
#include "kit/widgets/window_context.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>

#include <stdexcept>

namespace zyn {

using detail::adopt;
using detail::fill;

namespace {
// Focus on a descendant counts too, such as a line edit inside a row. Without a widget or a focus
// the answer is false.
bool focusIsIn(const QWidget* widget) {
    const QWidget* focus = QApplication::focusWidget();
    return widget && focus && (focus == widget || widget->isAncestorOf(focus));
}
}  // namespace

// ---- FocusNodeList ----

void ListFocusNode::attach(QWidget* widget) {
    widget_ = widget;
    // Carries out a request made before the widget existed. The flag is cleared first, so a focus
    // handler that attaches again does not repeat it.
    if (widget_ && pending_) {
        pending_ = false;
        widget_->setFocus(Qt::OtherFocusReason);
    }
}

bool ListFocusNode::hasFocus() const { return focusIsIn(widget_); }

void ListFocusNode::requestFocus() {
    if (widget_) {
        widget_->setFocus(Qt::OtherFocusReason);
    } else {
        pending_ = true;
    }
}

void ListFocusNode::detach() {
    // The focus may sit on a descendant, so it is cleared on the widget that really has it.
    // hasFocus() being true means that focusWidget() is not null.
    if (hasFocus()) QApplication::focusWidget()->clearFocus();
    widget_ = nullptr;
    pending_ = false;
}

// Grows and shrinks at the end only, so the remaining nodes keep their index, name and address.
// Going from 1 to 3 adds prefix[1] and prefix[2]; a negative size counts as 0.
void FocusNodeList::setSize(int n) {
    n = std::max(0, n);
    while (int(nodes_.size()) < n) {
        nodes_.push_back(std::make_unique<ListFocusNode>(QStringLiteral("%1[%2]").arg(prefix_).arg(nodes_.size())));
    }
    while (int(nodes_.size()) > n) {
        // Detaching first takes the keyboard focus away from the widget whose node is about to go.
        nodes_.back()->detach();
        nodes_.pop_back();
    }
}

// The list keeps ownership. A pointer from this copy dangles once setSize drops its node.
QList<ListFocusNode*> FocusNodeList::nodes() const {
    QList<ListFocusNode*> copy;
    for (const auto& node : nodes_) copy.append(node.get());
    return copy;
}

void FocusNodeList::requestFocusOnFirstNode() {
    if (nodes_.empty()) throw std::logic_error("FocusNodeList::requestFocusOnFirstNode on an empty list");
    nodes_.front()->requestFocus();
}

void FocusNodeList::requestFocusAt(int index) {
    if (index < 0 || index >= int(nodes_.size())) throw std::out_of_range("FocusNodeList::requestFocusAt: no such node");
    nodes_[std::size_t(index)]->requestFocus();
}

int FocusNodeList::focusedNodeIndex() const {
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i]->hasFocus()) return int(i);
    }
    return -1;
}

// ---- keyboard ----

KeyboardHeight::KeyboardHeight(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    // The scope is in place before the child is adopted, so a lookup from the child already finds
    // a height of 0.
    static_cast<void>(new kit::Scope<KeyboardHeightData>(this, KeyboardHeightData{0}));
    adopt(this, child);
    // The platform's on-screen keyboard, where there is one (its rectangle is in logical pixels).
    if (QInputMethod* input = QGuiApplication::inputMethod()) {
        connect(input, &QInputMethod::keyboardRectangleChanged, this, [this, input] {
            const double dpr = devicePixelRatioF();
            // metricsChanged expects device pixels, so the logical height is scaled up here and
            // divided again there: 300 at a ratio of 2 goes in as 600 and comes out as 300.
            metricsChanged(input->keyboardRectangle().height() * dpr, dpr);
        });
    }
}

std::optional<double> KeyboardHeight::maybeOf(const QWidget* widget) {
    const KeyboardHeightData* data = kit::Scope<KeyboardHeightData>::maybeOf(widget);
    // No value means that there is no scope to read from, which differs from a height of 0.
    if (!data) return std::nullopt;
    return data->height;
}

void KeyboardHeight::metricsChanged(double bottomInsetDevicePixels, double devicePixelRatio) {
    const double height = devicePixelRatio > 0 ? bottomInsetDevicePixels / devicePixelRatio : 0;
    if (height == height_) return;
    height_ = height;
    // Dependants hear of it only when the height differs.
    if (auto* scope = kit::Scope<KeyboardHeightData>::on(this)) scope->setData(KeyboardHeightData{height_});
}

void KeyboardHeight::resizeEvent(QResizeEvent*) { fill(this, child_); }

// Visibility follows the direction of the change, not the size of the inset. Starting hidden at 0,
// a rise to 100 shows the keyboard and returns true, a further rise to 300 returns false, and a
// drop to 200 already counts as hiding and returns true.
bool KeyboardVisibilityTracker::onInset(double inset) {
    if (inset == inset_) return false;
    const bool visible = inset > inset_;
    inset_ = inset;
    if (visible == visible_) return false;
    visible_ = visible;
    return true;
}

// ---- revealing ----

bool safeShowOnScreen(QWidget* widget, SafeShowOptions options) {
    if (!widget) return false;
    kit::ScrollableView* view = kit::ScrollableView::nearest(widget);
    if (!view) return false;
    const QRectF rect(QPointF(0, 0), QSizeF(widget->size()));
    const double p = options.extraSpacingPercent;
    // The two offsets bound the range in which no scrolling is needed. With top 196 and bottom
    // 124, a position of 50 goes to 124, 250 goes to 196 if allowScrollingDown is set, and 150
    // stays and returns false.
    const auto top = view->offsetToReveal(widget, rect, p);
    const auto bottom = view->offsetToReveal(widget, rect, 1 - p);
    if (!top || !bottom) return false;
    kit::ScrollPosition& position = view->scrollPosition();
    const double now = position.pixels();
    double target;
    if (now > *top && options.allowScrollingDown) {
        target = *top;
    } else if (now < *bottom) {
        target = *bottom;
    } else {
        return false;
    }
    // A missing, zero or negative duration jumps straight to the target.
    if (options.durationMs && *options.durationMs > 0) {
        position.animateTo(target, *options.durationMs, options.curve);
    } else {
        position.jumpTo(target);
    }
    return true;
}

// The widget is the QObject parent, so this filter is destroyed together with it.
EnsureVisibleWhenFocused::EnsureVisibleWhenFocused(QWidget* focusWidget, bool enabled)
    : QObject(focusWidget), widget_(focusWidget), enabled_(enabled) {
    focusWidget->installEventFilter(this);
    watchWindow();
}

EnsureVisibleWhenFocused::~EnsureVisibleWhenFocused() {
    if (window_) window_->removeEventFilter(this);
}

void EnsureVisibleWhenFocused::watchWindow() {
    // The previous window is released first, or a widget that moved would still react to its old
    // window. A widget that is its own window already has the filter.
    if (window_) window_->removeEventFilter(this);
    window_ = widget_ ? widget_->window() : nullptr;
    if (window_ && window_ != widget_) window_->installEventFilter(this);
}

bool EnsureVisibleWhenFocused::eventFilter(QObject* watched, QEvent* event) {
    if (!widget_) return false;
    if (watched == widget_) {
        // A new parent can mean a new window, so the resize filter has to follow.
        if (event->type() == QEvent::ParentChange) watchWindow();
        if (event->type() == QEvent::FocusIn && enabled_) {
            safeShowOnScreen(widget_, {.extraSpacingPercent = 0.05, .durationMs = 400,
                                       .curve = kit::Curve::cubic(0.65, 0, 0.35, 1), .allowScrollingDown = true});
        }
    }
    if (watched == window_ && event->type() == QEvent::Resize) {
        const QSize size = window_->size();
        if (lastWindowSize_ != size) {
            lastWindowSize_ = size;
            // A window (or its insets) that shrank keeps a focused field in view.
            if (enabled_ && focusIsIn(widget_)) {
                // Without a duration this is a jump, and a view already scrolled past the widget
                // stays where it is.
                safeShowOnScreen(widget_, {.extraSpacingPercent = 0.05, .durationMs = std::nullopt,
                                           .allowScrollingDown = false});
            }
        }
    }
    // Returning false lets the event go on to its receiver.
    return false;
}

// ---- seen after a delay ----

MarkWidgetAsSeenWithDelay::MarkWidgetAsSeenWithDelay(QString key, QWidget* child, std::function<void()> onSeen,
                                                     QWidget* parent)
    : QWidget(parent), key_(std::move(key)), child_(child), onSeen_(std::move(onSeen)) {
    adopt(this, child);
    new kit::VisibilityReporter(this, [this](const kit::VisibilityInfo& info) { onVisibility(info); });
}

// A widget removed after it was seen still reports it here; one removed before the delay has
// passed only loses its timer.
MarkWidgetAsSeenWithDelay::~MarkWidgetAsSeenWithDelay() {
    if (timer_) timer_->cancel();
    if (seen_) runOnSeen();
}

void MarkWidgetAsSeenWithDelay::onVisibility(const kit::VisibilityInfo& info) {
    fraction_ = info.visibleFraction;
    bounds_ = info.visibleBounds;
    if (onSeen_) evaluate();
}

// Works in two steps. Full visibility starts a one-second timer, which sets seen_ if the height
// still matches; only when the widget has then vanished completely does the callback run. The
// height is remembered at the first full visibility: with 80 remembered and 40 visible when the
// timer fires, seen_ stays false. Fractions in between change nothing.
void MarkWidgetAsSeenWithDelay::evaluate() {
    if (fraction_ == 1.0 && !seen_) {
        if (!rememberedHeight_) rememberedHeight_ = bounds_.height();
        if (timer_) timer_->cancel();
        // The widget can be destroyed before the timer fires, so the callback holds a guarded
        // pointer.
        QPointer<MarkWidgetAsSeenWithDelay> self(this);
        timer_ = kit::WindowContext::of(this).timers().startTimer(std::chrono::seconds(1), [self] {
            if (!self) return;
            self->timer_.reset();
            if (self->rememberedHeight_ && self->bounds_.height() == *self->rememberedHeight_) self->seen_ = true;
        });
    } else if (fraction_ == 0.0 && seen_) {
        if (timer_) timer_->cancel();
        timer_.reset();
        runOnSeen();
    }
}

void MarkWidgetAsSeenWithDelay::runOnSeen() {
    if (!onSeen_) return;
    // The copy keeps the function alive if the callback replaces onSeen_ through setOnSeen while
    // it runs.
    auto action = onSeen_;
    if (auto* context = kit::WindowContext::find(this)) {
        context->call(action);
    } else {
        // This can run from the destructor, where an escaping exception would end the program.
        try {
            action();
        } catch (...) {
        }
    }
}

// Taking the callback away stops a running timer. Swapping one callback for another keeps the
// progress made, while setting one where there was none starts afresh.
void MarkWidgetAsSeenWithDelay::setOnSeen(std::function<void()> onSeen) {
    const bool had = bool(onSeen_);
    onSeen_ = std::move(onSeen);
    if (!onSeen_) {
        if (timer_) timer_->cancel();
        timer_.reset();
    } else if (!had) {
        seen_ = false;
        // onVisibility stores the fraction and bounds even without a callback, so this can judge
        // the current state without waiting for a new report.
        evaluate();
    }
}

void MarkWidgetAsSeenWithDelay::resizeEvent(QResizeEvent*) { fill(this, child_); }

// ---- insertion and bounds ----

InitState::InitState(std::function<void()> onInit, QWidget* child, QWidget* parent)
    : QWidget(parent), onInit_(std::move(onInit)), child_(child) {
    adopt(this, child);
}

void InitState::showEvent(QShowEvent*) {
    if (ran_) return;
    // Set before the call, so a callback that hides and shows the widget does not run it again.
    ran_ = true;
    if (onInit_) kit::WindowContext::of(this).call(onInit_);
}

void InitState::resizeEvent(QResizeEvent*) { fill(this, child_); }

std::optional<bool> isWithinBounds(const QWidget* widget, QPointF globalPosition) {
    // No value means that the question has no answer for a missing or hidden widget, unlike false
    // for a position outside.
    if (!widget || !widget->isVisible()) return std::nullopt;
    const QPointF local = widget->mapFromGlobal(globalPosition);
    // All four edges count as inside: at a width of 100, x = 100 is still within.
    return local.x() >= 0 && local.x() <= widget->width() && local.y() >= 0 && local.y() <= widget->height();
}

DistanceMeasuringWidget::DistanceMeasuringWidget(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    adopt(this, child);
}

// Passes on the child's wish, so the wrapper asks for the same room; without a child the size is
// invalid, which Qt reads as no preference.
QSize DistanceMeasuringWidget::sizeHint() const { return child_ ? child_->sizeHint() : QSize(); }

void DistanceMeasuringWidget::resizeEvent(QResizeEvent*) { fill(this, child_); }

}  // namespace zyn

#include "moc_focus_blocks.cpp"
