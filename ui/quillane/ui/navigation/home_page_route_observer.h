#pragma once

// The one observer that passes the route changes of a window's home layout to its listeners.

#include "kit/router/router.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace quillane {

class EngineContext;

class HomePageRouteObserver final : public kit::router::RouteObserver {
public:
    using Listener = std::function<void(const kit::router::RouteData&)>;
    using ListenerId = std::uint64_t;

    // The engine's observer, made on first use.
    static HomePageRouteObserver& of(EngineContext& context);

    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id);
    std::size_t listenerCount() const { return listeners_.size(); }

    // Calls every listener with the route, in the order they were added.
    void didChangeRoute(const kit::router::RouteData& routeData, const kit::router::Page& page) override;

private:
    std::vector<std::pair<ListenerId, Listener>> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace quillane
