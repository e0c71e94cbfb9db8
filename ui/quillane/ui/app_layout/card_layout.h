#pragma once

// The pages of the home page's stack as a horizontal row of cards: one or two visible at a time
// by the window's width, older cards scrolled out to the left, and while one page is open on a
// wide window the secondary item (the hero panel) in the second column.

#include "kit/async/clock.h"
#include "kit/widgets/animation_driver.h"
#include "ui/quillane/ui/app_layout/layout_rules.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class CardLayout final : public QWidget {
public:
    struct Card {
        QString key;
        QPointer<QWidget> widget;
    };
    struct Props {
        double paddingLeft = 0;
        double marginWidth = 10;
        double marginHeight = 10;
        bool trailingMargin = true;
        bool heroFlag = true;
        QColor background;
        // The page title the spine shows turned on its side, and its back button's action (told
        // whether the layout is a single column).
        QString spineTitle;
        std::function<void(bool singleColumn)> onSpineTap;
        // The page's cover picture, drawn behind the spine while it peeks (null: none yet), and
        // its dominant colour, the back button's resting background (none: the theme's look).
        std::function<QImage()> spineImage;
        std::function<std::optional<QColor>()> spineColor;
    };

    explicit CardLayout(Props props, QWidget* parent = nullptr);
    ~CardLayout() override;

    void setProps(Props props);
    const Props& props() const { return props_; }
    // The hero panel's content (the side window pane).
    void setSecondaryItem(QWidget* item);
    // The cards now, oldest first (each with its key); `removed` leave after the row scrolled
    // them out and are deleted then. An added card slides in and the row scrolls to the end.
    void setCards(std::vector<Card> cards, std::vector<QWidget*> removed = {});
    const std::vector<Card>& cards() const { return cards_; }

    const CardLayoutDimensions& currentDimensions() const { return *dimensions_; }
    bool isSingleColumnLayout() const { return dimensions_->isSingleColumn(); }
    double scrollOffset() const { return offset_; }
    double maxScrollExtent() const;
    void jumpTo(double offset);
    // The row moved by a wheel or trackpad step; it settles on the nearest snap offset once the
    // gesture ends (Qt's ScrollEnd, a zero step, or 100 ms without a step: xcb sends no end).
    void scrollByWheel(double dx, bool gestureEnded);
    SpineState spineState() const;
    // Whether a card or the hero panel is on its way somewhere (a slide, a scroll, a margin change).
    bool isMoving() const;
    // The geometry each card has now (for tests and grabs), in this widget's coordinates.
    QRect cardGeometry(std::size_t index) const;
    QRect heroGeometry() const;
    double heroOpacity() const;
    // The spine strip (128 wide; its right 48 in view while peeking).
    QWidget* spine() const { return spine_; }
    // The cover picture behind the spine or its dominant colour changed (a new page's, or
    // decoded at last).
    void spineImageChanged();
    double spineLeft() const;
    // How far the spine's background has cross-faded to its newest picture (1: done), and the
    // colour the back button rests on (none: the theme's plain look).
    double spineFade() const;
    std::optional<QColor> spineButtonColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Wheel steps over a card whose page scrolls too are locked to one axis (the row or the page).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CardWidthInput widthInput() const;
    double firstWidth() const;
    double secondaryWidth() const;
    // The card margin shown now: the parameter's, or on its way to it.
    double marginWidth() const;
    double marginHeight() const;
    double heroWidth() const;
    void updateDimensions();
    void place();
    void scrollToEnd();
    void updateSpineState();
    void settle();
    // The spine's background: the cover picture while the layout has a spine, none otherwise.
    QImage spineBackground() const;

    Props props_;
    const CardLayoutDimensions* dimensions_ = &oneColumnDimensions;
    std::vector<Card> cards_;
    QPointer<QWidget> secondary_;
    QWidget* row_;
    QWidget* spine_;
    double offset_ = 0;
    std::unique_ptr<kit::AnimationDriver> spineSlide_;
    SpineState shownSpine_ = SpineState::gone;
    // 0: one card open (hero panel shown), 1: a second card is open.
    std::unique_ptr<kit::AnimationDriver> secondItem_;
    std::unique_ptr<kit::AnimationDriver> scroll_;
    std::unique_ptr<kit::AnimationDriver> margin_;
    QSizeF marginFrom_;
    std::vector<QPointer<QWidget>> leaving_;
    ScrollingDirectionManager direction_;
    std::shared_ptr<kit::Timer> settleTimer_;
    // Whether the row's running scroll is a settle on a snap offset (a resize settles again)
    // rather than a scroll to the end or to hide cards.
    bool settling_ = false;
    bool resending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
