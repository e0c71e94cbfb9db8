#include "kit/widgets/window_context.h"

#include "kit/async/clock.h"
#include "kit/async/random.h"
#include "kit/widgets/animation_driver.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/pointer.h"

#include <QDebug>
#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace kit {

namespace {
const char kObjectName[] = "kit_WindowContext";
// The root's dynamic property that names its context.
const char kContextProperty[] = "_kit_windowContext";
}

WindowContext* WindowContext::find(const QWidget* widget) {
    if (!widget) return nullptr;
    const QWidget* root = widget->window();
    return root->property(kContextProperty).value<QPointer<WindowContext>>().data();
}

WindowContext& WindowContext::of(const QWidget* widget) {
    Q_ASSERT(widget);
    if (WindowContext* context = find(widget)) return *context;
    return *new WindowContext(const_cast<QWidget*>(widget->window()));
}

WindowContext::WindowContext(QWidget* root)
    : clock_(&currentClock()), timers_(&currentTimers()), random_(&currentRandom()), errorHook_(currentErrorHook()),
      root_(root) {
    setObjectName(QLatin1String(kObjectName));
    root->setProperty(kContextProperty, QVariant::fromValue(QPointer<WindowContext>(this)));
    root->installEventFilter(this);
    scheduler_ = std::make_unique<FrameScheduler>(*this);
    animations_ = std::make_unique<AnimationManager>(*this);
    pointer_ = new PointerArena(*this);
}

WindowContext::~WindowContext() {
    animations_.reset();
    scheduler_.reset();
}

bool WindowContext::eventFilter(QObject* watched, QEvent* event) {
    // QWidget's destructor sends Destroy after it has deleted the root's children (its
    // destroyed() signal comes before): no widget of the window is left to use the context.
    if (watched == root_ && event->type() == QEvent::Destroy) {
        delete this;
        return false;
    }
    // Running animations wait without frames while the window is off the screen (minimised or
    // unmapped) or their owner hidden (the scheduler and the animation manager put this filter
    // on the platform window and the owners): back on the screen, restored, or shown, they ask
    // for the next frame.
    bool back = false;
    if (event->type() == QEvent::Expose) back = watched->isWindowType() && static_cast<QWindow*>(watched)->isExposed();
    else if (event->type() == QEvent::Show) back = watched->isWidgetType();
    else if (event->type() == QEvent::WindowStateChange) back = watched == root_ && !root_->isMinimized();
    if (back && animations_ && animations_->runningCount() > 0) scheduler_->scheduleFrame();
    return QObject::eventFilter(watched, event);
}

QWidget* WindowContext::root() const { return root_; }

std::int64_t WindowContext::nowMicros() const { return clock_->nowMicros(); }

void WindowContext::reportError(std::exception_ptr error) const noexcept {
    try {
        if (errorHook_) errorHook_(error);
    } catch (...) {
    }
}

void WindowContext::startDetached(QCoro::Task<> task) const {
    kit::startDetached(std::move(task), errorHook_);
}

OverlayHost& WindowContext::overlay() {
    if (!overlay_) overlay_ = new OverlayHost(root());
    return *overlay_;
}

void WindowContext::setLogSink(std::function<void(const QString&)> sink) { logSink_ = std::move(sink); }

void WindowContext::log(const QString& line) const {
    if (logSink_) {
        call([&] { logSink_(line); });
    } else {
        qDebug().noquote() << line;
    }
}

void WindowContext::setTitleHook(std::function<void(const QString&)> hook) { titleHook_ = std::move(hook); }

void WindowContext::setTitle(const QString& title) const {
    if (titleHook_) {
        call([&] { titleHook_(title); });
    } else {
        root()->setWindowTitle(title);
    }
}

void WindowContext::showExclusiveTooltip(QObject* tooltip, std::function<void()> hide) {
    if (tooltip_ && tooltip_ != tooltip && hideTooltip_) {
        auto previous = std::move(hideTooltip_);
        call(previous);
    }
    tooltip_ = tooltip;
    hideTooltip_ = std::move(hide);
}

void WindowContext::tooltipHidden(QObject* tooltip) {
    if (tooltip_ == tooltip) {
        tooltip_ = nullptr;
        hideTooltip_ = nullptr;
    }
}

}  // namespace kit

#include "moc_window_context.cpp"
