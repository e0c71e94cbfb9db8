/*
 * Moves between locations by resolving a request against the route table, noting the result in the
 * history and then telling observers and listeners. push(), replace() and pushLocation() meet in
 * go(), and a pop is a push of a lower page's path. back() and forward() only move the index and
 * resolve the stored location again, so they use the table of the moment. These moves end in
 * show(), which swaps the current resolution before it calls anyone.
 */
#include "kit/router/router.h"

#include <algorithm>

namespace kit::router {

Router::Router(RouteMap routes, const RouteLocation& initial) : routes_(std::move(routes)) {
    current_ = resolve(routes_, initial);
    history_.entries_.push_back(current_.location);
    history_.index_ = 0;
}

// "inbox" on "/" gives "/inbox", and on "/lists/L" gives "/lists/L/inbox".
QString Router::join(const QString& base, const QString& path) {
    if (path.startsWith(QLatin1Char('/'))) return path;
    if (base.endsWith(QLatin1Char('/'))) return base + path;
    return base + QLatin1Char('/') + path;
}

void Router::setRoutes(RouteMap routes) {
    routes_ = std::move(routes);
    // The history keeps the location as it was reached: a table that cannot show it (a screen
    // without the nested pages) leaves it for the next table that can.
    Resolution next = resolve(routes_, history_.entries_[static_cast<std::size_t>(history_.index_)]);
    if (next == current_) return;
    show(std::move(next));
}

void Router::push(const QString& path, QueryParameters query, std::optional<QString> base) {
    go(path, std::move(query), std::move(base), true);
}

void Router::replace(const QString& path, QueryParameters query, std::optional<QString> base) {
    go(path, std::move(query), std::move(base), false);
}

void Router::pushLocation(const QString& text, std::optional<QString> base) {
    const qsizetype mark = text.indexOf(QLatin1Char('?'));
    const QString path = mark < 0 ? text : text.left(mark);
    // Only the query goes through parse() here: it would give a relative path a leading "/" and so
    // cut it off from `base`.
    RouteLocation parsed = RouteLocation::parse(QStringLiteral("/?") + (mark < 0 ? QString() : text.mid(mark + 1)));
    go(path.isEmpty() ? QStringLiteral("/") : path, std::move(parsed.query), std::move(base), true);
}

void Router::go(const QString& path, QueryParameters query, std::optional<QString> base, bool record) {
    RouteLocation request = RouteLocation::parse(join(base.value_or(current_.location.path), path));
    request.query = std::move(query);
    // Resolving comes before the history is touched, so when it throws on too many redirects the
    // entries, index and pages stay as they were.
    Resolution next = resolve(routes_, request);
    if (record) {
        history_.entries_.resize(static_cast<std::size_t>(history_.index_ + 1));
        // The location stored is the one after redirects, so going back does not run into the
        // redirect again.
        history_.entries_.push_back(next.location);
        ++history_.index_;
    } else {
        history_.entries_[static_cast<std::size_t>(history_.index_)] = next.location;
    }
    show(std::move(next));
}

bool Router::back() {
    if (!history_.canGoBack()) return false;
    --history_.index_;
    show(resolve(routes_, history_.entries_[static_cast<std::size_t>(history_.index_)]));
    return true;
}

bool Router::forward() {
    if (!history_.canGoForward()) return false;
    ++history_.index_;
    show(resolve(routes_, history_.entries_[static_cast<std::size_t>(history_.index_)]));
    return true;
}

void Router::clearHistory() {
    RouteLocation current = history_.entries_[static_cast<std::size_t>(history_.index_)];
    history_.entries_.clear();
    history_.entries_.push_back(std::move(current));
    history_.index_ = 0;
}

void Router::popUntilIndex(std::size_t index) {
    if (index + 1 >= current_.pages.size()) return;
    // The name is an absolute path without a query, so the push ignores the current path, drops
    // the query and adds a history entry instead of removing one.
    push(current_.pages[index].name);
}

bool Router::pop() {
    // The root page and the one page above it stay: removing that one would only bring the root
    // page's default child back.
    if (current_.pages.size() < 3) return false;
    popUntilIndex(current_.pages.size() - 2);
    return true;
}

bool Router::handlePopRoute() {
    if (popHook_ && popHook_()) return true;
    if (pop()) return true;
    return back();
}

void Router::show(Resolution resolution) {
    current_ = std::move(resolution);
    // Observers and listeners may navigate; they see the state of their own call.
    const std::vector<RouteObserver*> observers = observers_;
    if (!current_.pages.empty()) {
        // A copy, because an observer that navigates replaces current_ while the loop still hands
        // out `top`.
        const Page top = current_.pages.back();
        for (RouteObserver* observer : observers)
            if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
                observer->didChangeRoute(top.data, top);
    }
    // The copy lets a listener add or remove entries during the round; the check by id skips one
    // removed meanwhile, and a new one waits for the next change.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners)
        if (std::any_of(listeners_.begin(), listeners_.end(), [id = id](const auto& entry) { return entry.first == id; }))
            listener();
}

void Router::addObserver(RouteObserver* observer) { observers_.push_back(observer); }

void Router::removeObserver(RouteObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

Router::ListenerId Router::addListener(Listener listener) {
    const ListenerId id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Router::removeListener(ListenerId id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [id](const auto& entry) { return entry.first == id; }),
                     listeners_.end());
}

Subscription Router::listen(Listener listener) {
    const ListenerId id = addListener(std::move(listener));
    // `alive` expires when the router is destroyed, so a late cancel leaves `this` untouched.
    return Subscription([this, id, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired()) removeListener(id);
    });
}

}  // namespace kit::router
