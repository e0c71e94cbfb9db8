#include "ui/quillane/ui/home/home_page_sidebar.h"

#include "ui/quillane/ui/home/traffic_lights.h"

namespace quillane {

HomePageSidebar::HomePageSidebar(QWidget* parent) : QWidget(parent), lights_(new TrafficLights(this)) {
    setObjectName(QStringLiteral("homePageSidebar"));
    setSidebarPage(new QWidget(this));
}

void HomePageSidebar::setSidebarPage(QWidget* page) {
    if (page_ && page_ != page) page_->deleteLater();
    page_ = page;
    if (page) {
        page->setParent(this);
        page->show();
    }
    resizeEvent(nullptr);
}

void HomePageSidebar::resizeEvent(QResizeEvent*) {
    // The window buttons 22 from the left, centred in the 56-high top bar.
    lights_->move(22, (kTopBarHeight - TrafficLights::kCircle) / 2);
    if (page_) page_->setGeometry(0, kTopBarHeight, width(), std::max(0, height() - kTopBarHeight));
}

}  // namespace quillane
