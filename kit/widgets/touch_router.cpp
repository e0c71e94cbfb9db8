#include "kit/widgets/touch_router.h"

#include "kit/widgets/window_context.h"

#include <QCoreApplication>
#include <QTouchEvent>
#include <QWindow>

#include <algorithm>

namespace kit {

namespace {

bool isTouch(QEvent::Type type) {
    return type == QEvent::TouchBegin || type == QEvent::TouchUpdate || type == QEvent::TouchEnd ||
           type == QEvent::TouchCancel;
}

int depthOf(const QWidget* widget) {
    int depth = 0;
    for (const QWidget* at = widget; at && !at->isWindow(); at = at->parentWidget()) ++depth;
    return depth;
}

// Hands each raw touch event of the application (the one sent to a window, before the widgets
// see it) to the router of its window, if that window has one. Never consumes.
class TouchDispatcher final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!isTouch(event->type()) || !watched->isWindowType()) return false;
        auto* window = static_cast<QWindow*>(watched);
        if (!window->handle()) return false;
        QWidget* root = QWidget::find(window->winId());
        if (!root || root->windowHandle() != window) return false;
        WindowContext* context = WindowContext::find(root);
        if (!context) return false;
        auto* router = context->findChild<TouchRouter*>(QString(), Qt::FindDirectChildrenOnly);
        if (router) router->handle(static_cast<QTouchEvent*>(event));
        return false;
    }
};

}  // namespace

void TouchRouter::ensureDispatcher() {
    static TouchDispatcher* dispatcher = nullptr;
    if (dispatcher || !qApp) return;
    dispatcher = new TouchDispatcher;
    dispatcher->setParent(qApp);
    qApp->installEventFilter(dispatcher);
}

TouchRouter& TouchRouter::of(const QWidget* widget) {
    WindowContext& context = WindowContext::of(widget);
    if (auto* router = context.findChild<TouchRouter*>(QString(), Qt::FindDirectChildrenOnly)) return *router;
    return *new TouchRouter(context);
}

TouchRouter::TouchRouter(WindowContext& context) : QObject(&context), context_(context) { ensureDispatcher(); }

TouchRouter::~TouchRouter() = default;

std::shared_ptr<void> TouchRouter::addRecognizer(QWidget* host, Recognizer recognizer) {
    const std::uint64_t id = nextEntry_++;
    entries_.push_back({id, host, std::move(recognizer)});
    QPointer<TouchRouter> self(this);
    // Not null, so that a handle can be told from none.
    return std::shared_ptr<void>(static_cast<void*>(this), [self, id](void*) {
        if (!self) return;
        std::erase_if(self->entries_, [id](const Entry& entry) { return entry.id == id; });
    });
}

std::optional<TouchRouter::DownPoint> TouchRouter::pointNearest(QPointF globalPosition) const {
    std::optional<DownPoint> nearest;
    double best = 0;
    for (const auto& [key, point] : points_) {
        const QPointF d = point.globalPosition - globalPosition;
        const double distance = QPointF::dotProduct(d, d);
        if (!nearest || distance < best) {
            nearest = DownPoint{point.id, point.globalPosition};
            best = distance;
        }
    }
    return nearest;
}

std::shared_ptr<void> TouchRouter::followPoint(int id, Recognizer follower) {
    auto point = std::find_if(points_.begin(), points_.end(), [id](const auto& entry) { return entry.second.id == id; });
    if (point == points_.end()) return nullptr;
    // An entry with no host: found by no new point, reached through this point alone.
    auto handle = addRecognizer(nullptr, std::move(follower));
    point->second.recognizers.push_back(entries_.back().id);
    return handle;
}

std::vector<std::uint64_t> TouchRouter::recognizersAt(QPointF windowPosition) const {
    QWidget* root = context_.root();
    if (!root) return {};
    // The widget a press there would reach: masks and mouse-transparent widgets count as for the
    // mouse, so a layer over the content takes the points begun on it.
    QWidget* hit = root->childAt(windowPosition.toPoint());
    if (!hit) {
        if (!root->rect().contains(windowPosition.toPoint())) return {};
        hit = root;
    }
    std::vector<std::pair<int, std::uint64_t>> found;
    for (const Entry& entry : entries_) {
        QWidget* host = entry.host;
        if (!host || !host->isVisible() || host->window() != root) continue;
        if (host == hit || host->isAncestorOf(hit)) found.emplace_back(depthOf(host), entry.id);
    }
    // Innermost first; among hosts of one depth (the same widget), the first added first.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::uint64_t> ids;
    ids.reserve(found.size());
    for (const auto& [depth, id] : found) ids.push_back(id);
    return ids;
}

void TouchRouter::deliver(const std::vector<std::uint64_t>& recognizers, const TouchPointEvent& event) {
    for (std::uint64_t id : recognizers) {
        // Looked up each time: an earlier recogniser may have released a later one.
        auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& entry) { return entry.id == id; });
        if (it == entries_.end()) continue;
        Recognizer recognizer = it->recognizer;  // the entry may go while it runs
        context_.call([&] { recognizer(event); });
    }
}

void TouchRouter::handle(QTouchEvent* event) {
    QPointer<TouchRouter> self(this);
    const void* device = event->pointingDevice();
    if (event->type() == QEvent::TouchCancel) {
        // Every point of the window ends: the system took the touches.
        auto points = std::move(points_);
        points_.clear();
        for (auto& [key, point] : points) {
            TouchPointEvent cancel{TouchPointEvent::Kind::cancel, point.id, {}, {}};
            deliver(point.recognizers, cancel);
            if (!self) return;
        }
        return;
    }
    QWidget* root = context_.root();
    if (!root) return;
    for (const QEventPoint& at : event->points()) {
        const PointKey key{device, at.id()};
        // Mapped from the screen as a mouse event of the window would be.
        TouchPointEvent step{TouchPointEvent::Kind::move, at.id(), at.globalPosition(),
                             root->mapFromGlobal(at.globalPosition()), event->timestamp()};
        switch (at.state()) {
        case QEventPoint::Pressed: {
            if (auto stale = points_.find(key); stale != points_.end()) {
                // Its lift never came: the earlier point is over.
                Point old = std::move(stale->second);
                points_.erase(stale);
                deliver(old.recognizers, {TouchPointEvent::Kind::cancel, old.id, step.globalPosition, step.windowPosition});
                if (!self) return;
            }
            Point& point = points_[key];
            point.id = at.id();
            point.globalPosition = step.globalPosition;
            point.recognizers = recognizersAt(step.windowPosition);
            step.kind = TouchPointEvent::Kind::down;
            const auto recognizers = point.recognizers;
            deliver(recognizers, step);
            break;
        }
        case QEventPoint::Updated: {
            auto it = points_.find(key);
            if (it == points_.end()) break;
            it->second.globalPosition = step.globalPosition;
            const auto recognizers = it->second.recognizers;
            deliver(recognizers, step);
            break;
        }
        case QEventPoint::Released: {
            auto it = points_.find(key);
            if (it == points_.end()) break;
            const auto recognizers = std::move(it->second.recognizers);
            points_.erase(it);
            step.kind = TouchPointEvent::Kind::up;
            deliver(recognizers, step);
            break;
        }
        default:
            break;  // stationary: nothing moved
        }
        if (!self) return;
    }
}

}  // namespace kit

#include "moc_touch_router.cpp"
