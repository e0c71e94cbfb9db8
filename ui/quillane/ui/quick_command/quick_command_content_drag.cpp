/*
 * Lets the user move the window by dragging its content outside the text field. An
 * application-wide event filter takes a left press from pressed to starting once the pointer has
 * moved far enough. start() then waits for the window's own drag and ends in native, or in
 * following if that drag fails, where follow() moves the window itself. A release or a new press
 * ends the cycle.
 */
#include "ui/quillane/ui/quick_command/quick_command_content_drag.h"

#include "kit/async/detached.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLineF>
#include <QMouseEvent>

#include <utility>

namespace quillane {

QuickCommandContentDrag::QuickCommandContentDrag(QWidget* content, QWidget* field, Window window)
    : QObject(content), content_(content), field_(field), window_(std::move(window)) {
    // The content's own widgets come and go with its rows: the application's events are watched.
    QCoreApplication::instance()->installEventFilter(this);
}

QuickCommandContentDrag::~QuickCommandContentDrag() {
    // The application object may already be gone when this is destroyed.
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool QuickCommandContentDrag::onContent(const QWidget* widget) const {
    if (!content_ || (widget != content_ && !content_->isAncestorOf(widget))) return false;
    return !field_ || (widget != field_ && !field_->isAncestorOf(widget));
}

void QuickCommandContentDrag::follow(QPoint pointer) {
    pointer_ = pointer;
    // Measured from the press, so skipped moves add no error: origin (100, 50), press (110, 60)
    // and pointer (130, 65) give (120, 55). In other states only the pointer is recorded.
    if (state_ == State::following && window_.moveTo) window_.moveTo(originAtPress_ + pointer - pressedAt_);
}

QCoro::Task<> QuickCommandContentDrag::start(QPointer<QuickCommandContentDrag> self, std::function<QCoro::Task<>()> performDrag) {
    bool started = false;
    try {
        auto dragging = performDrag();
        co_await std::move(dragging);
        started = true;
    } catch (...) {
        started = false;
    }
    // Another press may have begun meanwhile.
    if (!self || self->state_ != State::starting) co_return;
    self->state_ = started ? State::native : State::following;
    // Followed to where the pointer is now, also when the button is up already (a quick drag).
    self->follow(self->pointer_);
    if (self->released_) self->state_ = State::idle;
}

bool QuickCommandContentDrag::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
    // The filter also sees events for objects that are not widgets, and the cast to QWidget below
    // relies on this check.
    if (!watched->isWidgetType()) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->globalPosition().toPoint();
    if (type == QEvent::MouseButtonPress) {
        // The same press again, on its way up to a parent.
        if (state_ == State::pressed && mouse->timestamp() == pressTime_) return false;
        // A new press drops whatever was going on; a start() still waiting then finds a state
        // other than starting and gives up.
        state_ = State::idle;
        if (mouse->button() != Qt::LeftButton || !onContent(static_cast<QWidget*>(watched))) return false;
        state_ = State::pressed;
        released_ = false;
        pressTime_ = mouse->timestamp();
        pressedAt_ = pointer_ = at;
        originAtPress_ = window_.origin ? window_.origin() : QPoint();
        return false;
    }
    if (state_ == State::idle) return false;
    if (type == QEvent::MouseButtonRelease) {
        const bool dragged = state_ != State::pressed;
        // Until the shell says whether its drag started, the drag's end waits for the answer.
        if (state_ == State::starting) {
            released_ = true;
            pointer_ = at;
        } else {
            state_ = State::idle;
        }
        // After a drag the release is swallowed, so the widget below does not take it as a click;
        // a press without a drag passes through.
        return dragged;
    }
    // Keeps pointer_ at the release point until start() has used it.
    if (released_) return false;
    // The button is up though no release was seen, so the drag ends here.
    if (!(mouse->buttons() & Qt::LeftButton)) {
        state_ = State::idle;
        return false;
    }
    if (state_ == State::pressed) {
        if (QLineF(pressedAt_, at).length() <= kPanSlop) return false;
        // Set before start() is launched, because start() acts only if it still finds this state
        // when the drag call returns.
        state_ = State::starting;
        pointer_ = at;
        if (window_.performDrag) {
            kit::startDetached(start(QPointer<QuickCommandContentDrag>(this), window_.performDrag));
        } else {
            state_ = State::following;
        }
        return true;
    }
    follow(at);
    return true;
}

}  // namespace quillane
