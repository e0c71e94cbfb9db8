#pragma once

// A drag inside the application that a finger already down on a window carries. A finger gives
// an X11 client no button release, so Qt's own drag (which follows the core pointer and ends on
// a release) cannot follow it; this one follows the point through the window's touch router.
// Its picture hangs under the finger in a frameless window that takes no input, and the window
// hears the drag events Qt's own drags send: the enter and a move at the start, a move at each
// move of the finger, and at the lift the drop where the last move was taken (else a leave), so
// the window's drop targets take it as any drag. A cancelled touch, or the window going, leaves.

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <memory>

class QMimeData;
class QWidget;

namespace kit {

struct TouchPointEvent;

class TouchDrag final : public QObject {
public:
    struct Options {
        QPixmap picture;
        QPoint hotSpot;  // where the finger holds the picture, in its logical pixels
        Qt::DropActions allowed = Qt::MoveAction;
        Qt::DropAction preferred = Qt::MoveAction;
    };
    // The finger's screen position after the start and after each of its moves.
    using OnMove = std::function<void(QPointF globalPosition)>;
    // Once: the operation the drop took, or Qt::IgnoreAction when nothing took it.
    using OnEnd = std::function<void(Qt::DropAction)>;

    // Starts a drag of `mime` (taken over) on `window`'s point `pointId`, now at `globalPosition`;
    // null (nothing sent, `mime` freed) when no such point is down there.
    static TouchDrag* start(QWidget* window, int pointId, QPointF globalPosition, QMimeData* mime, Options options, OnMove onMove = {},
                            OnEnd onEnd = {});
    // The touch drag that runs in this application, if any.
    static TouchDrag* current();

    ~TouchDrag() override;

    // The window showing the picture under the finger (none without a picture).
    QWidget* pictureWindow() const;
    QPointF globalPosition() const { return global_; }
    // Ends it as a lift of the finger at its last place would.
    void drop() { finish(true); }
    // Ends it without a drop (the window hears a leave).
    void cancel() { finish(false); }

private:
    TouchDrag(QWidget* window, QMimeData* mime, Options options, OnMove onMove, OnEnd onEnd);
    void point(const TouchPointEvent& event);
    void moveTo(QPointF globalPosition);
    void finish(bool dropped);

    QPointer<QWidget> window_;
    std::unique_ptr<QMimeData> mime_;
    Options options_;
    OnMove onMove_;
    OnEnd onEnd_;
    std::unique_ptr<QWidget> picture_;
    std::shared_ptr<void> follower_;
    QPointF global_;
    bool entered_ = false;
    bool accepted_ = false;
    Qt::DropAction action_ = Qt::IgnoreAction;
    bool finished_ = false;
};

}  // namespace kit
