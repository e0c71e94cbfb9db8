#pragma once

// The frame shared by the staff's extra windows (feature flags, notifications, showcase): each
// runs in an engine of its own, has no title bar (the shell's window buttons sit at (16, 18)
// over the content), moves when a drag starts anywhere off an enabled control, and Escape
// closes it (or hides it).

#include "ui/panecraft/window_widget.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zyn {
class WindowTheme;
}

namespace quillane {

class InterfaceThemeViewModel;

// Whether a press on `hit` lands on an enabled control (a button, a switch, a field, a scroll
// bar, anything showing the pointing hand) between it and `root`: a drag from there belongs to
// the control, not to the window.
bool onEnabledControl(const QWidget* hit, const QWidget* root);

// Moves the window when a mouse drag of more than the pan slop starts in `root` off an enabled
// control: `performDrag` hands the held pointer to the shell.
class WindowDragHandler final : public QObject {
public:
    WindowDragHandler(QWidget* root, std::function<void()> performDrag);
    ~WindowDragHandler() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> root_;
    std::function<void()> performDrag_;
    std::optional<QPointF> pressedAt_;
    bool pressedOnControl_ = false;
    quint64 pressTime_ = 0;
};

// What a developer window shows once its engine's container is up.
struct DeveloperWindowParts {
    std::function<QWidget*(QWidget* parent)> content;
    // The account's appearance; none: the desktop's.
    std::shared_ptr<InterfaceThemeViewModel> theme;
};

struct DeveloperWindowOptions {
    // The window's title (the shell's and the desktop's name for it; no title bar shows it).
    QString title;
    panecraft::client::WindowSizingMode sizing = panecraft::client::WindowSizingMode::sizeToContents;
    std::optional<QSizeF> contentSize, minContentSize;
    std::optional<QPointF> frameOrigin;
    // Escape hides the window instead of closing it.
    bool escapeHides = false;
    // Gives the parts once they can be made; they may come before or after the window is built.
    std::function<void(std::function<void(DeveloperWindowParts)>)> whenReady;
};

class DeveloperWindowState final : public panecraft::client::WindowState {
public:
    static inline constexpr QPointF kWindowButtonsOffset{16, 18};

    explicit DeveloperWindowState(DeveloperWindowOptions options);
    ~DeveloperWindowState() override;

    panecraft::client::WindowSizingMode windowSizingMode() const override { return options_.sizing; }
    QCoro::Task<> initializeWindow(QSizeF contentSize) override;
    QWidget* build(QWidget* parent) override;

    // The init data {"class": windowClass}.
    static panecraft::Value initDataFor(const QString& windowClass);

private:
    void take(DeveloperWindowParts parts);
    void fill();
    void escape();

    DeveloperWindowOptions options_;
    std::optional<DeveloperWindowParts> parts_;
    QPointer<QWidget> holder_;
    QPointer<QWidget> content_;
    QPointer<zyn::WindowTheme> windowTheme_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
