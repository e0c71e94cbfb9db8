/*
 * Keeps one observer per EngineContext and fans its route changes out to listeners registered by
 * id.
 */
#include "ui/quillane/ui/navigation/home_page_route_observer.h"

#include "ui/quillane/ipc/engine_context.h"

#include <algorithm>

namespace quillane {

HomePageRouteObserver& HomePageRouteObserver::of(EngineContext& context) {
    return context.object<HomePageRouteObserver>([] { return std::make_shared<HomePageRouteObserver>(); });
}

HomePageRouteObserver::ListenerId HomePageRouteObserver::addListener(Listener listener) {
    // Ids count up and aren't reused, so an old id can't remove a newer listener.
    const ListenerId id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void HomePageRouteObserver::removeListener(ListenerId id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [id](const auto& entry) { return entry.first == id; }),
                     listeners_.end());
}

void HomePageRouteObserver::didChangeRoute(const kit::router::RouteData& routeData, const kit::router::Page&) {
    // Iterates over a copy, so a listener may add or remove listeners while it runs; changes count
    // from the next route on.
    const auto listeners = listeners_;
    for (const auto& entry : listeners) entry.second(routeData);
}

}  // namespace quillane
