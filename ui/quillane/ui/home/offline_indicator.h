#pragma once

// The "Offline" badge of the home layout: shown while the realtime connection is down, with a
// grace delay after the application comes back to the foreground.

#include "kit/async/clock.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

namespace quillane {

// When the badge shows, without widgets. Going offline while resumed shows it at once, coming
// back online hides it at once; a return to the resumed state while the badge was hidden at the
// last pause holds it back for `delay` and then shows the connection of that moment.
class OfflineIndicatorLogic {
public:
    OfflineIndicatorLogic(std::chrono::milliseconds delay, kit::TimerFactory& timers, std::function<bool()> isOffline,
                          std::function<bool()> isResumed, std::function<void()> changed);
    ~OfflineIndicatorLogic();

    bool showOfflineIndicator() const { return show_; }
    bool graceDelayRunning() const { return timer_ != nullptr; }
    void onPause();
    void onResume();
    void onViewModelChanged();

private:
    std::chrono::milliseconds delay_;
    kit::TimerFactory& timers_;
    std::function<bool()> isOffline_, isResumed_;
    std::function<void()> changed_;
    bool show_;
    bool wasOnlineWhenPaused_;
    std::shared_ptr<kit::Timer> timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The badge: a snack bar with the no-internet icon and "Offline", cross-faded in and out.
class OfflineIndicatorBadge final : public QWidget {
public:
    explicit OfflineIndicatorBadge(QWidget* parent = nullptr);
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool shown_ = false;
};

}  // namespace quillane
