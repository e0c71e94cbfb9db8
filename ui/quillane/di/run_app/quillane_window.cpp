/*
 * Runs the main window's life through a `MainWindowPort`: set-up with the saved position,
 * following geometry changes, and closing. Set-up restores or sizes the window before showing it.
 * Each geometry change then re-evaluates the rounded corners and restarts a timer that saves the
 * position. Work that resumes later holds a weak pointer to `alive_` and checks it before touching
 * members, since the window object may be gone by then. A close request ends in closing the
 * window, or in hiding it when it is the last one.
 */
#include "ui/quillane/di/run_app/quillane_window.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/engine/method_channel.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/zyn_logger/logger.h"

namespace quillane {

namespace {

constexpr double kLargeShare = 0.9;

// Suspends the coroutine without blocking the thread. The timer callback holds its own copy of the
// completer, which completes the future awaited here.
QCoro::Task<> sleepFor(std::chrono::milliseconds delay) {
    kit::Completer<void> elapsed;
    kit::currentTimers().startTimer(std::chrono::duration_cast<kit::Micros>(delay), [elapsed]() mutable { elapsed.complete(); });
    co_await elapsed.future();
}

}  // namespace

QuillaneWindow::QuillaneWindow(kit::BinaryMessenger& messenger, MainWindowPort& window, IsLastClientWindow isLast,
                               SavePosition save, ReadPreference read, WindowStyle style)
    : messenger_(messenger),
      window_(window),
      isLastClientWindow_(std::move(isLast)),
      savePosition_(std::move(save)),
      readPreference_(std::move(read)),
      style_(std::move(style)) {}

QuillaneWindow::~QuillaneWindow() {
    // Drops a save that is still waiting for its delay; a position change within that last delay
    // is not stored.
    if (pendingSave_) pendingSave_->cancel();
}

QCoro::Task<> QuillaneWindow::initializeWindow(MainWindowHooks hooks) {
    std::weak_ptr<bool> alive = alive_;
    const auto log = [&hooks](const char* line) {
        if (hooks.startupLogger) hooks.startupLogger->info(QString::fromLatin1(line));
    };
    log("Initializing main window");
    window_.setStyle(style_);
    window_.setTitle(kMainWindowTitle);
    window_.setMinContentSize(minContentSize);
    log("Restoring window position");
    const QString position = readPreference_ ? readPreference_(kMainWindowPositionKey) : QString();
    if (!position.isEmpty()) {
        auto restoring = window_.restorePositionFromString(position);
        co_await std::move(restoring);
        // The object may have been destroyed during the wait, so nothing of `this` may be used
        // before this check. The same holds after the other waits.
        if (alive.expired()) co_return;
    } else {
        window_.setContentSize(defaultContentSize);
    }
    if (hooks.setReopenAction) {
        hooks.setReopenAction([this, alive] {
            if (alive.expired()) return;
            window_.show();
            window_.activate();
        });
    }
    if (hooks.closeRequests) {
        closeRequests_ = hooks.closeRequests->listen([this](const std::monostate&) { window_.close(); });
    }
    // A one-pixel nudge and back makes the shell lay the content out at its restored size.
    const QRect geometry = window_.contentGeometry();
    // Content of 1000 by 700 is set to 1001 by 700, then back. `geometry` was read beforehand
    // because this call already changes what the port reports, and the short sleep keeps the two
    // requests apart.
    window_.setContentSize(QSize(geometry.width() + 1, geometry.height()));
    auto nudged = sleepFor(std::chrono::milliseconds(1));
    co_await std::move(nudged);
    if (alive.expired()) co_return;
    window_.setContentGeometry(geometry);
    // The starting state against which `updateCornerRadius` compares: a large window sends nothing
    // at first, and the first smaller geometry sends the enabling call.
    cornerRadiusDisabled_ = true;
    log("Showing main window");
    window_.show();
    window_.activate();
}

void QuillaneWindow::geometryChanged() {
    if (followsGeometry_) updateCornerRadius();
    // Each event restarts the delay, so a drag with many events leads to one save,
    // `positionSaveDelay` after the last of them.
    if (pendingSave_) pendingSave_->cancel();
    pendingSave_ = kit::currentTimers().startTimer(std::chrono::duration_cast<kit::Micros>(positionSaveDelay),
                                                   [this, alive = std::weak_ptr<bool>(alive_)] {
                                                       if (alive.expired()) return;
                                                       kit::startDetached(savePosition(alive));
                                                   });
}

void QuillaneWindow::updateCornerRadius() {
    const QSize area = window_.workAreaSize();
    const QSize content = window_.contentSize();
    // One side is enough. On a work area of 1920 by 1000 the limits are 1728 and 900, so content
    // of 1000 by 900 is large and content of 1700 by 890 is not.
    const bool large = content.width() >= kLargeShare * area.width() || content.height() >= kLargeShare * area.height();
    // Geometry events come in streams while the window is dragged, so the channel is called only
    // when the answer flips.
    if (large == cornerRadiusDisabled_) return;
    cornerRadiusDisabled_ = large;
    const kit::MethodChannel effects(messenger_, kVisualEffectChannel);
    kit::startDetached(effects.invokeMethod(large ? "disableAppCornerRadius" : "enableAppCornerRadius",
                                            panecraft::ValueMap{{"windowHandle", window_.handle()}}));
}

QCoro::Task<> QuillaneWindow::savePosition(std::weak_ptr<bool> alive) {
    auto saving = window_.savePositionToString();
    const QString position = co_await std::move(saving);
    if (alive.expired()) co_return;
    savePosition_(kMainWindowPositionKey, position);
}

// Polls the port's full-screen state every `fullScreenPoll` while it reads `yesToNo`, and returns
// normally once `fullScreenWaitLimit` is used up.
QCoro::Task<> QuillaneWindow::waitWhileLeavingFullScreen() {
    // The shell may never report the end of the transition; the close must not hang on it.
    for (auto waited = std::chrono::milliseconds(0);
         window_.fullScreen() == BoolTransition::yesToNo && waited < fullScreenWaitLimit; waited += fullScreenPoll) {
        auto slept = sleepFor(fullScreenPoll);
        co_await std::move(slept);
    }
}

QCoro::Task<> QuillaneWindow::windowCloseRequested() {
    std::weak_ptr<bool> alive = alive_;
    // From here on geometry events no longer change the corners, though they still schedule
    // position saves.
    followsGeometry_ = false;
    auto asked = isLastClientWindow_();
    const bool last = co_await std::move(asked);
    if (alive.expired()) co_return;
    if (!last) {
        window_.close();
        co_return;
    }
    const BoolTransition fullScreen = window_.fullScreen();
    // Entering full screen counts like being in it: both have to be left before the window is
    // hidden.
    if (fullScreen == BoolTransition::yes || fullScreen == BoolTransition::noToYes) {
        window_.leaveFullScreen();
        auto left = waitWhileLeavingFullScreen();
        co_await std::move(left);
        if (alive.expired()) co_return;
    }
    // The last window is only hidden, so it still exists for the reopen action to show again.
    window_.hide();
}

}  // namespace quillane
