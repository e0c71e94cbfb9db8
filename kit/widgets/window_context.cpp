#include "kit/widgets/window_context.h"

#include "kit/async/clock.h"
#include "kit/async/random.h"
#include "kit/widgets/animation_driver.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/pointer.h"

#include <QDebug>
#include <QWidget>

namespace kit {

namespace {
const char kObjectName[] = "kit_WindowContext";
}

WindowContext* WindowContext::find(const QWidget* widget) {
    if (!widget) return nullptr;
    const QWidget* root = widget->window();
    return root->findChild<WindowContext*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
}

WindowContext& WindowContext::of(const QWidget* widget) {
    Q_ASSERT(widget);
    if (WindowContext* context = find(widget)) return *context;
    return *new WindowContext(const_cast<QWidget*>(widget->window()));
}

WindowContext::WindowContext(QWidget* root)
    : QObject(root), clock_(&currentClock()), timers_(&currentTimers()), random_(&currentRandom()),
      errorHook_(currentErrorHook()) {
    setObjectName(QLatin1String(kObjectName));
    scheduler_ = std::make_unique<FrameScheduler>(*this);
    animations_ = std::make_unique<AnimationManager>(*this);
    pointer_ = new PointerArena(*this);
}

WindowContext::~WindowContext() {
    animations_.reset();
    scheduler_.reset();
}

QWidget* WindowContext::root() const { return static_cast<QWidget*>(parent()); }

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
