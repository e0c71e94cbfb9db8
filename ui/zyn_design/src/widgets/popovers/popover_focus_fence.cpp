/*
 * Keeps keyboard focus out of a window's main content while popovers are open, and puts it back
 * afterwards. raise() and lower() keep a count, and the first raise remembers the focused widget
 * inside the content. Meanwhile onFocusChanged() follows the application's focus changes, notes
 * the last widget focused outside the content and sends focus back out when it lands inside.
 */
#include "ui/zyn_design/src/widgets/popovers/popover_focus_fence.h"

#include "kit/widgets/window_context.h"

#include <QApplication>

namespace zyn {

PopoverFocusFence& PopoverFocusFence::of(const QWidget* widget) {
    auto& context = kit::WindowContext::of(widget);
    if (auto* fence = context.findChild<PopoverFocusFence*>(QString(), Qt::FindDirectChildrenOnly)) return *fence;
    auto* fence = new PopoverFocusFence(&context);
    connect(qApp, &QApplication::focusChanged, fence, &PopoverFocusFence::onFocusChanged);
    return *fence;
}

void PopoverFocusFence::raise() {
    if (count_++ == 0) {
        QWidget* focus = QApplication::focusWidget();
        // Focus outside the content is not remembered; lower() then falls back to the content.
        holder_ = (focus && content_ && content_->isAncestorOf(focus)) ? focus : nullptr;
    }
    emit changed();
}

void PopoverFocusFence::lower() {
    // A surplus lower() is ignored, so the count never drops below zero.
    if (count_ == 0) return;
    if (--count_ > 0) {
        emit changed();
        return;
    }
    QWidget* target = holder_ ? holder_.data() : content_.data();
    holder_ = nullptr;
    if (target && target->isVisible()) {
        if (target == content_ && !(target->focusPolicy() & Qt::TabFocus)) {
            // The content as a whole: its first focusable widget, else the content itself.
            QWidget* first = target->nextInFocusChain();
            while (first && first != target && !(target->isAncestorOf(first) && first->isVisible() &&
                                                  first->isEnabled() && (first->focusPolicy() & Qt::TabFocus)))
                first = first->nextInFocusChain();
            if (first && first != target) target = first;
        }
        // The count is already 0 here, so onFocusChanged() lets this focus into the content.
        target->setFocus(Qt::OtherFocusReason);
    }
    emit changed();
}

void PopoverFocusFence::onFocusChanged(QWidget* old, QWidget* now) {
    if (!content_ || !now) return;
    if (!content_->isAncestorOf(now) && now != content_) {
        // Recorded even while the fence is down, so a target is at hand once it goes up.
        lastOutside_ = now;
        return;
    }
    if (count_ == 0) return;
    // The fence is up: focus stays out of the main content.
    if (old && old != now && !content_->isAncestorOf(old))
        old->setFocus(Qt::OtherFocusReason);
    else if (lastOutside_)
        lastOutside_->setFocus(Qt::OtherFocusReason);
    else
        now->clearFocus();
}

bool isPopoverOpen(const QWidget* widget) {
    auto* context = kit::WindowContext::find(widget);
    if (!context) return false;
    // Looks the fence up without of(), so asking does not create one.
    auto* fence = context->findChild<PopoverFocusFence*>(QString(), Qt::FindDirectChildrenOnly);
    return fence && fence->isRaised();
}

void PopoverFocusBlocker(QWidget* content) { PopoverFocusFence::of(content).setMainContent(content); }

}  // namespace zyn

#include "moc_popover_focus_fence.cpp"
