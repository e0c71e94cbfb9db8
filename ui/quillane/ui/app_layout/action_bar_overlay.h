#pragma once

// A page's slot for a floating action bar at its bottom edge: the page keeps the room above a
// reserve band that grows and shrinks over 100 ms (ease-in-out), and a bar set in the slot stands
// above the bottom padding. Views deep inside the page find the overlay with `maybeOf` and call
// `show` and `hide`. In this system `show` keeps the bar and its tap group and leaves the slot
// empty, so no floating bar shows and the band stays closed.

#include "kit/widgets/animation_driver.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace quillane {

class ActionBarOverlay final : public QWidget {
public:
    explicit ActionBarOverlay(QWidget* child, QWidget* parent = nullptr);
    ~ActionBarOverlay() override;

    // The nearest overlay around `widget` (itself included), or none.
    static ActionBarOverlay* maybeOf(const QWidget* widget);

    void show(QWidget* bar, std::optional<QString> tapRegionGroupId);
    // Closes the band, then empties the slot (at once when nothing is shown).
    void hide();

    QWidget* child() const { return child_; }
    QWidget* bar() const { return bar_; }
    const std::optional<QString>& tapRegionGroupId() const { return group_; }
    // The reserve band's height now: (bottom padding + 48) scaled by the animation.
    double bandHeight() const;
    void setBottomPadding(double padding);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void empty();

    QPointer<QWidget> child_;
    QPointer<QWidget> bar_;
    std::optional<QString> group_;
    double bottomPadding_ = 0;
    bool hidePending_ = false;
    std::unique_ptr<kit::AnimationDriver> controller_;
};

}  // namespace quillane
