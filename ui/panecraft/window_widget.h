#pragma once

// The root view of an engine: it runs the window-shell handshake, makes the window's state from
// its init data, shows that state's content, and fits the native window to the content.

#include "ui/panecraft/window_manager.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>
#include <memory>

namespace kit {
class EngineInstance;
}

namespace panecraft::client {

enum class WindowSizingMode { manual, sizeToContents, atLeastIntrinsicSize };

// A size made fit for a window: a side of exactly 0 becomes 100, a width over 10,000 makes the
// whole size 800 x 400, and both sides are rounded up to whole physical pixels of `ratio`.
QSizeF snapWindowSize(QSizeF size, double ratio);

class WindowWidget;

// The application's object for one window (one per engine).
class WindowState {
public:
    using PointerDownListener = std::function<void(QPointF globalPosition)>;

    virtual ~WindowState() = default;
    virtual WindowSizingMode windowSizingMode() const = 0;
    // Runs once before the window is first shown, with the content's size (0 x 0 in manual mode).
    virtual QCoro::Task<> initializeWindow(QSizeF contentSize);
    // The window's content, parented by the caller.
    virtual QWidget* build(QWidget* parent) = 0;
    // The user asked to close the window: by default it closes.
    virtual QCoro::Task<> windowCloseRequested();

    LocalWindow& window() const;
    // The window's content size, and nothing else of its geometry.
    QCoro::Task<> updateWindowSize(QSizeF size);

    // Pointer-down listeners: a press in the window calls, over a copy, every listener still
    // registered when its turn comes.
    std::uint64_t addPointerDownListener(PointerDownListener listener) { return pointerDown_.add(std::move(listener)); }
    void removePointerDownListener(std::uint64_t id) { pointerDown_.remove(id); }
    void notifyPointerDown(QPointF globalPosition) { pointerDown_.fire(globalPosition); }

    // The state of the nearest window view above `widget`: `of` fails without one.
    static WindowState& of(const QWidget* widget);
    static WindowState* maybeOf(const QWidget* widget);

private:
    friend class WindowWidget;
    LocalWindow* window_ = nullptr;
    Event<QPointF> pointerDown_;
};

// The nearest window view above `widget` (itself included), or none.
WindowWidget* windowViewAbove(const QWidget* widget);

// Once per engine: the window is prepared (initializeWindow with the content size from `size`)
// and then told it is ready to be shown. Later calls do nothing.
void prepareAndShowWindow(kit::EngineInstance& engine, WindowState& state, std::function<QSizeF()> size);

// The engine's root view. It parents itself into the engine's view slot (when the shell filled
// one) and fills it.
class WindowWidget final : public QWidget {
public:
    enum class Status { notInitialized, initializing, initialized };
    using MakeState = std::function<std::unique_ptr<WindowState>(const Value& initData)>;

    WindowWidget(kit::EngineInstance& engine, MakeState makeState, QWidget* parent = nullptr);
    ~WindowWidget() override;

    Status status() const { return status_; }
    WindowState* state() const { return state_.get(); }
    QWidget* content() const { return content_; }
    kit::EngineInstance& engine() const { return engine_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initialized();

    kit::EngineInstance& engine_;
    MakeState makeState_;
    Status status_ = Status::notInitialized;
    std::unique_ptr<WindowState> state_;
    QPointer<QWidget> content_;
    std::optional<std::pair<quint64, QPointF>> lastPress_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The view around the content of a window whose size follows its content. In sizeToContents
// mode the content takes its own size (its size hint), snapped to whole pixels, and the window's
// content size follows it with at most one update outstanding (the last size always arrives);
// in the other modes the content fills the probe. Its first layout prepares the window.
class WindowLayoutProbe final : public QWidget {
public:
    // Fails when no window view is above `parent`.
    WindowLayoutProbe(QWidget* content, QWidget* parent);
    ~WindowLayoutProbe() override;

    QWidget* content() const { return content_; }
    // Lays the content out again (also on its layout requests and on the probe's resizes).
    void relayout();
    // Sends the content's size to the window again, even if it was sent already: for after
    // someone else set the window's size, which may have undone the last one sent.
    void resendSize();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateWindow(QSizeF size);

    WindowState& state_;
    kit::EngineInstance& engine_;
    QPointer<QWidget> content_;
    std::optional<QSizeF> sentSize_;
    std::optional<QSizeF> pendingSize_;
    bool updateInFlight_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace panecraft::client
