#pragma once

#include "ui/panecraft/window_records.h"

#include "kit/async/clock.h"
#include "kit/async/stream.h"
#include "kit/engine/binary_messenger.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace zyn {
class Logger;
}

namespace quillane {

inline constexpr const char* kVisualEffectChannel = "quillane/visual-effect";
inline const QString kMainWindowPositionKey = QStringLiteral("mainWindowPosition");

inline const QString kMainWindowTitle = QStringLiteral("Quillane");

// The window shell's records, as its client names them.
using panecraft::client::BoolTransition;
using panecraft::client::WindowStyle;

// What the main window's behaviour needs of its window in the window shell.
class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;
    virtual std::int64_t handle() const = 0;
    virtual void setStyle(const WindowStyle& style) = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual void setMinContentSize(QSize size) = 0;
    virtual void setContentSize(QSize size) = 0;
    // The content's origin and size.
    virtual QRect contentGeometry() const = 0;
    virtual void setContentGeometry(const QRect& geometry) = 0;
    // Restores the frame from a saved position; the getters read the restored geometry after it.
    virtual QCoro::Task<> restorePositionFromString(const QString& position) = 0;
    virtual void show() = 0;
    virtual void activate() = 0;
    // The work area of the window's screen; 0 x 0 when the window has no screen.
    virtual QSize workAreaSize() const = 0;
    virtual QSize contentSize() const = 0;
    virtual BoolTransition fullScreen() const = 0;
    virtual void leaveFullScreen() = 0;
    virtual void hide() = 0;
    virtual void close() = 0;
    virtual QCoro::Task<QString> savePositionToString() = 0;
};

// What the main window's set-up hooks into: the start-up log, the engine's reopen action and
// the helper's close requests.
struct MainWindowHooks {
    zyn::Logger* startupLogger = nullptr;
    std::function<void(std::function<void()> showAndActivate)> setReopenAction;
    std::optional<kit::Stream<std::monostate>> closeRequests;
};

// The main window of a client engine: its set-up (style, title, size limits, remembered
// position), rounded corners that follow its size (square when it covers at least 90 % of its
// screen's work area in either direction), its position saved 500 ms after the last move, and
// its closing rules (the last window is hidden, after leaving full screen, so the dock can show
// it again).
class QuillaneWindow {
public:
    using IsLastClientWindow = std::function<QCoro::Task<bool>()>;
    using SavePosition = std::function<void(const QString& key, const QString& position)>;
    using ReadPreference = std::function<QString(const QString& key)>;

    QuillaneWindow(kit::BinaryMessenger& messenger, MainWindowPort& window, IsLastClientWindow isLast, SavePosition save,
                   ReadPreference read = {}, WindowStyle style = {});
    ~QuillaneWindow();

    // Run once after the window's first layout, before it is shown; ends with the window shown
    // and active.
    QCoro::Task<> initializeWindow(MainWindowHooks hooks);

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
    static constexpr QSize minContentSize{550, 540};
    static constexpr QSize defaultContentSize{1280, 720};

private:
    QCoro::Task<> waitWhileLeavingFullScreen();
    QCoro::Task<> savePosition(std::weak_ptr<bool> alive);

    kit::BinaryMessenger& messenger_;
    MainWindowPort& window_;
    IsLastClientWindow isLastClientWindow_;
    SavePosition savePosition_;
    ReadPreference readPreference_;
    WindowStyle style_;
    kit::Subscription closeRequests_;
    bool cornerRadiusDisabled_ = true;
    bool followsGeometry_ = true;
    std::shared_ptr<kit::Timer> pendingSave_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
