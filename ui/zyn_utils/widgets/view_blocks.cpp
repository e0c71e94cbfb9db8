/*
 * Wraps one child widget per class, each wrapper stretching its child over its own rectangle on
 * resize and adding a single behaviour: hiding, fading, Escape handling, a reserved corner or
 * delayed scrolling into view. Children are held through guarded pointers, so a child deleted
 * elsewhere reads as null later. The Escape pages also share one process-wide list, which they
 * join on construction and leave on destruction, and which decides where the keyboard goes when a
 * page disappears.
 */
#include "ui/zyn_utils/widgets/view_blocks.h"

#include "ui/zyn_utils/widgets/wrapping.h"
#include "kit/async/clock.h"
#include "kit/widgets/key_handling.h"
#include "kit/widgets/scroll_view.h"
#include "kit/widgets/window_context.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHideEvent>

#include <algorithm>
#include <vector>

namespace zyn {

using detail::adopt;
using detail::fill;

// Starting from the opposite of `alive` gets the first setAlive past its early return, so a child
// that adopt has just shown is hidden again when `alive` is false.
ZombieWidget::ZombieWidget(QWidget* child, bool alive, QWidget* parent)
    : QWidget(parent), child_(child), alive_(!alive) {
    adopt(this, child);
    setAlive(alive);
}

void ZombieWidget::setAlive(bool alive) {
    if (alive == alive_) return;
    alive_ = alive;
    if (!child_) return;
    if (!alive) {
        // Focus inside leaves with it.
        QWidget* focus = QApplication::focusWidget();
        // Done before hiding, because Qt passes the focus of a widget being hidden on to the next
        // one in the tab order.
        if (focus && (focus == child_ || child_->isAncestorOf(focus))) focus->clearFocus();
    }
    child_->setVisible(alive);
    // The wrapper itself stays visible at its full size, so without this it would still catch
    // clicks meant for what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, !alive);
}

void ZombieWidget::resizeEvent(QResizeEvent*) { fill(this, child_); }

// `child` must not be null here. The effect is looked up on each animation step rather than
// stored, since the child owns it and Qt deletes it when another is set.
DisabledWidget::DisabledWidget(QWidget* child, bool disabled, QWidget* parent)
    : QWidget(parent), child_(child), opacity_(this, 200, kit::curves::easeInOut(), [this] {
          if (!child_) return;
          auto* effect = qobject_cast<QGraphicsOpacityEffect*>(child_->graphicsEffect());
          if (effect) effect->setOpacity(opacity_.value());
      }) {
    adopt(this, child);
    child->setGraphicsEffect(new QGraphicsOpacityEffect(child));
    opacity_.setTarget(disabled ? 0.4 : 1.0);
    static_cast<QGraphicsOpacityEffect*>(child->graphicsEffect())->setOpacity(opacity_.value());
    setDisabled(disabled);
}

// Input is cut or restored at once, while the opacity is still on its way to the target.
void DisabledWidget::setDisabled(bool disabled) {
    opacity_.setTarget(disabled ? 0.4 : 1.0);
    if (child_) {
        // Qt's disabled state drops pointer input and focus for the whole subtree.
        child_->setEnabled(!disabled);
    }
}

void DisabledWidget::resizeEvent(QResizeEvent*) { fill(this, child_); }

namespace {

// The pages that go back on Escape, oldest first.
std::vector<NavigateBackOnEscapeKey*>& escapePages() {
    static std::vector<NavigateBackOnEscapeKey*> pages;
    return pages;
}

}  // namespace

NavigateBackOnEscapeKey::NavigateBackOnEscapeKey(QWidget* child, std::function<void()> back, QWidget* parent)
    : QWidget(parent), child_(child) {
    escapePages().push_back(this);
    adopt(this, child);
    setFocusPolicy(Qt::StrongFocus);
    kit::KeyHandlers::on(this).addShortcut({Qt::Key_Escape, Qt::NoModifier, true}, std::move(back));
    // The keyboard let go inside falls to no control or to one of the containers around this
    // page (the window's own view): it comes back here while the page shows.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Only focus leaving a descendant counts, not focus leaving the page itself, and switching
        // to another window is ignored.
        if (!old || !isAncestorOf(old) || !isVisible() || !window()->isActiveWindow()) return;
        if (now && (now == this || isAncestorOf(now) || !now->isAncestorOf(this))) return;
        setFocus(Qt::OtherFocusReason);
    });
}

