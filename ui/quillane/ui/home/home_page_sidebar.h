#pragma once

// The sidebar pane of the home page: its top bar (the window buttons; while the pane is hovered
// the sidebar toggle, and on the right search, back and forward), the sidebar page's column
// (filled by the sidebar's own screens) and the bottom bar with the quick command's "Create new".

#include <QPointer>
#include <QWidget>

#include <functional>

namespace kit::router {
class Router;
}
namespace zyn {
class ToggleSidebarButton;
class ZynButton;
class ZynIconButton;
}  // namespace zyn

namespace quillane {

class TrafficLights;

class HomePageSidebar final : public QWidget {
public:
    struct Props {
        // The window's router (back, forward and search); none: those buttons stay off.
        kit::router::Router* router = nullptr;
        // The sidebar's own toggle (force-hide, then the visible flag).
        std::function<void()> onToggleSidebar;
        // "Create new" (the quick command); none: the button does nothing.
        std::function<void()> onQuickCommand;
    };
    explicit HomePageSidebar(Props props, QWidget* parent = nullptr);
    ~HomePageSidebar() override;

    // The column between the bars where the sidebar page goes.
    void setSidebarPage(QWidget* page);
    QWidget* sidebarPage() const { return page_; }
    TrafficLights* trafficLights() const { return lights_; }
    bool isHovered() const { return hovered_; }
    zyn::ZynIconButton* backButton() const { return back_; }
    zyn::ZynIconButton* forwardButton() const { return forward_; }
    zyn::ZynButton* quickCommandButton() const { return create_; }
    static constexpr int kTopBarHeight = 56;
    static constexpr int kBottomBarHeight = 72;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void place();
    void updateHistory();
    // Whether the sidebar page draws the floating panel round the bars (and so takes the pane).
    bool pageFramesBars() const;

    Props props_;
    TrafficLights* lights_;
    zyn::ToggleSidebarButton* toggle_;
    zyn::ZynIconButton* search_;
    zyn::ZynIconButton* back_;
    zyn::ZynIconButton* forward_;
    zyn::ZynButton* create_;
    QPointer<QWidget> page_;
    bool hovered_ = false;
    std::uint64_t routerListener_ = 0;
};

}  // namespace quillane
