/*
 * Lays a sidebar over full-size content and moves it with two animations: hide_ slides the sidebar
 * out to the left, expand_ takes away the content's left margin. Each tick goes through changed(),
 * which places the children and tells the listener when the dimensions differ from the last ones
 * published. New props, window activation, the pointer and a timer drive the animations; the
 * pointer and the timer touch only hide_, so a sidebar they reveal covers the content without
 * pushing it. The window's state and the application's events are hooked up once, at the first
 * resize or show.
 */
#include "ui/quillane/ui/app_layout/app_layout.h"

#include "kit/widgets/curves.h"
#include "kit/widgets/window_context.h"
#include "ui/panecraft/window_manager.h"
#include "ui/panecraft/window_widget.h"
#include "ui/zyn_design/src/theme/quillane_curves.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quillane {

namespace {

const kit::Curve& hidingCurve() {
    static const kit::Curve curve = kit::Curve::cubic(0.24, 0.22, 0.37, 0.99);
    return curve;
}
// The layout's shared cubic(0.74, 0.08, 0.25, 0.93).
const kit::Curve& showingCurve() { return zyn::QuillaneCurves::press(); }

}  // namespace

QString AppLayoutDimensions::toString() const {
    // A whole width prints with one decimal and others with six: 250 gives "250.0", 250.5 gives
    // "250.500000".
    return QStringLiteral("AppLayoutDimensions{sidebarWidth: %1}").arg(QString::number(sidebarWidth, 'f', sidebarWidth == static_cast<int>(sidebarWidth) ? 1 : 6));
}

AppLayout::AppLayout(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("appLayout"));
    // Both animations count towards hidden: 0 is a sidebar in place with the content's margin
    // open, 1 is no sidebar in view and no margin.
    const double start = props_.sidebar && !props_.autoHide ? 0 : 1;
    hide_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{180, 200, 0, 1, start});
    expand_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{160, 160, 0, 1, start});
    hide_->addListener([this] { changed(); });
    expand_->addListener([this] { changed(); });
    for (QWidget* widget : {props_.content, props_.offlineIndicator, props_.sidebar})
        if (widget) widget->setParent(this);
    if (props_.sidebar) props_.sidebar->raise();
    // Taken before any tick, so the listener hears only of changes from this starting layout.
    published_ = dimensions();
}

AppLayout::~AppLayout() { *alive_ = false; }

AppLayout* AppLayout::maybeOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* layout = dynamic_cast<const AppLayout*>(w)) return const_cast<AppLayout*>(layout);
    return nullptr;
}

// From 0, in place, to -1, fully out, as a share of the sidebar's width. Sliding in runs the
// animation in reverse, so the status picks the curve.
double AppLayout::sidebarOffset() const {
    const double t = hide_->value();
    const bool showing = hide_->status() == kit::AnimationStatus::reverse;
    return -(showing ? showingCurve() : hidingCurve()).transform(t);
}

double AppLayout::contentLeftMargin() const { return kSidebarWidth * (1 - kit::curves::easeInOut().transform(expand_->value())); }

AppLayoutDimensions AppLayout::dimensions() const {
    if (!props_.sidebar) return AppLayoutDimensions{0};
    return AppLayoutDimensions{sidebarWidthOf(sidebarOffset(), contentLeftMargin())};
}

void AppLayout::setProps(Props props) {
    const Props old = std::exchange(props_, std::move(props));
    for (QWidget* widget : {props_.content, props_.offlineIndicator, props_.sidebar})
        if (widget && widget->parentWidget() != this) widget->setParent(this);
    // A sidebar that comes or goes moves hide_ alone. If auto-hide changes in the same call, the
    // block below runs later and its direction wins.
    if (props_.sidebar != old.sidebar) {
        if (props_.sidebar) hide_->reverse();
        else hide_->forward();
    }
    // A changed flag slides the sidebar only while the window is active; activation runs both
    // controllers to the flag then.
    if (props_.autoHide != old.autoHide && props_.sidebar && windowActive_) {
        if (props_.autoHide) {
            hide_->forward();
            expand_->forward();
        } else {
            hide_->reverse();
            expand_->reverse();
        }
    }
    if (props_.sidebar) props_.sidebar->raise();
    place();
}

