#pragma once

// One window's router without widgets: the route table, the resolved page stack, the history
// of pushes, the observers of route changes and the hook that sees back requests first.

#include "kit/async/subscription.h"
#include "kit/router/resolution.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kit::router {

// Hears every route change after it happened, with the new top page's data and the page.
class RouteObserver {
public:
    virtual ~RouteObserver() = default;
    virtual void didChangeRoute(const RouteData& routeData, const Page& page) = 0;
};

// The visited locations and the current one. A push drops the entries after the current one.
class RouteHistory {
public:
    const std::vector<RouteLocation>& entries() const { return entries_; }
    int index() const { return index_; }
    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const { return index_ + 1 < static_cast<int>(entries_.size()); }

private:
    friend class Router;
    std::vector<RouteLocation> entries_;
    int index_ = -1;
};

class Router {
public:
    using Listener = std::function<void()>;
    using ListenerId = std::uint64_t;

    // Starts at `initial`, which becomes the first history entry.
    Router(RouteMap routes, const RouteLocation& initial = RouteLocation{});
    Router(const Router&) = delete;
    Router& operator=(const Router&) = delete;

    // A new table for the current history entry: the pages are built again, the history stays
    // (also when the new table redirects elsewhere). Listeners hear it when the pages changed.
    void setRoutes(RouteMap routes);

    const RouteLocation& location() const { return current_.location; }
    const std::vector<Page>& pages() const { return current_.pages; }
    const RouteHistory& history() const { return history_; }

    // A path with a leading "/" is absolute; one without is joined to `base` (the path of the
    // page of the calling view; the current path when none is given).
    void push(const QString& path, QueryParameters query = {}, std::optional<QString> base = std::nullopt);
    // The same without a new history entry.
    void replace(const QString& path, QueryParameters query = {}, std::optional<QString> base = std::nullopt);
    // "path?query" in one text, as deep links and app links come.
    void pushLocation(const QString& text, std::optional<QString> base = std::nullopt);
    bool back();
    bool forward();
    // Forgets every history entry but the current one: nothing to go back or forward to.
    void clearHistory();
    // Pops pages from the top until the page at `index` (of pages()) is on top: a push of its
    // name. Nothing when it already is.
    void popUntilIndex(std::size_t index);
    // Removes the top page (a push of the page below it); false when only the root is left.
    bool pop();
    // A back request: the hook first (true: handled), else pop(), else back().
    bool handlePopRoute();
    void setPopRouteHook(std::function<bool()> hook) { popHook_ = std::move(hook); }

    // Observers are not owned and must outlive the router or be removed.
    void addObserver(RouteObserver* observer);
    void removeObserver(RouteObserver* observer);
    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id);
    // A listener for as long as the subscription is held; cancelled once the router has gone it
    // does nothing (a page's model may go after the window that showed it).
    Subscription listen(Listener listener);

    static QString join(const QString& base, const QString& path);

private:
    void go(const QString& path, QueryParameters query, std::optional<QString> base, bool record);
    void show(Resolution resolution);

    RouteMap routes_;
    Resolution current_;
    RouteHistory history_;
    std::function<bool()> popHook_;
    std::vector<RouteObserver*> observers_;
    std::vector<std::pair<ListenerId, Listener>> listeners_;
    ListenerId nextId_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kit::router
