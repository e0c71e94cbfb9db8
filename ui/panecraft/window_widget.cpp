#include "ui/panecraft/window_widget.h"

#include "kit/async/detached.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/root_window.h"
#include "kit/async/exception.h"

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTimer>

#include <cmath>

namespace panecraft::client {

namespace {

// Set once the engine's window has been prepared: later prepare requests do nothing.
struct WindowPrepared {
    bool done = false;
};

QSizeF contentSizeHint(const QWidget* content) {
    const QSize hint = content->sizeHint();
    return QSizeF(std::max(0, hint.width()), std::max(0, hint.height()));
}

}  // namespace

QSizeF snapWindowSize(QSizeF size, double ratio) {
    if (size.width() == 0) size.setWidth(100);
    if (size.height() == 0) size.setHeight(100);
    if (size.width() > 10000) size = QSizeF(800, 400);
    return QSizeF(std::ceil(size.width() * ratio) / ratio, std::ceil(size.height() * ratio) / ratio);
}

// --- window state ----------------------------------------------------------------------------

QCoro::Task<> WindowState::initializeWindow(QSizeF) { co_return; }

QCoro::Task<> WindowState::windowCloseRequested() {
    auto closing = window().close();
    co_await std::move(closing);
}

LocalWindow& WindowState::window() const {
    if (!window_) throw kit::StateError(QStringLiteral("The window state is not attached to a window"));
    return *window_;
}

QCoro::Task<> WindowState::updateWindowSize(QSizeF size) {
    Geometry geometry;
    geometry.contentSize = size;
    auto setting = window().setGeometry(geometry);
    co_await std::move(setting);
}

WindowWidget* windowViewAbove(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* view = dynamic_cast<const WindowWidget*>(w)) return const_cast<WindowWidget*>(view);
    }
    return nullptr;
}

WindowState* WindowState::maybeOf(const QWidget* widget) {
    WindowWidget* view = windowViewAbove(widget);
    return view ? view->state() : nullptr;
}

WindowState& WindowState::of(const QWidget* widget) {
    WindowState* state = maybeOf(widget);
    if (!state) throw kit::StateError(QStringLiteral("No window state above this view"));
    return *state;
}

void prepareAndShowWindow(kit::EngineInstance& engine, WindowState& state, std::function<QSizeF()> size) {
    WindowPrepared& prepared = engine.object<WindowPrepared>([] { return std::make_shared<WindowPrepared>(); });
    if (prepared.done) return;
    prepared.done = true;
    kit::startDetached([](WindowState* state, QSizeF contentSize) -> QCoro::Task<> {
        LocalWindow& window = state->window();
        auto initializing = state->initializeWindow(contentSize);
        co_await std::move(initializing);
        auto ready = window.readyToShow();
        co_await std::move(ready);
    }(&state, size()));
}

// --- window view -----------------------------------------------------------------------------

WindowWidget::WindowWidget(kit::EngineInstance& engine, MakeState makeState, QWidget* parent)
    : QWidget(parent), engine_(engine), makeState_(std::move(makeState)) {
    if (!parent) {
        if (auto* slot = qobject_cast<QWidget*>(kit::rootWindowOf(engine).view.data())) {
            setParent(slot);
            setGeometry(slot->rect());
            slot->installEventFilter(this);
            show();
        }
    }
    qApp->installEventFilter(this);
    // The handshake runs once, however often the view is laid out before it ends.
    status_ = Status::initializing;
    kit::startDetached([](WindowWidget* self, std::weak_ptr<bool> alive, WindowManager* manager) -> QCoro::Task<> {
        auto initializing = manager->initialize();
        co_await std::move(initializing);
        if (alive.expired()) co_return;
        self->initialized();
    }(this, alive_, &WindowManager::of(engine)));
}

WindowWidget::~WindowWidget() { qApp->removeEventFilter(this); }

