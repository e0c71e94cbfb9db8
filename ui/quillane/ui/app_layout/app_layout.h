#pragma once

// The frame of a page with a sidebar: the 260-wide sidebar pane over the left edge of the
// content, slid out while auto-hide is on and brought back at the window's left edge, following
// the window's width (below 900 it hides itself) and activation; it publishes the room the
// sidebar takes (`sidebarWidth`) so that the content makes room for it.

#include "kit/widgets/animation_driver.h"
#include "ui/quillane/ui/app_layout/layout_rules.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace kit {
class Timer;
}

namespace quillane {

struct AppLayoutDimensions {
    double sidebarWidth = 0;
    bool operator==(const AppLayoutDimensions&) const = default;
    // "AppLayoutDimensions{sidebarWidth: 260.0}"
    QString toString() const;
};

class AppLayout final : public QWidget {
public:
    struct Props {
        bool autoHide = false;
        bool forceHide = false;
        QColor background;
        QWidget* sidebar = nullptr;
        QWidget* content = nullptr;
        QWidget* offlineIndicator = nullptr;
        // Asks the owner to flip the auto-hide setting (the width rule).
        std::function<void()> onToggleAutoHide;
    };

    explicit AppLayout(Props props, QWidget* parent = nullptr);
    ~AppLayout() override;

    // The owner's new values: a changed auto-hide flag slides the sidebar (only while the window
    // is active).
    void setProps(Props props);
    const Props& props() const { return props_; }

    AppLayoutDimensions dimensions() const;
    // Hears each change of the dimensions (once per frame of a slide at most).
    void onDimensionsChanged(std::function<void(AppLayoutDimensions)> listener) { dimensionsListener_ = std::move(listener); }
    // The nearest app layout above `widget`, or none.
    static AppLayout* maybeOf(const QWidget* widget);

    double sidebarOffset() const;
    double contentLeftMargin() const;
    bool windowActive() const { return windowActive_; }
    // What the window's activation changes do (the window's state flags call it).
    void windowStateChanged(bool active);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool autoHideEnabled() const { return props_.sidebar && props_.autoHide; }
    void place();
    void changed();
    void maybeListenToWindowStateChange();
    void maybeToggleAutoHideSidebar();
    void startHideSidebarTimer();
    void pointerAt(double x, bool insideSidebarNow);
    void hide();
    void show();

    Props props_;
    std::unique_ptr<kit::AnimationDriver> hide_;
    std::unique_ptr<kit::AnimationDriver> expand_;
    std::shared_ptr<kit::Timer> hideTimer_;
    SidebarWidthRule widthRule_;
    bool windowActive_ = true;
    bool listening_ = false;
    bool pointerInSidebar_ = false;
    AppLayoutDimensions published_;
    std::function<void(AppLayoutDimensions)> dimensionsListener_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
