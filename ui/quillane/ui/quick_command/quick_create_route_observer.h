#pragma once

// The view that acts on the "quick-create" route in a window's home layout: it rides on the
// sidebar page (which it leaves as it is), and from the page's first show on it hands every route
// change of the home layout, and once the route current then, to a QuickCreateRouteHandler.

#include "ui/quillane/ui/quick_command/quick_create_route_handler.h"

#include <QObject>

#include <cstdint>
#include <memory>

class QWidget;

namespace kit::router {
class Router;
}

namespace quillane {

class HomePageRouteObserver;

class QuickCreateRouteObserver final : public QObject {
public:
    // A child of `page`; it acts from the page's first show until it goes with the page.
    QuickCreateRouteObserver(QWidget* page, HomePageRouteObserver& routes, kit::router::Router& router,
                             QuickCreateRouteHandler::Services services, kit::TimerFactory* timers = nullptr);
    ~QuickCreateRouteObserver() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();

    QWidget* page_;
    HomePageRouteObserver& routes_;
    kit::router::Router& router_;
    QuickCreateRouteHandler handler_;
    std::uint64_t listener_ = 0;
    bool started_ = false;
};

}  // namespace quillane
