#pragma once

#include "kit/widgets/animated_value.h"
#include "kit/widgets/scroll_behavior.h"

namespace kit {
class Timer;
}

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace zyn {

// Keeps a subtree alive while hiding it: not alive, the child stays in the tree with its state
// but is offstage (hidden, so not laid out for display, painted or hit, its animation drivers
// muted) and out of focus; alive again, it shows as it was.
class ZombieWidget final : public QWidget {
    Q_OBJECT
public:
    ZombieWidget(QWidget* child, bool alive, QWidget* parent = nullptr);
    void setAlive(bool alive);
    bool isAlive() const { return alive_; }
    QWidget* child() const { return child_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> child_;
    bool alive_;
};

// A disabled look: the child fades to 0.4 (200 ms, ease-in-out), ignores the pointer and takes
// no focus; enabled, opacity 1 and normal input. One opacity effect on the child.
class DisabledWidget final : public QWidget {
    Q_OBJECT
public:
    DisabledWidget(QWidget* child, bool disabled, QWidget* parent = nullptr);
    void setDisabled(bool disabled);
    double shownOpacity() const { return opacity_.value(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> child_;
    kit::AnimatedValue<double> opacity_;
};

// Takes focus when inserted and binds Escape (no modifiers, repeats included) to one step back;
// the back callback stands in for the router until the app shell brings it. It is the scope of
// the keyboard below it: a control inside that lets the keyboard go (a field's Escape) without
// handing it to another control gives it back here, so that the next Escape goes back. A page
// that goes (hidden or destroyed) while it holds the keyboard hands it to the page of this kind
// shown before it in the same window, such as the page a nested page was opened over.
class NavigateBackOnEscapeKey final : public QWidget {
    Q_OBJECT
public:
    NavigateBackOnEscapeKey(QWidget* child, std::function<void()> back, QWidget* parent = nullptr);
    ~NavigateBackOnEscapeKey() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void handKeyboardBack();

    QPointer<QWidget> child_;
    QMetaObject::Connection focusWatch_;
};

// The application's scroll behaviour: clamping at both ends, with the overscroll indicator the
// toolkit draws by default on this platform (none on the desktop). The app's root installs it
// for every screen below it.
struct QuillaneScrollBehavior final : kit::ScrollBehavior {
    QuillaneScrollBehavior()
        : kit::ScrollBehavior{kit::ScrollPhysics::clamping, kit::ScrollBehavior::defaultOverscrollIndicator()} {}
    static void installOn(QWidget* root) { kit::ScrollBehavior::install(root, QuillaneScrollBehavior{}); }
};

// A screen with the window-button area reserved: a pointer-transparent 54 × 16 area at
// (22, 22) above the child, where the window's own close, minimise and zoom buttons go.
class ScreenWithTrafficLights final : public QWidget {
    Q_OBJECT
public:
    static constexpr QRect kButtonArea{22, 22, 54, 16};
    explicit ScreenWithTrafficLights(QWidget* child, QWidget* parent = nullptr);
    QWidget* buttonArea() const { return area_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> child_;
    QWidget* area_;
};

// Shows its child; when the flag turns from false to true it waits `delayMs` and then, if still
// there, brings itself into view in the scrolling views around it with a 200 ms animation. Created
// with the flag true it does nothing.
class EnsureVisibleWrapper final : public QWidget {
    Q_OBJECT
public:
    EnsureVisibleWrapper(QWidget* child, bool shouldEnsureVisible, std::int64_t delayMs, QWidget* parent = nullptr);
    ~EnsureVisibleWrapper() override;
    void setShouldEnsureVisible(bool value);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> child_;
    bool flag_;
    std::int64_t delayMs_;
    std::shared_ptr<kit::Timer> timer_;
};

}  // namespace zyn