// Losing activation puts an auto-hidden sidebar away at once, wherever the pointer is; the
// content's margin does not move.
void AppLayout::windowStateChanged(bool active) {
    if (active == windowActive_) return;
    windowActive_ = active;
    if (!props_.sidebar) return;
    if (!active) {
        if (props_.autoHide) hide_->forward();
        return;
    }
    // A flag that changed while the window was inactive (a resize behind another window) is
    // applied now, so the sidebar never stays hidden with auto-hide off.
    if (!props_.autoHide) {
        // The status tests leave a slide already on its way in alone.
        if (hide_->value() > 0 && hide_->status() != kit::AnimationStatus::reverse) hide_->reverse();
        if (expand_->value() > 0 && expand_->status() != kit::AnimationStatus::reverse) expand_->reverse();
    } else if (expand_->value() < 1 && expand_->status() != kit::AnimationStatus::forward) {
        // expand_ below 1 shows that auto-hide came on without being applied. hide_ could not
        // tell, because the pointer rules move it too.
        hide_->forward();
        expand_->forward();
    }
}

void AppLayout::maybeListenToWindowStateChange() {
    if (listening_) return;
    // Set before the lookup, so there is one attempt only: the layout must already be inside its
    // window at the first resize or show, or neither the listener nor the event filter is
    // installed. It also keeps later resizes from adding a second listener.
    listening_ = true;
    panecraft::client::WindowState* state = panecraft::client::WindowState::maybeOf(this);
    if (!state) return;
    std::weak_ptr<bool> alive = alive_;
    state->window().stateFlagsChanged().add([this, alive](const panecraft::client::WindowStateFlags& flags) {
        if (!alive.expired()) windowStateChanged(flags.active);
    });
    // Pointer moves over any view inside the layout (the content's own views among them) reach
    // the pointer rules: the application's filter hands on those whose receiver lies in here.
    qApp->installEventFilter(this);
    // Without tracking, Qt sends a widget mouse moves only while a button is pressed.
    if (props_.content) props_.content->setMouseTracking(true);
}

void AppLayout::maybeToggleAutoHideSidebar() {
    if (widthRule_.shouldToggle(props_.autoHide, props_.forceHide, width()) && props_.onToggleAutoHide) {
        // A copy, so the function being run survives if it leads to setProps, which replaces
        // props_.
        const auto toggle = props_.onToggleAutoHide;
        kit::WindowContext::of(this).call(toggle);
    }
}

// A new start cancels the earlier timer, so the two seconds count from the latest leave. Auto-hide
// is tested again when the timer fires, since the props may have changed meanwhile.
void AppLayout::startHideSidebarTimer() {
    if (!autoHideEnabled()) return;
    if (hideTimer_) hideTimer_->cancel();
    std::weak_ptr<bool> alive = alive_;
    hideTimer_ = kit::WindowContext::of(this).timers().startTimer(std::chrono::seconds(2), [this, alive] {
        if (alive.expired() || !autoHideEnabled()) return;
        hide_->forward();
    });
}

void AppLayout::hide() { hide_->forward(); }
void AppLayout::show() { hide_->reverse(); }

// The rules for an auto-hidden sidebar. The last position is recorded before the early return, so
// it is still right when the rules apply again. Outside the sidebar, an x of 5 brings it in if
// nothing is moving, an x beyond kSidebarWidth sends it out, and from 8 up to that width nothing
// changes, which keeps it from flickering near the edge.
void AppLayout::pointerAt(double x, bool insideSidebarNow) {
    const bool wasInSidebar = std::exchange(pointerInSidebar_, insideSidebarNow);
    if (!props_.sidebar || !props_.autoHide || !windowActive_) return;
    // The step out of the sidebar hides it even at exactly kSidebarWidth and in the middle of a
    // slide in.
    if (wasInSidebar && !insideSidebarNow && x >= kSidebarWidth) {
        hide();
        return;
    }
    if (!insideSidebarNow && x > kSidebarWidth) {
        if (hide_->value() < 1 && hide_->status() != kit::AnimationStatus::forward) hide();
        return;
    }
    if (!insideSidebarNow && x < 8 && !hide_->isAnimating()) show();
}

