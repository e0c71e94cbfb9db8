#pragma once

#include "kit/widgets/curves.h"
#include "kit/widgets/pointer.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class Timer;
}

namespace zyn {

// One keyboard-navigation stop of a FocusNodeList: a handle that a row widget takes when it is
// built (attach), so the list can focus rows by index.
class ListFocusNode final : public QObject {
    Q_OBJECT
public:
    explicit ListFocusNode(QString debugLabel) : label_(std::move(debugLabel)) {}
    const QString& debugLabel() const { return label_; }
    // The widget that takes focus for this node; a focus asked for before it is attached is
    // given to it then.
    void attach(QWidget* widget);
    QWidget* widget() const { return widget_; }
    bool hasFocus() const;
    void requestFocus();
    // Leaves the focus tree: the widget loses focus it has and the node forgets it.
    void detach();

private:
    QString label_;
    QPointer<QWidget> widget_;
    bool pending_ = false;
};

// An ordered list of focus nodes for rows: grows with nodes labelled "<prefix>[<index>]" and
// shrinks from the end, detaching and releasing the nodes it drops.
class FocusNodeList final {
public:
    explicit FocusNodeList(QString debugLabelPrefix) : prefix_(std::move(debugLabelPrefix)) {}
    ~FocusNodeList() { dispose(); }
    FocusNodeList(const FocusNodeList&) = delete;
    FocusNodeList& operator=(const FocusNodeList&) = delete;

    void setSize(int n);
    // A copy: changing it does not change the list.
    QList<ListFocusNode*> nodes() const;
    int length() const { return int(nodes_.size()); }
    bool isEmpty() const { return nodes_.empty(); }
    bool isNotEmpty() const { return !nodes_.empty(); }
    // Throws std::logic_error on an empty list (a programming error).
    void requestFocusOnFirstNode();
    // Throws std::out_of_range for an index outside the list.
    void requestFocusAt(int index);
    // The first node that has focus, or -1.
    int focusedNodeIndex() const;
    void dispose() { setSize(0); }

private:
    QString prefix_;
    std::vector<std::unique_ptr<ListFocusNode>> nodes_;
};

// The height of the on-screen keyboard, provided to a subtree (0 on a desktop without one).
struct KeyboardHeightData {
    double height = 0;
    friend bool operator==(const KeyboardHeightData&, const KeyboardHeightData&) = default;
};

class KeyboardHeight final : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardHeight(QWidget* child, QWidget* parent = nullptr);
    // The nearest provided height, or none; `dependant`s subscribe through kit::ScopeDependency.
    static std::optional<double> maybeOf(const QWidget* widget);
    // A change of the window's metrics: its bottom inset in device pixels.
    void metricsChanged(double bottomInsetDevicePixels, double devicePixelRatio);
    double height() const { return height_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> child_;
    double height_ = 0;
};

// Whether the keyboard counts as visible, from the bottom insets in turn: rising insets count as
// visible from their first step, falling ones as hidden from theirs; an equal inset changes
// nothing.
class KeyboardVisibilityTracker {
public:
    // The first value seen: visible when above 0.
    explicit KeyboardVisibilityTracker(double initialInset) : inset_(initialInset), visible_(initialInset > 0) {}
    // True when visibility changed.
    bool onInset(double inset);
    bool visible() const { return visible_; }

private:
    double inset_;
    bool visible_;
};

struct SafeShowOptions {
    double extraSpacingPercent = 0;
    std::optional<std::int64_t> durationMs;  // none: jump
    kit::Curve curve = kit::curves::easeInOut();
    bool allowScrollingDown = true;
};

// Scrolls the nearest scrolling view so that `widget` shows with a margin of
// extraSpacingPercent of the free space at either end: when it lies above the margin line at the
// top (and scrolling down is allowed) it moves there; else, when it lies below the one at the
// bottom, it moves there; else nothing. True when it scrolled.
bool safeShowOnScreen(QWidget* widget, SafeShowOptions options = {});

// Keeps a field in view: when `focusWidget` gains focus it is revealed (5 %, 400 ms along cubic
// (0.65, 0, 0.35, 1)); when the window's size changes while it has focus, it jumps into view if
// the window now hides it below. Nothing is revealed while disabled.
class EnsureVisibleWhenFocused final : public QObject {
    Q_OBJECT
public:
    EnsureVisibleWhenFocused(QWidget* focusWidget, bool enabled = true);
    ~EnsureVisibleWhenFocused() override;
    void setEnabled(bool enabled) { enabled_ = enabled; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();

    QPointer<QWidget> widget_;
    QPointer<QWidget> window_;
    std::optional<QSize> lastWindowSize_;
    bool enabled_;
};

// Reports an element as seen once it was fully visible for a second without changing its
// visible height, and runs onSeen each time a seen element then leaves the screen completely,
// and once more when it goes away.
class MarkWidgetAsSeenWithDelay final : public QWidget {
    Q_OBJECT
public:
    MarkWidgetAsSeenWithDelay(QString key, QWidget* child, std::function<void()> onSeen, QWidget* parent = nullptr);
    ~MarkWidgetAsSeenWithDelay() override;
    const QString& key() const { return key_; }
    bool isSeen() const { return seen_; }
    // Replaces the on-seen action (none stops the timer; a new one starts afresh, unseen).
    void setOnSeen(std::function<void()> onSeen);
    // Steps 1 to 3 for one visibility report (the reporter calls it at the end of frames).
    void onVisibility(const kit::VisibilityInfo& info);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void evaluate();
    void runOnSeen();

    QString key_;
    QPointer<QWidget> child_;
    std::function<void()> onSeen_;
    bool seen_ = false;
    std::optional<double> rememberedHeight_;
    double fraction_ = 0;
    QRectF bounds_;
    std::shared_ptr<kit::Timer> timer_;
};

// Runs `onInit` once, the first time it is shown inside its window, and shows its child.
class InitState final : public QWidget {
    Q_OBJECT
public:
    InitState(std::function<void()> onInit, QWidget* child = nullptr, QWidget* parent = nullptr);
    bool hasRun() const { return ran_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void()> onInit_;
    QPointer<QWidget> child_;
    bool ran_ = false;
};

// Whether a global pointer position lies over `widget` (edges included); none while it is not
// laid out on screen.
std::optional<bool> isWithinBounds(const QWidget* widget, QPointF globalPosition);

// Shows its child; its holder asks whether a pointer position lies over it.
class DistanceMeasuringWidget final : public QWidget {
    Q_OBJECT
public:
    explicit DistanceMeasuringWidget(QWidget* child, QWidget* parent = nullptr);
    std::optional<bool> isWithinBounds(QPointF globalPosition) const { return zyn::isWithinBounds(this, globalPosition); }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> child_;
};

}  // namespace zyn
