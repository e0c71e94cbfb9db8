/*
 * Lays a widget over a root and runs a stack of routes and a list of free entries on it. Pushes go
 * through addRoute(); closings go through popTop() or removeRoute(), which take the route off
 * routes_ before a listener or callback runs, so these see the stack without it. Changes to the
 * stack, the entries or their geometry lead to updateHitArea(), which works out from them whether
 * the host shows and where it takes the pointer. Closings caused by a page's end are queued by
 * closeLater(), which looks the route up again when its turn comes.
 */
#include "kit/widgets/overlay_host.h"

#include "kit/widgets/window_context.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <QKeyEvent>
#include <QPainter>

#include <utility>

namespace kit {
namespace {

const char* const kNavigationPage = "kitNavigationPage";

// Tells once that a route's page has gone: deleted, or hidden other than with its window (a
// window minimised hides its widgets spontaneously). It lives as long as the route's content.
class RoutePageWatch final : public QObject {
public:
    // As a child of `content` the watch ends with it, and so do its filter and connection: a page
    // that goes later calls nothing.
    RoutePageWatch(QWidget* page, QWidget* content, std::function<void()> ended) : QObject(content), ended_(std::move(ended)) {
        page->installEventFilter(this);
        // A page that is already hidden sends no Hide when it is deleted, so its destruction is
        // heard too.
        connect(page, &QObject::destroyed, this, [this] { end(); });
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && !event->spontaneous()) end();
        return QObject::eventFilter(watched, event);
    }

private:
    void end() {
        // The callback is taken out before it runs: a page hidden and then deleted comes here
        // twice, and the second time finds nothing to call.
        if (auto ended = std::exchange(ended_, nullptr)) ended();
    }
    std::function<void()> ended_;
};

// The rest of a click whose press a closing barrier handed on: the pointer's moves and its
// release, wherever the window delivers them, go to the widget that took the press.
class PassedClick final : public QObject {
public:
    // Has no parent and deletes itself, on the release or once the target has gone. On the
    // application the filter sees an event before the object it is meant for.
    explicit PassedClick(QWidget* target) : target_(target) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
        if (!target_) {
            deleteLater();
            return false;
        }
        // Taken once, where the window system delivers it (its window), before any widget.
        if (!watched->isWindowType() || watched != target_->window()->windowHandle()) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Built anew because a widget expects positions in its own coordinates: with the target's
        // top left at 100,80 on the screen, a pointer at 130,90 becomes 30,10.
        QMouseEvent passed(type, target_->mapFromGlobal(mouse->globalPosition()), target_->window()->mapFromGlobal(mouse->globalPosition()),
                           mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
        passed.setTimestamp(mouse->timestamp() + 1);
        const QPointer<QWidget> target = target_;
        if (type == QEvent::MouseButtonRelease) {
            // Off before the release is sent: its handler may run an event loop (a menu, a
            // dialog), whose mouse moves must not go to this target.
            qApp->removeEventFilter(this);
            deleteLater();
        }
        QApplication::sendEvent(target, &passed);
        // Swallowed, or the window would also deliver it to the widget under the pointer.
        return true;
    }

private:
    QPointer<QWidget> target_;
};

}  // namespace

void markNavigationPage(QWidget* page) {
    if (page) page->setProperty(kNavigationPage, true);
}

QWidget* navigationPageOf(const QWidget* widget) {
    // A widget without the mark gives an invalid variant, which reads as false, so the walk goes
    // on to its parent.
    for (auto* w = const_cast<QWidget*>(widget); w; w = w->parentWidget())
        if (w->property(kNavigationPage).toBool()) return w;
    return nullptr;
}

