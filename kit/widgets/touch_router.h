#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTouchEvent;
class QWindow;

namespace kit {

class WindowContext;

// One step of one touch point, as the window saw it.
struct TouchPointEvent {
    enum class Kind { down, move, up, cancel };
    Kind kind = Kind::down;
    int id = 0;               // the point's id, unique among the points down at once
    QPointF globalPosition;
    QPointF windowPosition;   // in the window root's coordinates
    quint64 timestamp = 0;    // the touch event's own time (milliseconds); 0: unknown
};

// The touch router of one window. It reads the raw touch events at the window, before Qt hands
// them to widgets, and gives each point, by its id, to the recognisers under it: those whose host
// is the innermost widget under the point where it went down, or one of its ancestors, innermost
// first. A recogniser keeps the point for its whole life (moves, the lift, a cancel), wherever the
// finger goes. The router never accepts a touch event, so Qt still turns the primary point into
// mouse events for the widgets under it (a tap on a row stays a click).
class TouchRouter final : public QObject {
    Q_OBJECT
public:
    // The router of the widget's window, created on first use.
    static TouchRouter& of(const QWidget* widget);

    ~TouchRouter() override;

    using Recognizer = std::function<void(const TouchPointEvent&)>;
    // A recogniser for the points that go down on `host` or inside it; it stays until the returned
    // handle is released (a point it followed then reaches it no more).
    std::shared_ptr<void> addRecognizer(QWidget* host, Recognizer recognizer);

    // Hears the further steps of a point that is down now (its moves, its lift or cancel), as
    // well as the recognisers it went to; none when no such point is down. It stays until the
    // returned handle is released or the point has ended.
    std::shared_ptr<void> followPoint(int id, Recognizer follower);

    // The points of the window that are down now.
    int pointsDown() const { return int(points_.size()); }
    // The point down nearest to a screen position (by its last place), none when none is down.
    struct DownPoint {
        int id = 0;
        QPointF globalPosition;
    };
    std::optional<DownPoint> pointNearest(QPointF globalPosition) const;

    // Handles one touch event on its way to the window (never taking it).
    void handle(QTouchEvent* event);

    // Installs the application-wide filter that hands touch events to the routers (once).
    static void ensureDispatcher();

private:
    explicit TouchRouter(WindowContext& context);
    struct Entry {
        std::uint64_t id;
        QPointer<QWidget> host;
        Recognizer recognizer;
    };
    // A point's key: its device and id (two devices may both have a point 0).
    using PointKey = std::pair<const void*, int>;
    struct Point {
        int id = 0;
        std::vector<std::uint64_t> recognizers;  // innermost first, then the followers
        QPointF globalPosition;                   // where it was last
    };
    std::vector<std::uint64_t> recognizersAt(QPointF windowPosition) const;
    void deliver(const std::vector<std::uint64_t>& recognizers, const TouchPointEvent& event);

    WindowContext& context_;
    std::vector<Entry> entries_;
    std::uint64_t nextEntry_ = 1;
    std::map<PointKey, Point> points_;
};

}  // namespace kit
