#pragma once

// The view that acts on the "quick-create" route in a window's home layout: it rides on the
// sidebar page (which it leaves as it is), and from the page's first show on it hands every route
// change of the home layout, and once the route current then, to a QuickCreateRouteHandler.

#include "ui/quillane/ui/quick_command/quick_create_route_handler.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <vector>
#include <memory>

class QWidget;

namespace kit::router {
class Router;
}

namespace quillane {

class HomePageRouteObserver;

// What a window's quick create observers share, so that a request is acted on once however many
// sidebar pages the window holds and however often the route is told before its replacement: only
// the newest observer (the page that came in last, not one on its way out) takes a request, and
// only at its first telling, until a route without a request comes.
class QuickCreateClaim {
public:
    int join();
    void leave(int member);
    bool take(int member, const kit::router::RouteData& route);

private:
    std::vector<int> members_;
    int next_ = 1;
    std::optional<kit::router::RouteLocation> taken_;
};

class QuickCreateRouteObserver final : public QObject {
public:
    // A child of `page`; it acts from the page's first show until it goes with the page.
    QuickCreateRouteObserver(QWidget* page, HomePageRouteObserver& routes, kit::router::Router& router,
                             QuickCreateRouteHandler::Services services, std::shared_ptr<QuickCreateClaim> claim,
                             kit::TimerFactory* timers = nullptr);
    ~QuickCreateRouteObserver() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void take(const kit::router::RouteData& route);

    QWidget* page_;
    HomePageRouteObserver& routes_;
    kit::router::Router& router_;
    QuickCreateRouteHandler handler_;
    std::shared_ptr<QuickCreateClaim> claim_;
    int member_ = 0;
    std::uint64_t listener_ = 0;
    bool started_ = false;
};

}  // namespace quillane
