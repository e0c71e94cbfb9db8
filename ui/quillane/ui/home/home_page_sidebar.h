#pragma once

// The sidebar pane of the home page: its top bar with the window buttons, the sidebar page's
// column (filled by the sidebar's own screens) and the bottom bar.

#include <QPointer>
#include <QWidget>

namespace quillane {

class TrafficLights;

class HomePageSidebar final : public QWidget {
public:
    explicit HomePageSidebar(QWidget* parent = nullptr);

    // The column between the bars where the sidebar page goes.
    void setSidebarPage(QWidget* page);
    QWidget* sidebarPage() const { return page_; }
    TrafficLights* trafficLights() const { return lights_; }
    static constexpr int kTopBarHeight = 56;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TrafficLights* lights_;
    QPointer<QWidget> page_;
};

}  // namespace quillane
