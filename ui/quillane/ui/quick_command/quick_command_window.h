#pragma once

// The quick command window of the helper: a frameless, always-on-top window that takes the size
// of its content, stays hidden until an opening reaches its engine, then comes forward centred
// on the main screen a quarter of the way down, and hides again when it loses the focus, when a
// task was made or when the user dismisses it. Its engine registers with the relay and owns the
// global hot key that opens it.

#include "ui/panecraft/window_records.h"
#include "ui/quillane/business_logic/app_services/foreground_app.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/ui/quick_command/quick_command_content_view.h"
#include "ui/panecraft/window_widget.h"
#include "ui/zyn_hot_key/hot_key.h"

#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class BinaryMessenger;
class EngineInstance;
}  // namespace kit

namespace zyn {
class WindowTheme;
}

namespace quillane {

class DateTimeRecognizers;
class InterfaceThemeViewModel;
class IpcQuickCommandController;
class QuickCommandViewModel;

// The hot key that opens the quick command: Alt+Shift+Space.
inline constexpr zyn::HotKeyDefinition kQuickCommandHotKey{0x7002C, true, true, false, false};

class QuickCommandWindowState final : public QObject, public panecraft::client::WindowState {
public:
    // What the window's engine gives the window once its container is up.
    struct Parts {
        std::shared_ptr<IpcQuickCommandController> controller;
        std::shared_ptr<QuickCommandViewModel> viewModel;
        std::shared_ptr<DateTimeRecognizers> recognizers;
        // "Shortcut Used" {"action": "Quick Command Opened"}.
        std::function<void()> trackShortcutUsed;
        // Where failures of what nobody waits for go (a task that could not be made).
        std::function<void(std::exception_ptr)> reportError;
        // The account's appearance, which the window follows as the main windows do (none: the
        // desktop's).
        std::shared_ptr<InterfaceThemeViewModel> theme;
    };
    // Calls its argument once with the parts, when the engine's container is ready.
    using WhenReady = std::function<void(std::function<void(Parts)>)>;

    QuickCommandWindowState(kit::EngineInstance& engine, kit::BinaryMessenger& messenger, WhenReady whenReady);
    ~QuickCommandWindowState() override;

    // {"class": "QuickCommandWindow"}: what the server engine creates the window with.
    static panecraft::Value toInitData();

    panecraft::client::WindowSizingMode windowSizingMode() const override {
        return panecraft::client::WindowSizingMode::sizeToContents;
    }
    QCoro::Task<> initializeWindow(QSizeF contentSize) override;
    QWidget* build(QWidget* parent) override;
    // A close request hides the window; the next opening shows it again.
    QCoro::Task<> windowCloseRequested() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The content once the engine is ready (none before), for the engine's probes.
    QuickCommandContentView* content() const { return content_; }
    // Whether the window is shown (between an opening and its hiding).
    bool shown() const { return shown_; }

private:
    void take(Parts parts);
    QCoro::Task<> place();
    void hideWindow();
    // Without a compositing manager a translucent window shows black where nothing is drawn: the
    // window is shaped to the content's rounded frame instead.
    void shapeWindow();
    void createTask(QString title, std::optional<QString> assigneeId, QStringList labels, std::optional<DueDate> dueDate,
                    std::optional<ForegroundApp> linkedApp, bool openedUsingShortcut);

    kit::EngineInstance& engine_;
    kit::BinaryMessenger& messenger_;
    WhenReady whenReady_;
    std::optional<Parts> parts_;
    std::vector<std::function<void()>> readyWaiters_;
    QPointer<QWidget> holder_;
    QPointer<panecraft::client::WindowLayoutProbe> probe_;
    QPointer<zyn::WindowTheme> windowTheme_;
    QPointer<QuickCommandContentView> content_;
    std::shared_ptr<zyn::HotKey> hotKey_;
    bool shown_ = false;
    // The window's openings so far.
    int openings_ = 0;
    bool shaped_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
