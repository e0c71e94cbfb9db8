/*
 * Moves keyboard focus by geometry and by scope on top of Qt's own focus handling. A directional
 * move starts at the window's focus widget, settles on an area to search, collects the traversable
 * widgets there from the focus chain and lets a purely geometric pick choose one. Scopes and nodes
 * are child objects of their widget and watch it through event filters, which is also how a fence
 * is found again: by looking through the children of each ancestor. A node works through the
 * widget's focus policy, so the policy it sets decides what Tab and directional moves can reach.
 */
#include "kit/widgets/focus.h"

#include "kit/widgets/overlay_host.h"

#include <QApplication>
#include <QEvent>

#include <cmath>
#include <limits>

namespace kit {

namespace {
// Name of a dynamic property on the container. A widget that never had it set reads as false, so
// only marked containers block.
const char kBlockVertical[] = "kit_blockVerticalFocus";

bool horizontal(TraversalDirection d) { return d == TraversalDirection::left || d == TraversalDirection::right; }

// The comparison is strict: a candidate whose centre is level with the current one on the axis of
// movement lies in neither direction.
bool lies(const QPointF& from, const QPointF& to, TraversalDirection d) {
    switch (d) {
    case TraversalDirection::left: return to.x() < from.x();
    case TraversalDirection::right: return to.x() > from.x();
    case TraversalDirection::up: return to.y() < from.y();
    case TraversalDirection::down: return to.y() > from.y();
    }
    return false;
}

// Tests the Tab bit, so a click-only widget is left out of directional moves as well as of Tab.
bool traversable(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible();
}
}  // namespace

// Keeps two winners in one pass, the best inside the band and the nearest overall, and uses the
// second only when the band is empty. An equal distance keeps the earlier candidate, so list order
// settles full ties.
int pickDirectional(const QRectF& current, const QList<QRectF>& candidates, TraversalDirection direction) {
    const QPointF centre = current.center();
    int bestBand = -1, bestNear = -1;
    double bandDistance = std::numeric_limits<double>::infinity();
    double nearDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < candidates.size(); ++i) {
        const QRectF& c = candidates[i];
        const QPointF other = c.center();
        if (!lies(centre, other, direction)) continue;
        // Rectangles that merely touch do not share a band: rows 0 to 20 and 20 to 40 count as
        // separate.
        const bool inBand = horizontal(direction) ? (c.top() < current.bottom() && c.bottom() > current.top())
                                                  : (c.left() < current.right() && c.right() > current.left());
        const double euclid = std::hypot(other.x() - centre.x(), other.y() - centre.y());
        if (inBand) {
            // The large factor lets the axis distance decide first. Moving right from centre (50,
            // 10), a centre at (120, 18) has axis 70 and key about 70,000,070, which beats one at
            // (150, 10) with key 100,000,100.
            const double axis = horizontal(direction) ? std::abs(other.x() - centre.x()) : std::abs(other.y() - centre.y());
            // Ties along the axis go to the nearer centre.
            const double key = axis * 1e6 + euclid;
            if (key < bandDistance) {
                bandDistance = key;
                bestBand = i;
            }
        }
        if (euclid < nearDistance) {
            nearDistance = euclid;
            bestNear = i;
        }
    }
    return bestBand >= 0 ? bestBand : bestNear;
}

FocusNode::FocusNode(QWidget* widget, QString debugLabel)
    : QObject(widget), widget_(widget), label_(std::move(debugLabel)), policy_(widget->focusPolicy()) {
    // The policy kept here is what the setters below restore later. A widget that took no focus is
    // given StrongFocus, since restoring NoFocus would leave it unreachable.
    if (policy_ == Qt::NoFocus) {
        policy_ = Qt::StrongFocus;
        widget->setFocusPolicy(policy_);
    }
    widget->installEventFilter(this);
}

bool FocusNode::hasFocus() const { return widget_ && widget_->hasFocus(); }

void FocusNode::requestFocus() {
    if (widget_ && canRequest_) widget_->setFocus(Qt::OtherFocusReason);
}

void FocusNode::unfocus() {
    if (widget_ && widget_->hasFocus()) widget_->clearFocus();
}

void FocusNode::setCanRequestFocus(bool can) {
    if (canRequest_ == can || !widget_) return;
    // Set before the focus is dropped, because clearing focus emits focusChanged at once and a
    // listener may ask canRequestFocus().
    canRequest_ = can;
    if (!can) unfocus();
    // A skip asked for earlier still applies when focus is allowed again.
    widget_->setFocusPolicy(can ? (skipTraversal_ ? Qt::ClickFocus : policy_) : Qt::NoFocus);
}