void WindowWidget::initialized() {
    status_ = Status::initialized;
    LocalWindow& local = WindowManager::of(engine_).currentWindow();
    state_ = makeState_(local.initData());
    state_->window_ = &local;
    WindowState* state = state_.get();
    std::weak_ptr<bool> alive = alive_;
    local.setCloseRequestHandler([state, alive] {
        if (!alive.expired()) kit::startDetached(state->windowCloseRequested());
    });
    content_ = state_->build(this);
    if (content_) {
        content_->setParent(this);
        content_->setGeometry(rect());
        content_->show();
    }
    if (state_->windowSizingMode() == WindowSizingMode::manual) {
        // After the pass that lays the new content out.
        QTimer::singleShot(0, this, [this] { prepareAndShowWindow(engine_, *state_, [] { return QSizeF(0, 0); }); });
    }
    update();
}

void WindowWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (content_) content_->setGeometry(rect());
}

bool WindowWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    } else if (state_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin)) {
        auto* target = qobject_cast<QWidget*>(watched);
        auto* press = static_cast<QPointerEvent*>(event);
        // A press a widget ignores is offered to its parents as a copy with the same time and
        // place: count it once.
        if (target && (target == this || isAncestorOf(target)) && press->pointCount() > 0) {
            const QPointF global = press->point(0).globalPosition();
            const bool seen = lastPress_ && lastPress_->first == press->timestamp() && lastPress_->second == global;
            if (!seen) {
                lastPress_ = std::make_pair(press->timestamp(), global);
                state_->notifyPointerDown(global);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- layout probe ----------------------------------------------------------------------------

WindowLayoutProbe::WindowLayoutProbe(QWidget* content, QWidget* parent)
    : QWidget(parent), state_(WindowState::of(parent)), engine_(windowViewAbove(parent)->engine()), content_(content) {
    content_->setParent(this);
    content_->installEventFilter(this);
    content_->show();
    // The first layout: after the pass that lays the tree out.
    QTimer::singleShot(0, this, [this] { relayout(); });
}

WindowLayoutProbe::~WindowLayoutProbe() = default;

bool WindowLayoutProbe::event(QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) relayout();
    return QWidget::event(event);
}

bool WindowLayoutProbe::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::LayoutRequest) {
        QTimer::singleShot(0, this, [this] { relayout(); });
    }
    return QWidget::eventFilter(watched, event);
}

void WindowLayoutProbe::relayout() {
    if (!content_) return;
    if (state_.windowSizingMode() != WindowSizingMode::sizeToContents) {
        content_->setGeometry(rect());
        prepareAndShowWindow(engine_, state_, [] { return QSizeF(0, 0); });
        return;
    }
    const double ratio = devicePixelRatioF();
    const QSizeF snapped = snapWindowSize(contentSizeHint(content_), ratio);
    content_->setGeometry(QRect(QPoint(0, 0), QSize(int(std::ceil(snapped.width())), int(std::ceil(snapped.height())))));
    updateWindow(snapped);
    prepareAndShowWindow(engine_, state_, [snapped] { return snapped; });
}

void WindowLayoutProbe::resendSize() {
    sentSize_.reset();
    relayout();
}

void WindowLayoutProbe::updateWindow(QSizeF size) {
    if (updateInFlight_) {
        pendingSize_ = size;
        return;
    }
    // A layout that gives the size already sent needs no call (the window's own resize after
    // an update lays the probe out again).
    if (sentSize_ == size) return;
    sentSize_ = size;
    updateInFlight_ = true;
    kit::startDetached([](WindowLayoutProbe* self, std::weak_ptr<bool> alive, QSizeF size) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            auto updating = self->state_.updateWindowSize(size);
            co_await std::move(updating);
        } catch (...) {
            failure = std::current_exception();
        }
        if (alive.expired()) co_return;
        self->updateInFlight_ = false;
        if (const auto next = std::exchange(self->pendingSize_, std::nullopt)) self->updateWindow(*next);
        if (failure) std::rethrow_exception(failure);
    }(this, alive_, size));
}

}  // namespace panecraft::client