// Sees the whole application's events, so it first drops other types and receivers outside this
// layout and its window. It returns false on every path: the events are only watched and still
// reach their receivers.
bool AppLayout::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::HoverMove && type != QEvent::Enter && type != QEvent::Leave) return false;
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (!receiver || (receiver != this && receiver != window() && !isAncestorOf(receiver))) return false;
    switch (type) {
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::Enter: {
        // Where the event says the pointer is: asking the window system (QCursor::pos) is a
        // round trip, and these come at every move and for each row a scroll brings under a
        // resting pointer. Hover moves and plain enter events carry no position of their own.
        QPoint global;
        if (const auto* mouse = dynamic_cast<const QMouseEvent*>(event)) global = mouse->globalPosition().toPoint();
        else if (const auto* enter = dynamic_cast<const QEnterEvent*>(event)) global = enter->globalPosition().toPoint();
        else global = QCursor::pos();
        const QPoint local = mapFromGlobal(global);
        if (!rect().contains(local)) break;
        // The pointer is back over the layout, so a hide still waiting from an earlier leave is
        // called off.
        if (hideTimer_) hideTimer_->cancel();
        // The geometry moves with the slide, so only the part of the sidebar now in view counts as
        // inside.
        const bool inSidebar = props_.sidebar && props_.sidebar->isVisible() && props_.sidebar->geometry().contains(local) &&
                               hide_->value() < 1;
        pointerAt(local.x(), inSidebar);
        break;
    }
    case QEvent::Leave:
        // Only the window's own leave counts, not one from a view within it. The event has no
        // position, so the cursor is asked; if it is still over the layout, no timer starts.
        if (receiver == window() && !rect().contains(mapFromGlobal(QCursor::pos()))) startHideSidebarTimer();
        break;
    default: break;
    }
    return false;
}

void AppLayout::changed() {
    place();
    const AppLayoutDimensions now = dimensions();
    if (now == published_) return;
    // Stored before the listener is called, so a change it causes is compared with the new value.
    published_ = now;
    if (dimensionsListener_) dimensionsListener_(now);
}

void AppLayout::place() {
    // The content keeps the whole area even beside an open sidebar; the margin shows only in the
    // published dimensions and the indicator's position.
    if (props_.content) props_.content->setGeometry(rect());
    if (props_.sidebar) {
        const double offset = sidebarOffset();
        props_.sidebar->setGeometry(qRound(offset * kSidebarWidth), 0, static_cast<int>(kSidebarWidth), height());
        // At -1 the sidebar lies wholly past the left edge and is hidden outright, so it takes no
        // input or focus.
        props_.sidebar->setVisible(offset > -1);
        props_.sidebar->raise();
    }
    if (props_.offlineIndicator) {
        const QSize hint = props_.offlineIndicator->sizeHint();
        // The indicator follows the content's margin as it animates, 16 pixels in from it and from
        // the bottom.
        props_.offlineIndicator->setGeometry(qRound(contentLeftMargin() + 16), height() - 16 - hint.height(), hint.width(), hint.height());
        props_.offlineIndicator->raise();
        // Raising the indicator put it on top, so the sidebar is raised again to slide over it.
        if (props_.sidebar) props_.sidebar->raise();
    }
}

void AppLayout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), props_.background);
}

void AppLayout::resizeEvent(QResizeEvent*) {
    maybeListenToWindowStateChange();
    maybeToggleAutoHideSidebar();
    place();
}

void AppLayout::showEvent(QShowEvent*) {
    maybeListenToWindowStateChange();
    place();
}

}  // namespace quillane
