#pragma once

#include "kit/async/completer.h"

#include <QPointer>
#include <QWidget>

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kit {

// How a route of an OverlayHost shows and closes (OverlayHost::RouteOptions). Defined outside the
// host so that its members' defaults are complete where the host's functions take it as a
// defaulted argument.
struct OverlayRouteOptions {
    bool barrier = false;             // the pointer cannot reach what lies below
    bool barrierDismissible = false;  // a press on the barrier pops the route
    QColor barrierColor = Qt::transparent;
    // Runs when the route starts to close, before focus goes back to where it was.
    std::function<void()> onClosing;
    // Without one the content is deleted when the route closes. With one the route closes
    // all the same (result delivered, focus back, the pointer reaching what lies below), but
    // the content stays shown, ignoring the pointer and keyboard, until the transition calls
    // `finished` (a fade-out); then the host deletes it. Content still closing when the host
    // goes is deleted with it.
    std::function<void(std::function<void()> finished)> closeTransition;
    // The route's identity for route listeners: one constant per kind of route, compared
    // by address (a value built apart with the same content is another identity); none for
    // most routes.
    const void* settings = nullptr;
    // The page of the window's navigation the route belongs to (see markNavigationPage):
    // the route closes, with every route above it, once that page is deleted or hidden
    // (other than with its window). None: it stays until popped.
    QPointer<QWidget> page;
    // A press on the barrier closes the route and goes on to what lies below it, with the
    // rest of its click: one press opens the control the user aimed at.
    bool barrierPassesPress = false;
};

// The layer above a window's content: free entries (tooltips, snackbars) and a stack of routes
// (popovers, modals). It covers the whole root but reacts to the pointer only where an entry
// or route shows, or everywhere while the top route has a barrier. Escape pops the top route;
// each route is a focus scope: it takes focus when pushed (its first focusable widget, or the
// route itself), Tab stays inside it, and the focus before it comes back when it pops.
class OverlayHost final : public QWidget {
    Q_OBJECT
public:
    using RouteOptions = OverlayRouteOptions;

    // What route listeners hear: a route pushed, popped (also each route a popRoute() pops
    // above its own), closed alone by removeRoute(), and the host's end (no content then).
    enum class RouteEvent { pushed, popped, removed, hostEnded };
    using RouteListener = std::function<void(RouteEvent event, QWidget* content, const void* settings)>;
    std::uint64_t addRouteListener(RouteListener listener);
    void removeRouteListener(std::uint64_t id);

    explicit OverlayHost(QWidget* root);
    ~OverlayHost() override;

    // Free entries: shown above the routes, in insertion order. The host takes ownership. An
    // entry that is not hit-testable lets the pointer through to what lies below (a tooltip's
    // label), so showing it sends no enter or leave to the widget under the pointer.
    void insertEntry(QWidget* entry, bool hitTestable = true);
    void removeEntry(QWidget* entry);
    // Whether an entry already inserted takes the pointer (an entry fading out lets it through to
    // what lies below, as a closing route does).
    void setEntryHitTestable(QWidget* entry, bool hitTestable);
    // Call after showing an entry again that was hidden while the host itself was hidden (no
    // Show event reaches it then).
    void entriesChanged() { updateHitArea(); }

    // Pushes a route showing `content` (the host takes ownership) and waits until it is popped;
    // the result is what pop() passed, none when it was popped without one (Escape, barrier).
    template <class T>
    QCoro::Task<std::optional<T>> push(QWidget* content, RouteOptions options = {}) {
        auto completer = pushRoute(content, options);
        std::any result = co_await completer.future();
        if (!result.has_value()) co_return std::nullopt;
        co_return std::any_cast<T>(std::move(result));
    }
    // Pushes without waiting.
    void pushRoute(QWidget* content, RouteOptions options, std::function<void(std::any)> onPop);

    // Pops the top route with a result (empty: none).
    void pop(std::any result = {});
    // Pops the route of `content`, and every route above it.
    void popRoute(QWidget* content, std::any result = {});
    // Closes the route of `content` alone: routes above it stay, and the focus it took over is
    // handed to the route above it, which gives it back when it pops.
    void removeRoute(QWidget* content, std::any result = {});

    // Closes the routes that belong to `page` (RouteOptions::page), with every route above
    // them, on the next turn of the loop: the page no longer shows on top (another page came).
    void closeRoutesOf(QWidget* page);

    // `widget` is about to go, and a widget made in its place takes its part (a view built again
    // in another appearance): the routes whose keyboard would go back into `widget` (or a widget
    // inside it) when they close give it to what `replacement` returns then (none: nowhere).
    void handFocusBackToReplacement(QWidget* widget, std::function<QWidget*()> replacement);

    int routeCount() const { return static_cast<int>(routes_.size()); }
    // Contents of closed routes still running their close transition.
    int closingCount() const;
    QWidget* topRoute() const;
    bool isRouteContent(const QWidget* widget) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Route {
        QPointer<QWidget> content;
        RouteOptions options;
        Completer<std::any> completer;
        std::function<void(std::any)> onPop;
        QPointer<QWidget> focusBefore;
        // Where the keyboard goes back to once `focusBefore` went and another widget took its
        // part (handFocusBackToReplacement).
        std::function<QWidget*()> focusBeforeReplaced;
        // The widget the keyboard goes back to when the route closes, or none.
        QWidget* focusBack() const;
    };

    Completer<std::any> pushRoute(QWidget* content, RouteOptions options);
    void addRoute(Route route);
    void popTop(std::any result);
    void updateHitArea();
    // Deletes the content of a closed route, or hands it to its close transition.
    void releaseContent(Route& route);
    void finishClosing(QWidget* content);
    // Closes the route of `content` (and those above it) on the next turn of the loop.
    void closeLater(QWidget* content);
    // The widget under `position` (the host's coordinates) below the host, or none.
    QWidget* widgetBelow(QPoint position) const;

    std::vector<Route> routes_;
    std::vector<QPointer<QWidget>> closing_;
    std::vector<QPointer<QWidget>> entries_;
    std::vector<QPointer<QWidget>> passThrough_;
    void tellRouteListeners(RouteEvent event, QWidget* content, const void* settings);
    std::vector<std::pair<std::uint64_t, RouteListener>> routeListeners_;
    std::uint64_t nextRouteListener_ = 1;
};

// Marks `page` as one page of the window's navigation (a router's page in its stack): routes
// opened for what lies on it name it (RouteOptions::page) and close when it goes.
void markNavigationPage(QWidget* page);
// The page `widget` lies on: its nearest ancestor marked as a page (itself included), or none.
QWidget* navigationPageOf(const QWidget* widget);

}  // namespace kit
