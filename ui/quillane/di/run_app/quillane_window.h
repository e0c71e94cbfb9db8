#pragma once

#include "kit/async/clock.h"
#include "kit/engine/binary_messenger.h"

#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace quillane {

inline constexpr const char* kVisualEffectChannel = "quillane/visual-effect";
inline const QString kMainWindowPositionKey = QStringLiteral("mainWindowPosition");

// A window state flag of the window shell as it moves between its two values.
enum class BoolTransition { no, noToYes, yes, yesToNo };

// What the main window's behaviour needs of its window in the window shell.
class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;
    virtual std::int64_t handle() const = 0;
    // The work area of the window's screen; 0 x 0 when the window has no screen.
    virtual QSize workAreaSize() const = 0;
    virtual QSize contentSize() const = 0;
    virtual BoolTransition fullScreen() const = 0;
    virtual void leaveFullScreen() = 0;
    virtual void hide() = 0;
    virtual void close() = 0;
    virtual QString savePositionToString() const = 0;
};

// The main window of a client engine: rounded corners that follow its size (square when it
// covers at least 90 % of its screen's work area in either direction), its position saved 500 ms
// after the last move, and its closing rules (the last window is hidden, after leaving full
// screen, so the dock can show it again).
class QuillaneWindow {
public:
    using IsLastClientWindow = std::function<QCoro::Task<bool>()>;
    using SavePosition = std::function<void(const QString& key, const QString& position)>;

    QuillaneWindow(kit::BinaryMessenger& messenger, MainWindowPort& window, IsLastClientWindow isLast, SavePosition save);
    ~QuillaneWindow();

    // The geometry-changed event of the window.
    void geometryChanged();
    void updateCornerRadius();
    // The user closes the window.
    QCoro::Task<> windowCloseRequested();

    bool cornerRadiusDisabled() const { return cornerRadiusDisabled_; }

    // Polling of the full-screen state while leaving it, and the most the close waits for it.
    static constexpr std::chrono::milliseconds fullScreenPoll{50};
    static constexpr std::chrono::milliseconds fullScreenWaitLimit{2000};
    static constexpr std::chrono::milliseconds positionSaveDelay{500};

private:
    QCoro::Task<> waitWhileLeavingFullScreen();

    kit::BinaryMessenger& messenger_;
    MainWindowPort& window_;
    IsLastClientWindow isLastClientWindow_;
    SavePosition savePosition_;
    bool cornerRadiusDisabled_ = true;
    bool followsGeometry_ = true;
    std::shared_ptr<kit::Timer> pendingSave_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
