/*
 * Runs a drag and drop by hand for a finger, sending Qt's drag events straight to the window's
 * native handle. start() registers with the window's TouchRouter, whose events come in through
 * point(); moveTo() sends the enter and the moves and keeps the target's last answer, and finish()
 * turns that answer into a drop or a leave. One drag runs at a time. Sent events and callbacks can
 * run code that ends or deletes the drag, so its state is checked again after them.
 */
#include "kit/widgets/touch_drag.h"

#include "kit/widgets/touch_router.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace kit {

namespace {

// A QPointer, so a drag that is deleted in any way leaves null here.
QPointer<TouchDrag>& running() {
    static QPointer<TouchDrag> drag;
    return drag;
}

// The picture under the finger: a window of its own that takes no input and no focus.
class PictureWindow final : public QWidget {
public:
    explicit PictureWindow(QPixmap picture)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
          picture_(std::move(picture)) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("touchDragPicture"));
        resize(picture_.deviceIndependentSize().toSize());
        // Without a compositor the transparent pixels would show black: the window is cut to
        // the picture's own shape.
        const QImage image = picture_.toImage();
        if (image.hasAlphaChannel() && !size().isEmpty()) {
            // The mask is counted in the widget's logical pixels, the image in device pixels: at a
            // ratio of 2 an 80 × 40 image is scaled to 40 × 20.
            const QImage logical = image.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
            setMask(QBitmap::fromImage(logical.createAlphaMask(Qt::ThresholdAlphaDither)));
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Replaces the pixels, alpha included, instead of blending them over what is there.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
};

}  // namespace

TouchDrag* TouchDrag::current() { return running(); }

TouchDrag* TouchDrag::start(QWidget* window, int pointId, QPointF globalPosition, QMimeData* mime, Options options, OnMove onMove,
                            OnEnd onEnd) {
    // Owned from the first line, so the data is freed on each early return.
    std::unique_ptr<QMimeData> owned(mime);
    if (!window || !window->windowHandle() || running()) return nullptr;
    window = window->window();
    auto* drag = new TouchDrag(window, owned.release(), std::move(options), std::move(onMove), std::move(onEnd));
    // The router's callback holds this guard and not the bare pointer, so an event that comes
    // after the drag's deletion does nothing.
    QPointer<TouchDrag> guard(drag);
    drag->follower_ = TouchRouter::of(window).followPoint(pointId, [guard](const TouchPointEvent& event) {
        if (guard) guard->point(event);
    });
    if (!drag->follower_) {
        // The finger is not down there (any more): no drag, and nothing told.
        drag->finished_ = true;
        // Deleted directly and without finish(), so the end callback is not called.
        delete drag;
        return nullptr;
    }
    // Set before the first events go out, so code they run already finds this drag through
    // current().
    running() = drag;
    // No picture, no window for it.
    if (!drag->options_.picture.isNull()) drag->picture_ = std::make_unique<PictureWindow>(drag->options_.picture);
    // Sends the enter and the first move, and puts the picture in place before it is shown. A
    // handler may end the drag in here, hence the checks that follow.
    drag->moveTo(globalPosition);
    if (guard && !drag->finished_ && drag->picture_) drag->picture_->show();
    return guard;
}

TouchDrag::TouchDrag(QWidget* window, QMimeData* mime, Options options, OnMove onMove, OnEnd onEnd)
    : window_(window), mime_(mime), options_(std::move(options)), onMove_(std::move(onMove)), onEnd_(std::move(onEnd)) {
    // The window going ends the drag; nothing more is sent to it.
    connect(window, &QObject::destroyed, this, [this] {
        // Cleared first, so that finish() finds no window to send a leave to.
        window_ = nullptr;
        finish(false);
    });
}

TouchDrag::~TouchDrag() {
    if (running() == this) running() = nullptr;
}

QWidget* TouchDrag::pictureWindow() const { return picture_.get(); }

void TouchDrag::point(const TouchPointEvent& event) {
    switch (event.kind) {
    case TouchPointEvent::Kind::move: moveTo(event.globalPosition); break;
    case TouchPointEvent::Kind::up:
        // The lift may be somewhere new, and the drop has to go by the target's answer for that
        // place. At an unchanged position this sends nothing.
        moveTo(event.globalPosition);
        finish(true);
        break;
    case TouchPointEvent::Kind::cancel: finish(false); break;
    case TouchPointEvent::Kind::down: break;
    }
}

void TouchDrag::moveTo(QPointF globalPosition) {
    if (finished_) return;
    // The first call counts as a move even at an unchanged position, since the enter is still to
    // be sent.
    const bool moved = !entered_ || globalPosition != global_;
    global_ = globalPosition;
    if (picture_) picture_->move((globalPosition - QPointF(options_.hotSpot)).toPoint());
    QWindow* handle = window_ ? window_->windowHandle() : nullptr;
    if (!handle || !moved) return;
    QPointer<TouchDrag> self(this);
    const QPointF at = window_->mapFromGlobal(globalPosition);
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    if (!entered_) {
        // Set before sending, so a move made from inside the handler does not enter a second time.
        entered_ = true;
        QDragEnterEvent enter(at.toPoint(), options_.allowed, mime_.get(), Qt::LeftButton, modifiers);
        enter.setDropAction(options_.preferred);
        QCoreApplication::sendEvent(handle, &enter);
        if (!self || finished_ || !window_) return;
        accepted_ = enter.isAccepted();
        action_ = enter.dropAction();
    }
    // As Qt's drags do, a move follows the enter; its answer is the one the drop goes by.
    QDragMoveEvent move(at.toPoint(), options_.allowed, mime_.get(), Qt::LeftButton, modifiers);
    // The move starts out from the enter's answer, so a target that leaves it untouched keeps that
    // answer; after a refused enter the preferred action is proposed again.
    move.setDropAction(accepted_ ? action_ : options_.preferred);
    move.setAccepted(accepted_);
    QCoreApplication::sendEvent(handle, &move);
    if (!self || finished_) return;
    accepted_ = move.isAccepted();
    action_ = move.dropAction();
    // Last, because the callback may delete the drag; no member is touched after it.
    if (onMove_) onMove_(globalPosition);
}

void TouchDrag::finish(bool dropped) {
    if (finished_) return;
    // Set before anything else, so an end reached again from a handler or callback returns at once
    // and the end is told once.
    finished_ = true;
    follower_.reset();
    picture_.reset();
    if (running() == this) running() = nullptr;
    QPointer<TouchDrag> self(this);
    Qt::DropAction result = Qt::IgnoreAction;
    QWindow* handle = window_ ? window_->windowHandle() : nullptr;
    if (handle && entered_) {
        // A drop needs a lift, an accepted last move and an action among the allowed ones. With
        // only copy allowed, a target that answered move gets a leave instead.
        if (dropped && accepted_ && action_ != Qt::IgnoreAction && (options_.allowed & action_)) {
            QDropEvent drop(window_->mapFromGlobal(global_), options_.allowed, mime_.get(), Qt::NoButton, QGuiApplication::keyboardModifiers());
            drop.setDropAction(action_);
            QCoreApplication::sendEvent(handle, &drop);
            // The target may still refuse or change the action at the drop itself, so the result
            // is read from the event afterwards.
            if (drop.isAccepted()) result = drop.dropAction();
        } else {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(handle, &leave);
        }
    }
    if (!self) return;
    // Moved into a local, so the function stays alive while it runs even if it deletes the drag.
    if (OnEnd onEnd = std::move(onEnd_)) onEnd(result);
    // Deferred, because finish() may be running inside point(), further up the stack.
    if (self) deleteLater();
}

}  // namespace kit