OverlayHost::OverlayHost(QWidget* root) : QWidget(root) {
    setObjectName(QStringLiteral("kit_OverlayHost"));
    setGeometry(root->rect());
    // From the root the host hears resizes, to keep covering it, and new children, to stay above
    // them (eventFilter()).
    root->installEventFilter(this);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

OverlayHost::~OverlayHost() {
    // Routes still open end without a result, so nobody waits for ever.
    auto routes = std::move(routes_);
    routes_.clear();
    // Only the completers, then the listeners, hear of this end: onClosing, onPop and the close
    // transitions do not run.
    for (auto& route : routes) {
        route.completer.complete(std::any{});
    }
    tellRouteListeners(RouteEvent::hostEnded, nullptr, nullptr);
}

std::uint64_t OverlayHost::addRouteListener(RouteListener listener) {
    // Ids count up and are not given out again after a removal, so an old id cannot remove a later
    // listener.
    const std::uint64_t id = nextRouteListener_++;
    routeListeners_.emplace_back(id, std::move(listener));
    return id;
}

void OverlayHost::removeRouteListener(std::uint64_t id) {
    std::erase_if(routeListeners_, [id](const auto& entry) { return entry.first == id; });
}

void OverlayHost::tellRouteListeners(RouteEvent event, QWidget* content, const void* settings) {
    // A listener may remove itself (or another) while hearing this.
    const auto listeners = routeListeners_;
    for (const auto& [id, listener] : listeners) {
        // The walk is over a copy, so a listener removed meanwhile is still in it and must be
        // looked up before its call. One added meanwhile hears the next event first.
        if (std::any_of(routeListeners_.begin(), routeListeners_.end(), [id = id](const auto& entry) { return entry.first == id; }))
            listener(event, content, settings);
    }
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            // Under a barrier the mask is the host's whole rect, so it has to grow or shrink with
            // the host.
            updateHitArea();
        } else if (event->type() == QEvent::ChildAdded) {
            // Content added later still lies below the overlay.
            QMetaObject::invokeMethod(this, [this] { raise(); }, Qt::QueuedConnection);
        }
    } else {
        // Entries and route contents: without a barrier the mask is made of their geometry, and
        // one that moved would otherwise take the pointer at its old place.
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide: updateHitArea(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OverlayHost::insertEntry(QWidget* entry, bool hitTestable) {
    // setParent() hides the widget, hence the show() further down.
    entry->setParent(this);
    entry->installEventFilter(this);
    entries_.emplace_back(entry);
    if (!hitTestable) {
        entry->setAttribute(Qt::WA_TransparentForMouseEvents);
        passThrough_.emplace_back(entry);
    }
    entry->raise();
    entry->show();
    // While the host is hidden, show() sends the entry no Show event, so the filter would not
    // bring the host up.
    updateHitArea();
}

void OverlayHost::removeEntry(QWidget* entry) {
    std::erase_if(entries_, [entry](const QPointer<QWidget>& e) { return !e || e == entry; });
    std::erase_if(passThrough_, [entry](const QPointer<QWidget>& e) { return !e || e == entry; });
    // An entry that was given another parent meanwhile is only forgotten, not deleted.
    if (entry && entry->parent() == this) {
        entry->hide();
        entry->deleteLater();
    }
    updateHitArea();
}

void OverlayHost::setEntryHitTestable(QWidget* entry, bool hitTestable) {
    if (!entry || std::find(entries_.begin(), entries_.end(), entry) == entries_.end()) return;
    // Taken out first, so that repeated calls with false leave the entry in the list once.
    std::erase_if(passThrough_, [entry](const QPointer<QWidget>& e) { return !e || e == entry; });
    if (!hitTestable) passThrough_.emplace_back(entry);
    entry->setAttribute(Qt::WA_TransparentForMouseEvents, !hitTestable);
    updateHitArea();
}

void OverlayHost::pushRoute(QWidget* content, RouteOptions options, std::function<void(std::any)> onPop) {
    // The focus is noted here, before addRoute() moves it into the content.
    Route route{content, options, {}, std::move(onPop), QApplication::focusWidget()};
    addRoute(std::move(route));
}

Completer<std::any> OverlayHost::pushRoute(QWidget* content, RouteOptions options) {
    Route route{content, options, {}, {}, QApplication::focusWidget()};
    // push() waits on this one, while the route on the stack keeps its own for whoever closes it.
    Completer<std::any> completer = route.completer;
    addRoute(std::move(route));
    return completer;
}

// `content` must not be null. Both pushRoute() forms end here.
void OverlayHost::addRoute(Route route) {
    QWidget* content = route.content;
    content->setParent(this);
    content->installEventFilter(this);
    if (QWidget* page = route.options.page) {
        const QPointer<QWidget> closing(content);
        new RoutePageWatch(page, content, [this, closing] { closeLater(closing); });
    }
    // On the stack before it is shown: the content's Show event runs updateHitArea(), which hides
    // a host that has nothing on it.
    routes_.push_back(std::move(route));
    show();
    raise();
    content->show();
    content->raise();
    // Entries stay above every route; raising them in list order keeps their order among
    // themselves.
    for (auto& entry : entries_) {
        if (entry) entry->raise();
    }
    updateHitArea();
    // The route takes focus: its first shown widget that accepts Tab focus, else itself. A hidden
    // one (a footer button its content shows only at times) would hold the keys out of sight.
    QWidget* first = nullptr;
    // The focus chain is a ring through the whole window: the walk ends when it is back at
    // `content`, and widgets outside it are passed over.
    for (QWidget* w = content->nextInFocusChain(); w && w != content; w = w->nextInFocusChain()) {
        if (content->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(content)) {
            first = w;
            break;
        }
    }
    if (!first) {
        // Without a click policy, a press on the content would look for a focus widget among its
        // parents, outside the route. ClickFocus stops that and still keeps Tab from landing on
        // the content.
        if (content->focusPolicy() == Qt::NoFocus) content->setFocusPolicy(Qt::ClickFocus);
        first = content;
    }
    first->setFocus(Qt::OtherFocusReason);
    update();
    tellRouteListeners(RouteEvent::pushed, content, routes_.back().options.settings);
}

// Also null when the top route's content was deleted from outside while its route is still on the
// stack.
QWidget* OverlayHost::topRoute() const { return routes_.empty() ? nullptr : routes_.back().content.data(); }

bool OverlayHost::isRouteContent(const QWidget* widget) const {
    for (const auto& route : routes_) {
        if (route.content && (route.content == widget || route.content->isAncestorOf(widget))) return true;
    }
    return false;
}

void OverlayHost::pop(std::any result) {
    // With no route open the result is dropped.
    if (!routes_.empty()) popTop(std::move(result));
}

// With routes A, B, C and the content of B, C closes first without a result, then B with `result`.
void OverlayHost::popRoute(QWidget* content, std::any result) {
    auto it = std::find_if(routes_.begin(), routes_.end(), [content](const Route& r) { return r.content == content; });
    // Without this test, a content that has no route here would make the loop below empty the
    // whole stack.
    if (it == routes_.end()) return;
    while (!routes_.empty() && routes_.back().content != content) popTop(std::any{});
    popTop(std::move(result));
}

void OverlayHost::removeRoute(QWidget* content, std::any result) {
    auto it = std::find_if(routes_.begin(), routes_.end(), [content](const Route& r) { return r.content == content; });
    if (it == routes_.end()) return;
    // The top route has none above it to hand its focus to, so it closes the usual way and gives
    // the focus back itself.
    if (std::next(it) == routes_.end()) {
        popTop(std::move(result));
        return;
    }
    Route route = std::move(*it);
    // erase() returns the element after the erased one: the route directly above, which exists
    // since the top route was dealt with before.
    Route& above = *routes_.erase(it);
    tellRouteListeners(RouteEvent::removed, route.content, route.options.settings);
    if (route.options.onClosing) WindowContext::of(parentWidget()).call(route.options.onClosing);
    // The route above took focus from inside this one: it gives focus back to where this one
    // took it from.
    if (!above.focusBack() || (route.content && route.content->isAncestorOf(above.focusBack()))) {
        // Say button F opened this route and a field inside it opened the one above: that one now
        // returns the focus to F, not to the field, which is about to go.
        above.focusBefore = route.focusBefore;
        above.focusBeforeReplaced = route.focusBeforeReplaced;
    }
    releaseContent(route);
    updateHitArea();
    update();
    WindowContext& context = WindowContext::of(parentWidget());
    if (route.onPop) {
        auto onPop = std::move(route.onPop);
        context.call([&] { onPop(result); });
    }
    route.completer.complete(std::move(result));
}

void OverlayHost::popTop(std::any result) {
    // Needs a route on the stack; the callers test for it. From here on `route` is the only holder
    // of its callbacks and completer.
    Route route = std::move(routes_.back());
    routes_.pop_back();
    tellRouteListeners(RouteEvent::popped, route.content, route.options.settings);
    if (route.options.onClosing) WindowContext::of(parentWidget()).call(route.options.onClosing);
    releaseContent(route);
    updateHitArea();
    update();
    // After releaseContent(), because hiding the content or clearing its focus can move the
    // keyboard by itself. With no widget to go back to, the focus stays as that left it.
    if (QWidget* back = route.focusBack()) back->setFocus(Qt::OtherFocusReason);
    WindowContext& context = WindowContext::of(parentWidget());
    if (route.onPop) {
        auto onPop = std::move(route.onPop);
        context.call([&] { onPop(result); });
    }
    // Last, since it moves the result away; onPop takes its std::any by value and got a copy.
    route.completer.complete(std::move(result));
}

int OverlayHost::closingCount() const {
    // A content deleted before its transition ended stays in the list as null until the next
    // updateHitArea(), so only live ones count.
    return static_cast<int>(std::count_if(closing_.begin(), closing_.end(), [](const QPointer<QWidget>& c) { return !c.isNull(); }));
}

void OverlayHost::releaseContent(Route& route) {
    QWidget* content = route.content;
    if (!content) return;
    if (!route.options.closeTransition) {
        content->hide();
        // Deleted later, not here: a route is often closed from a handler of a widget inside it,
        // which is still running.
        content->deleteLater();
        return;
    }
    // A closing route takes no more input: the pointer goes through it, and focus left inside
    // it goes (the focus from before the route, or the route above, takes over).
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (QWidget* focused = QApplication::focusWidget(); focused && (focused == content || content->isAncestorOf(focused)))
        focused->clearFocus();
    // What the content does while it fades out no longer bears on the hit area.
    content->removeEventFilter(this);
    // Listed before the transition starts: one that calls `finished` at once must find its content
    // here.
    closing_.emplace_back(content);
    QPointer<OverlayHost> host(this);
    QPointer<QWidget> guard(content);
    // The transition may keep this longer than the host or the content lives; it then does
    // nothing.
    auto finished = [host, guard] {
        if (host && guard) host->finishClosing(guard);
    };
    auto transition = std::move(route.options.closeTransition);
    WindowContext::of(parentWidget()).call([&] { transition(finished); });
}

void OverlayHost::finishClosing(QWidget* content) {
    auto it = std::find(closing_.begin(), closing_.end(), content);
    // A second call of `finished` ends here.
    if (it == closing_.end()) return;
    closing_.erase(it);
    content->hide();
    content->deleteLater();
    // With the last closing content gone, the host may have nothing left to show and hides.
    updateHitArea();
}

void OverlayHost::updateHitArea() {
    std::erase_if(closing_, [](const QPointer<QWidget>& c) { return !c; });
    // The loop over entries_ below uses each pointer without a test, so the deleted ones must go
    // first.
    std::erase_if(entries_, [](const QPointer<QWidget>& e) { return !e; });
    std::erase_if(passThrough_, [](const QPointer<QWidget>& e) { return !e; });
    const bool barrier = !routes_.empty() && routes_.back().options.barrier;
    QRegion region;
    // Closing contents keep the host shown (a hidden one would stop their animations) but add
    // nothing to the hit area.
    bool shows = !routes_.empty() || !closing_.empty();
    if (barrier) {
        region = QRegion(rect());
    } else {
        for (const auto& route : routes_) {
            if (route.content && route.content->isVisibleTo(this)) region += route.content->geometry();
        }
    }
    for (const auto& entry : entries_) {
        // Asked relative to the host: isVisible() is false for each entry while the host is
        // hidden, so a lone entry could never bring it up.
        if (!entry->isVisibleTo(this)) continue;
        shows = true;
        const bool through = std::find(passThrough_.begin(), passThrough_.end(), entry) != passThrough_.end();
        if (!barrier && !through) region += entry->geometry();
    }
    if (!shows) {
        clearMask();
        hide();
        return;
    }
    // Only pass-through entries: the host itself lets the pointer through.
    const bool transparent = !barrier && region.isEmpty();
    // Set both ways on each call: a host that let the pointer through for a lone tooltip must take
    // it again once a route opens.
    setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
    if (transparent) clearMask();
    else setMask(region);
    show();
    raise();
}

void OverlayHost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The colours add up, one fill over the other: two black barriers of alpha 128 leave about a
    // half, then a quarter, of what lies below.
    for (const auto& route : routes_) {
        if (route.options.barrier && route.options.barrierColor.alpha() > 0) {
            painter.fillRect(rect(), route.options.barrierColor);
        }
    }
}

void OverlayHost::closeLater(QWidget* content) {
    // Not inside the page's own hide or destruction, nor inside the router's change.
    const QPointer<QWidget> closing(content);
    // With the host as context, the call is dropped if the host goes first. The content may be
    // deleted or its route closed by then, so both are tested inside.
    QMetaObject::invokeMethod(this, [this, closing] {
        if (!closing) return;
        const auto it = std::find_if(routes_.begin(), routes_.end(), [&](const Route& r) { return r.content == closing; });
        if (it == routes_.end()) return;
        // The keyboard does not go back to the page the route belonged to (it has gone or
        // another page came over it), neither from this route nor from those above it.
        if (QWidget* page = it->options.page)
            for (auto route = it; route != routes_.end(); ++route)
                if (QWidget* back = route->focusBack(); back && (back == page || page->isAncestorOf(back))) {
                    // Both are cleared, as focusBack() turns to the second when the first is null.
                    route->focusBefore = nullptr;
                    route->focusBeforeReplaced = nullptr;
                }
        popRoute(closing);
    }, Qt::QueuedConnection);
}

QWidget* OverlayHost::Route::focusBack() const {
    // Reads as null once its widget is deleted; the replacement is asked only then, or after
    // handFocusBackToReplacement() cleared it.
    if (focusBefore) return focusBefore;
    return focusBeforeReplaced ? focusBeforeReplaced() : nullptr;
}

// To be called while `widget` still exists: afterwards focusBefore is null and no route matches.
void OverlayHost::handFocusBackToReplacement(QWidget* widget, std::function<QWidget*()> replacement) {
    if (!widget) return;
    for (Route& route : routes_)
        if (route.focusBefore && (route.focusBefore == widget || widget->isAncestorOf(route.focusBefore))) {
            route.focusBefore = nullptr;
            route.focusBeforeReplaced = replacement;
        }
}

void OverlayHost::closeRoutesOf(QWidget* page) {
    if (!page) return;
    for (const Route& route : routes_)
        if (route.options.page == page && route.content) {
            // The lowest such route is enough, since closing it pops those above: with A and C of
            // the page and B between them, closing A takes B and C along.
            closeLater(route.content);
            return;
        }
}

QWidget* OverlayHost::widgetBelow(QPoint position) const {
    QWidget* root = parentWidget();
    if (!root) return nullptr;
    const QPoint at = mapTo(root, position);
    // Meant for after the pop: childAt() passes over a host that is hidden, masked out there or
    // transparent to the pointer. If another route or entry still takes the point, the answer is
    // null.
    QWidget* below = root->childAt(at);
    if (!below) below = root;
    if (below == this || isAncestorOf(below)) return nullptr;
    return below;
}

void OverlayHost::mousePressEvent(QMouseEvent* event) {
    // Only the barrier itself reaches here: presses on route content go to the content.
    if (!routes_.empty() && routes_.back().options.barrier) {
        // Accepted even if it dismisses nothing: an ignored press would go on to the root, below
        // the barrier.
        event->accept();
        if (!routes_.back().options.barrierDismissible) return;
        // Read before pop(), which takes the route and its options off the stack.
        const bool passes = routes_.back().options.barrierPassesPress;
        pop();
        if (!passes) return;
        QWidget* below = widgetBelow(event->position().toPoint());
        if (!below) return;
        // In place before the press is sent, whose handler may run an event loop in which the
        // release already arrives.
        new PassedClick(below);
        // The press itself gives the keyboard as a press there would.
        for (QWidget* w = below; w; w = w->parentWidget()) {
            // The nearest enabled widget upwards that takes click focus, within the window; a
            // press sent by sendEvent() moves no focus by itself.
            if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
                w->setFocus(Qt::MouseFocusReason);
                break;
            }
            if (w->isWindow()) break;
        }
        QMouseEvent press(QEvent::MouseButtonPress, below->mapFromGlobal(event->globalPosition()), event->scenePosition(), event->globalPosition(),
                          event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
        press.setTimestamp(event->timestamp() + 1);
        QApplication::sendEvent(below, &press);
        return;
    }
    event->ignore();
}

void OverlayHost::keyPressEvent(QKeyEvent* event) {
    // Keys come up here from the focused widget when nothing on the way accepts them, so a content
    // can keep Escape for itself.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !routes_.empty()) {
        event->accept();
        pop();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool OverlayHost::focusNextPrevChild(bool next) {
    // QWidget passes a Tab on to its parent's focusNextPrevChild(), which is how one pressed
    // inside a route gets here.
    QWidget* route = topRoute();
    if (!route) return QWidget::focusNextPrevChild(next);
    // Tab wraps inside the top route.
    QList<QWidget*> chain;
    for (QWidget* w = route->nextInFocusChain(); w && w != route; w = w->nextInFocusChain()) {
        if (route->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(route)) {
            chain.append(w);
        }
    }
    // Reported as done although nothing moved, or the focus could leave the route.
    if (chain.isEmpty()) return true;
    const int current = chain.indexOf(QApplication::focusWidget());
    int target;
    // Focus on none of them (on the content itself, say) gives -1 and starts at one end. Otherwise
    // adding the size keeps the remainder from going negative: of 3 widgets, back from 0 is (0 - 1
    // + 3) % 3 = 2, and on from 2 is (2 + 1 + 3) % 3 = 0.
    if (current < 0) target = next ? 0 : chain.size() - 1;
    else target = (current + (next ? 1 : -1) + chain.size()) % chain.size();
    chain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

}  // namespace kit

#include "moc_overlay_host.cpp"
