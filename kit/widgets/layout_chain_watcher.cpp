/*
 * Keeps an event filter on a widget and its ancestors up to the window, builds that chain again
 * when one of them gets another parent, and turns the events it sees into the two callbacks.
 */
#include "kit/widgets/layout_chain_watcher.h"

#include <QEvent>
#include <QWidget>

namespace kit {

LayoutChainWatcher::LayoutChainWatcher(QWidget* widget, QObject* owner, std::function<void()> changed, std::function<void()> reparented)
    : QObject(owner), widget_(widget), changed_(std::move(changed)), reparented_(std::move(reparented)) {
    watchChain();
}

void LayoutChainWatcher::watchChain() {
    // Former ancestors lose the filter, or their moves would still be reported after a reparent;
    // deleted ones read as null.
    for (const auto& widget : chain_)
        if (widget) widget->removeEventFilter(this);
    chain_.clear();
    for (QWidget* widget = widget_; widget; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        chain_.emplace_back(widget);
        if (widget->isWindow()) break;
    }
}

bool LayoutChainWatcher::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        watchChain();
        if (reparented_) reparented_();
        if (changed_) changed_();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (changed_) changed_();
        break;
    default: break;
    }
    return false;
}

}  // namespace kit

#include "moc_layout_chain_watcher.cpp"
