#pragma once

#include "kit/async/detached.h"

#include <QObject>
#include <QPointer>
#include <QList>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class QWidget;

namespace kit {

class Clock;
class TimerFactory;
class Random;
class FrameScheduler;
class AnimationManager;
class OverlayHost;
class PointerArena;

// Everything the widgets of one window share, owned by the window's root widget and ended only
// after every widget of the window: widgets (an overlay's popover among them) use the context's
// animation manager, frame scheduler and pointer arena until their own destructors have run, so
// the context is not one of the root's children (which Qt deletes in creation order, some after
// it, and announces as destroyed before any of them) but goes on the root's last event, the
// Destroy that QWidget sends once its children are gone. Input reaches
// widgets from Qt's event loop, outside any engine's context scopes, so the clock, timers,
// random source and error hook current when the context was created are kept here, and widget
// code takes time, timers and chance from the context, never from kit::currentClock() and its
// kin. User callbacks run through call(), which reports what they throw instead of letting it
// reach the event loop.
class WindowContext final : public QObject {
    Q_OBJECT
public:
    // The context of the widget's window (widget->window()), created on first use from the
    // context scopes current at that moment.
    static WindowContext& of(const QWidget* widget);
    // The context of the widget's window if it has one.
    static WindowContext* find(const QWidget* widget);

    ~WindowContext() override;

    QWidget* root() const;

    Clock& clock() const { return *clock_; }
    TimerFactory& timers() const { return *timers_; }
    Random& random() const { return *random_; }
    std::int64_t nowMicros() const;

    // Reports an error to the hook captured at creation.
    void reportError(std::exception_ptr error) const noexcept;
    // Runs a callback, reporting whatever it throws.
    template <class F>
    void call(F&& callback) const noexcept {
        try {
            std::forward<F>(callback)();
        } catch (...) {
            reportError(std::current_exception());
        }
    }
    // Starts a task without waiting, reporting its error to the context's hook.
    void startDetached(QCoro::Task<> task) const;

    FrameScheduler& scheduler() const { return *scheduler_; }
    AnimationManager& animations() const { return *animations_; }

    // The window's overlay host, created over the root on first use.
    OverlayHost& overlay();
    // Who owns each pointer sequence of the window: taps, drags past the slop, window-wide
    // routes and tap regions.
    PointerArena& pointerArena() const { return *pointer_; }

    // Lines about the window's widgets (default: the Qt log, debug level).
    void setLogSink(std::function<void(const QString&)> sink);
    void log(const QString& line) const;

    // Publishes the window title (default: the root's windowTitle).
    void setTitleHook(std::function<void(const QString&)> hook);
    void setTitle(const QString& title) const;

    // The one tooltip shown in this window: showing one hides the one shown before.
    void showExclusiveTooltip(QObject* tooltip, std::function<void()> hide);
    void tooltipHidden(QObject* tooltip);
    QObject* visibleTooltip() const { return tooltip_; }
    // The tooltips of this window whose label is in the overlay or concealed, in opening order.
    QList<QPointer<QObject>>& openedTooltips() { return openedTooltips_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowContext(QWidget* root);

    Clock* clock_;
    TimerFactory* timers_;
    Random* random_;
    ErrorHook errorHook_;
    std::unique_ptr<FrameScheduler> scheduler_;
    std::unique_ptr<AnimationManager> animations_;
    QPointer<QWidget> root_;
    QPointer<OverlayHost> overlay_;
    PointerArena* pointer_;
    std::function<void(const QString&)> logSink_;
    std::function<void(const QString&)> titleHook_;
    QPointer<QObject> tooltip_;
    std::function<void()> hideTooltip_;
    QList<QPointer<QObject>> openedTooltips_;
};

}  // namespace kit
