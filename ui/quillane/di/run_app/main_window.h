#pragma once

// The main window of a client engine on the window shell: its port over the engine's own window,
// its root page and its window state.

#include "ui/panecraft/window_widget.h"
#include "ui/quillane/di/run_app/quillane_window.h"
#include "ui/quillane/di/run_app/window_kind.h"

#include <QWidget>

#include <memory>

namespace zyn {
class PlatformBrightness;
}

namespace quillane {

// `MainWindowPort` over the engine's `LocalWindow`. Commands go to the shell in the order they
// are given, without waiting; the getters read a cache of what was set, of the window's
// geometry and state-flag events, and of the handshake's screens. Restoring a position reads
// the restored geometry back into the cache.
class LocalWindowPort final : public MainWindowPort {
public:
    explicit LocalWindowPort(panecraft::client::LocalWindow& window);
    ~LocalWindowPort() override;

    std::int64_t handle() const override;
    void setStyle(const WindowStyle& style) override;
    void setTitle(const QString& title) override;
    void setMinContentSize(QSize size) override;
    void setContentSize(QSize size) override;
    QRect contentGeometry() const override;
    void setContentGeometry(const QRect& geometry) override;
    QCoro::Task<> restorePositionFromString(const QString& position) override;
    void show() override;
    void activate() override;
    QSize workAreaSize() const override;
    QSize contentSize() const override;
    BoolTransition fullScreen() const override;
    void leaveFullScreen() override;
    void hide() override;
    void close() override;
    QCoro::Task<QString> savePositionToString() override;

    // Runs after each geometry event has been taken into the cache.
    void onGeometryChanged(std::function<void()> listener) { geometryListener_ = std::move(listener); }

private:
    void take(const panecraft::client::Geometry& geometry);

    panecraft::client::LocalWindow& window_;
    QPointF origin_;
    QSizeF content_;
    panecraft::client::WindowStateFlags flags_;
    std::function<void()> geometryListener_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The main window's content until the app shell's screens exist: an empty page in the window's
// theme (its background colour).
class RootPage final : public QWidget {
public:
    explicit RootPage(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// What the application's screens put in the main window: its content (none: an empty page in
// the window's theme) and whether that content moves the window buttons over its own (then
// they start out of sight, else at the shell's place).
struct MainWindowContent {
    std::function<QWidget*(QWidget* parent)> build;
    bool movesWindowButtons = false;
    // The quick command window's state (the helper's quick command engine); none: an empty
    // window that is never shown.
    std::function<std::unique_ptr<panecraft::client::WindowState>()> quickCommandWindow;
    // The staff's extra windows (feature flags, notifications, showcase) by kind; none, or none
    // for a kind: an empty window that is never shown.
    std::function<std::unique_ptr<panecraft::client::WindowState>(WindowKind kind)> developerWindow;
};

// The main window: manual sizing; its set-up, position memory and closing rules are
// `QuillaneWindow`'s. Nothing can show a hidden window again on this platform (there is no dock
// to reopen it from), so closing the last window closes it, which ends the main process.
class MainWindowState final : public panecraft::client::WindowState {
public:
    MainWindowState(kit::EngineInstance& engine, QuillaneWindow::SavePosition save, QuillaneWindow::ReadPreference read,
                    MainWindowContent content = {});
    ~MainWindowState() override;

    panecraft::client::WindowSizingMode windowSizingMode() const override { return panecraft::client::WindowSizingMode::manual; }
    QCoro::Task<> initializeWindow(QSizeF contentSize) override;
    QWidget* build(QWidget* parent) override;
    QCoro::Task<> windowCloseRequested() override;

private:
    kit::EngineInstance& engine_;
    QuillaneWindow::SavePosition save_;
    QuillaneWindow::ReadPreference read_;
    std::unique_ptr<LocalWindowPort> port_;
    std::unique_ptr<QuillaneWindow> window_;
    MainWindowContent content_;
};

// Makes a client engine's root view in the engine's view slot: the main window for the main
// kind, the quick command window for its kind when the content has one, the developer windows
// when the content has them, else an empty window that is never shown.
panecraft::client::WindowWidget* openClientWindow(kit::EngineInstance& engine, std::function<WindowKind(const panecraft::Value&)> kindOf,
                                                  MainWindowContent content = {});

}  // namespace quillane
