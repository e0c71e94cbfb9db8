/*
 * Passes a page's route changes to the quick create handler, filtered by a claim that several
 * pages can share. start() runs at the first show, or in the constructor if the page is already
 * visible; it joins the claim, subscribes to routes and queues one look at the current one. Each
 * route then goes through take().
 */
#include "ui/quillane/ui/quick_command/quick_create_route_observer.h"

#include "kit/router/router.h"
#include "ui/quillane/ui/navigation/home_page_route_observer.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace quillane {

int QuickCreateClaim::join() {
    members_.push_back(next_);
    return next_++;
}

void QuickCreateClaim::leave(int member) { std::erase(members_, member); }

bool QuickCreateClaim::take(int member, const kit::router::RouteData& route) {
    if (!route.queryValue(QStringLiteral("quickCreateMode"))) {
        taken_.reset();
        return false;
    }
    // With members 1 and 2 joined, only 2 can take a request; once 2 leaves, 1 is the newest. The
    // whole location is compared, so a repeated telling of the same one is refused.
    if (members_.empty() || members_.back() != member || taken_ == route.request) return false;
    taken_ = route.request;
    return true;
}

QuickCreateRouteObserver::QuickCreateRouteObserver(QWidget* page, HomePageRouteObserver& routes, kit::router::Router& router,
                                                   QuickCreateRouteHandler::Services services, std::shared_ptr<QuickCreateClaim> claim,
                                                   kit::TimerFactory* timers)
    : QObject(page), page_(page), routes_(routes), router_(router), handler_(std::move(services), timers), claim_(std::move(claim)) {

    page_->installEventFilter(this);
    if (page_->isVisible()) start();
}

QuickCreateRouteObserver::~QuickCreateRouteObserver() {
    if (claim_ && started_) claim_->leave(member_);
    handler_.dispose();
    if (started_) routes_.removeListener(listener_);
}

bool QuickCreateRouteObserver::eventFilter(QObject* watched, QEvent* event) {
    if (watched == page_ && event->type() == QEvent::Show && !started_) start();
    return QObject::eventFilter(watched, event);
}

void QuickCreateRouteObserver::start() {
    started_ = true;
    if (claim_) member_ = claim_->join();
    listener_ = routes_.addListener([this](const kit::router::RouteData& route) { take(route); });
    // The route the window already had when the page came (a link that started the window).
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop with the observer as context, so it is dropped if the observer
        // goes first.
        if (!router_.pages().empty()) take(router_.pages().back().data);
    });
}

void QuickCreateRouteObserver::take(const kit::router::RouteData& route) {
    if (!claim_ || claim_->take(member_, route)) handler_.verifyAndOpenQuickCreate(route);
}

}  // namespace quillane
