#pragma once

// The view that acts on the "quick-create" route in a window's home layout: it rides on the
// sidebar page (which it leaves as it is), and from the page's first show on it hands every route
// change of the home layout, and once the route current then, to a QuickCreateRouteHandler.

#include "ui/quillane/ui/quick_command/quick_create_route_handler.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace kit::router {
class Router;
}

namespace quillane {

class HomePageRouteObserver;

class QuickCreateRouteObserver final : public QObject {
public:
    // Whether this observer acts on a route: a window's observers share one, so that a request
    // is acted on once however many sidebar pages the window holds (one on its way out beside
    // the one coming in) and however often the route is told before its replacement.
    using Claim = std::function<bool(const kit::router::RouteData&)>;
    // One claim for a window's observers: true for the first telling of a route that asks for a
    // quick creation, false for the same route again until a route without the request came.
    static Claim sharedClaim();

    // A child of `page`; it acts from the page's first show until it goes with the page.
    QuickCreateRouteObserver(QWidget* page, HomePageRouteObserver& routes, kit::router::Router& router,
                             QuickCreateRouteHandler::Services services, Claim claim, kit::TimerFactory* timers = nullptr);
    ~QuickCreateRouteObserver() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void take(const kit::router::RouteData& route);

    QWidget* page_;
    HomePageRouteObserver& routes_;
    kit::router::Router& router_;
    QuickCreateRouteHandler handler_;
    Claim claim_;
    std::uint64_t listener_ = 0;
    bool started_ = false;
};

}  // namespace quillane