NavigateBackOnEscapeKey::~NavigateBackOnEscapeKey() {
    // Must come first: the base destructor deletes the children, and a focus change then would
    // still reach the lambda on a half-destroyed page.
    disconnect(focusWatch_);
    auto& pages = escapePages();
    pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
    handKeyboardBack();
}

void NavigateBackOnEscapeKey::showEvent(QShowEvent*) {
    const QWidget* focus = QApplication::focusWidget();
    if (!(focus && isAncestorOf(focus))) setFocus(Qt::OtherFocusReason);
}

void NavigateBackOnEscapeKey::hideEvent(QHideEvent* event) {
    // A window minimised hides nothing of the page.
    if (!event->spontaneous()) handKeyboardBack();
}

void NavigateBackOnEscapeKey::handKeyboardBack() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != this && !isAncestorOf(focus))) return;
    const auto& pages = escapePages();
    // Newest first: with pages A, B and C opened in that order, C going hands the keyboard to B,
    // or to A if B is hidden.
    for (auto page = pages.rbegin(); page != pages.rend(); ++page) {
        NavigateBackOnEscapeKey* other = *page;
        // Pages nested in this one go with it, and an enclosing page has its own focus watch.
        if (other == this || isAncestorOf(other) || other->isAncestorOf(this)) continue;
        if (other->window() != window() || !other->isVisible()) continue;
        other->setFocus(Qt::OtherFocusReason);
        return;
    }
}

void NavigateBackOnEscapeKey::resizeEvent(QResizeEvent*) { fill(this, child_); }

ScreenWithTrafficLights::ScreenWithTrafficLights(QWidget* child, QWidget* parent)
    : QWidget(parent), child_(child), area_(new QWidget(this)) {
    adopt(this, child);
    area_->setObjectName(QStringLiteral("windowButtonArea"));
    area_->setAttribute(Qt::WA_TransparentForMouseEvents);
    area_->setGeometry(kButtonArea);
    // The child was parented after the area and so stacks above it until this raise.
    area_->raise();
}

void ScreenWithTrafficLights::resizeEvent(QResizeEvent*) {
    fill(this, child_);
    area_->raise();
}

EnsureVisibleWrapper::EnsureVisibleWrapper(QWidget* child, bool shouldEnsureVisible, std::int64_t delayMs,
                                           QWidget* parent)
    : QWidget(parent), child_(child), flag_(shouldEnsureVisible), delayMs_(delayMs) {
    adopt(this, child);
}

EnsureVisibleWrapper::~EnsureVisibleWrapper() {
    if (timer_) timer_->cancel();
}

void EnsureVisibleWrapper::setShouldEnsureVisible(bool value) {
    const bool turnedOn = value && !flag_;
    flag_ = value;
    // Only a change from false to true starts a wait; turning the flag off leaves a running one in
    // place.
    if (!turnedOn) return;
    if (timer_) timer_->cancel();
    // The timer dies with the wrapper (cancelled in the destructor), so it never runs late.
    timer_ = kit::WindowContext::of(this).timers().startTimer(std::chrono::milliseconds(delayMs_), [this] {
        timer_.reset();
        // For example, a 50 high wrapper at 500 in a 100 high view scrolls it to 500 + 50 - 100 =
        // 450.
        kit::revealInAncestors(this, QRectF(rect()), 200);
    });
}

void EnsureVisibleWrapper::resizeEvent(QResizeEvent*) { fill(this, child_); }

}  // namespace zyn

#include "moc_view_blocks.cpp"