// While requests are off only the flag is stored; setCanRequestFocus(true) applies it later.
// ClickFocus lacks the Tab bit but still lets setFocus() work.
void FocusNode::setSkipTraversal(bool skip) {
    skipTraversal_ = skip;
    if (widget_ && canRequest_) widget_->setFocusPolicy(skip ? Qt::ClickFocus : policy_);
}

bool FocusNode::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_) {
        if (event->type() == QEvent::FocusIn) emit focusChanged(true);
        else if (event->type() == QEvent::FocusOut) emit focusChanged(false);
    }
    return QObject::eventFilter(watched, event);
}

FocusScope::FocusScope(QWidget* container, bool autofocus, bool fence)
    : QObject(container), container_(container), autofocus_(autofocus), fence_(fence) {
    setObjectName(QStringLiteral("kit_FocusScope"));
    container->installEventFilter(this);
}

QList<QWidget*> FocusScope::traversable() const {
    QList<QWidget*> result;
    if (!container_) return result;
    // The focus chain is a ring through the whole window, so the walk ends on returning to the
    // container and must filter out widgets that are not inside it.
    for (QWidget* w = container_->nextInFocusChain(); w && w != container_; w = w->nextInFocusChain()) {
        if (container_->isAncestorOf(w) && kit::traversable(w)) result.append(w);
    }
    return result;
}

// Finds scopes as direct children of each widget on the way up, which relies on the constructor
// making the container the scope's parent. Scopes that are not fences are passed over.
FocusScope* FocusScope::fenceOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        for (QObject* child : w->children()) {
            auto* scope = qobject_cast<FocusScope*>(child);
            if (scope && scope->fence_) return scope;
        }
    }
    return nullptr;
}

bool FocusScope::eventFilter(QObject* watched, QEvent* event) {
    if (watched == container_ && event->type() == QEvent::Show && autofocus_) {
        const auto widgets = traversable();
        const QWidget* focus = QApplication::focusWidget();
        // Focus that is already inside the container stays where it is when the container is
        // shown.
        if (!widgets.isEmpty() && !(focus && container_->isAncestorOf(focus))) {
            widgets.first()->setFocus(Qt::OtherFocusReason);
        }
    }
    return QObject::eventFilter(watched, event);
}

void blockVerticalDirectionalFocus(QWidget* container, bool block) {
    container->setProperty(kBlockVertical, block);
}

// `from` only names the window; the move starts at the application's focus widget and fails if
// that is in another window or there is none.
bool moveFocus(QWidget* from, TraversalDirection direction) {
    QWidget* root = from->window();
    QWidget* current = QApplication::focusWidget();
    if (!current || current->window() != root) return false;
    // The area to search: the innermost fence, else the top overlay route, else the window
    // without its overlay.
    QWidget* area = root;
    const OverlayHost* overlay = root->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly);
    if (FocusScope* fence = FocusScope::fenceOf(current)) area = fence->container();
    else if (overlay && overlay->topRoute()) area = overlay->topRoute();
    QList<QWidget*> widgets;
    QList<QRectF> rects;
    for (QWidget* w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain()) {
        if (w == current || !area->isAncestorOf(w) || !traversable(w)) continue;
        // Reached with no fence and no top route: what sits under the overlay host is not a target
        // for a move in the window itself.
        if (area == root && overlay && overlay->isAncestorOf(w)) continue;
        if (!horizontal(direction)) {
            bool blocked = false;
            for (QWidget* p = w; p && p != area; p = p->parentWidget()) {
                // A marked container that holds the current widget does not block, so up and down
                // still work within it. The walk stops below the area, so a mark on the area
                // itself has no effect.
                if (p->property(kBlockVertical).toBool() && !p->isAncestorOf(current)) blocked = true;
            }
            if (blocked) continue;
        }
        widgets.append(w);
        // Mapped to the window because the pick needs one coordinate system. Both lists grow
        // together, so the picked index fits either.
        rects.append(QRectF(w->mapTo(root, QPoint(0, 0)), QSizeF(w->size())));
    }
    const QRectF here(current->mapTo(root, QPoint(0, 0)), QSizeF(current->size()));
    const int pick = pickDirectional(here, rects, direction);
    if (pick < 0) return false;
    widgets[pick]->setFocus(Qt::OtherFocusReason);
    return true;
}

}  // namespace kit

#include "moc_focus.cpp"
