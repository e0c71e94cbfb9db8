#pragma once

#include "kit/widgets/animated_value.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "kit/widgets/text_style.h"
#include "ui/zyn_design/src/widgets/page_card/toolbar_layout.h"
#include "ui/zyn_design/src/widgets/page_card/toolbar_parts.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace zyn {

// A main page drawn as a card of the background colour with rounded corners (12 on the desktop,
// none on mobile) holding the page's content, an optional bottom bar and floating button. Its
// title goes to the window's title hook while it is shown.
class PageCard final : public QWidget {
    Q_OBJECT
public:
    explicit PageCard(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return title_; }
    // Gives the window this card's title again (a card beside it that named the window went).
    void showTitle();
    void setContent(QWidget* content);
    // The bar along the bottom edge; the content ends above it from the frame after the bar was
    // first laid out.
    void setBottomBar(QWidget* bar);
    void setFloatingButton(QWidget* button);
    double contentBottomPadding() const { return barHeight_; }
    double cornerRadius() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void place();
    void measureBarAfterFrame();

    QString title_;
    QPointer<QWidget> content_, bar_, button_;
    double barHeight_ = 0;
};

// The fixed 80-high page-card bar: leading actions (none: no leading slot) and the h3 title
// centred on one line with an ellipsis, padded 24 left and right, on the background colour,
// below the top safe area.
class PageCardToolbar final : public QWidget {
    Q_OBJECT
public:
    PageCardToolbar(QString title, std::vector<QWidget*> leadingActions = {}, double safeTop = 0, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {400, static_cast<int>(top_ + 80)}; }
    QRectF titleRect() const;
    const QString& title() const { return title_; }
    void setTitle(QString title);
    // The actions at the bar's right end (taken over), in a row with 8 between neighbours; the
    // title gives way to them. An action hidden later takes no room (nor does a hidden leading one).
    void setTrailingActions(std::vector<QWidget*> actions);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString title_;
    std::vector<QPointer<QWidget>> leading_;
    std::vector<QPointer<QWidget>> trailing_;
    double top_;
};

class DimmingOverlay;

// Clips `card` and everything in it to its rounded rectangle (antialiased, through the card's
// transform effect); a radius of 0 leaves it unclipped, without an effect.
void clipToRoundedRect(QWidget* card, double radius);

// Renders into `into` (the bar's size) what lies under `bar`: its siblings below it, without the
// bar itself and its children.
void renderBelow(QWidget* bar, QImage& into);

// Blurs `image` (sigma in its device pixels) as if its edge pixels went on outwards.
void blurWithClampedEdges(QImage& image, double sigma);

// The content under `bar` (its parent's children there, the bar itself left out while `grabbing`
// is set: its paint must skip), blurred with `sigma`.
QImage blurredBackdrop(QWidget* bar, double sigma, bool& grabbing);

class PageCardLightSwitchActions;
class ToolbarActions;

// The page-card toolbar pinned at the top of a page's scroll view: no title while the page is at
// its top; as content scrolls under it the title fades in, grows and slides into place, and the
// bar gets a blurred translucent background and a bottom border. On mobile, a page with a cover
// gets a tall header of 280 (plus a 72-high band for the leading actions) that shrinks to the
// bar. While the page's light switch is on in a portrait window, its actions replace the
// trailing ones.
class SliverPageCardToolbar final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        double safeTop = 0;  // the window's top safe-area padding
        std::optional<PageCardToolbarTitleHorizontalAlignment> titleAlignment;  // none: centre
        QWidget* cover = nullptr;  // the tall header's picture (mobile only); the toolbar owns it
        ToolbarActionsBuilder leadingActionsBuilder;
        ToolbarTrailingActionsBuilder trailingActionsBuilder;
        // Leading actions where the first builder gives none, and always in the tall header.
        ToolbarActionsBuilder alternativeLeadingBuilder;
        std::function<void()> onCoverLongPress;
    };
    static constexpr double kTallHeight = 280;
    static constexpr double kBandHeight = 72;

    // Adds itself to `view` as a pinned header.
    SliverPageCardToolbar(kit::sliver::SliverScrollView& view, QString title, Options options);
    SliverPageCardToolbar(kit::sliver::SliverScrollView& view, QString title, double safeTop = 0);
    ~SliverPageCardToolbar() override;

    const PageCardHeaderValues& values() const { return values_; }
    double travel() const;
    bool isTall() const { return tall_; }
    // Backdrop grabs made so far (only while collapsed, once per layout).
    int backdropGrabs() const { return grabs_; }
    // The cover over the whole header while the page's light switch is on.
    DimmingOverlay* dimmingOverlay() const { return dimming_; }
    // The bar (the top min-extent part: blur, background, border, title and slots).
    QWidget* bar() const { return bar_; }
    // The actions in the bar's leading and trailing slots (null: none), and the tall header's
    // band of leading actions (null: not shown).
    ToolbarActions* leadingSlot() const;
    QWidget* trailingSlot() const;
    QWidget* actionsBand() const;
    QWidget* coverFrame() const { return coverFrame_; }
    // Where the title is drawn in the bar, before its scale and offset.
    QRectF titleRect() const { return titleRect_; }
    // A new top safe area (the window's padding changed): the header's extents follow at once,
    // the bar's top padding moves to it over 80 ms.
    void setSafeTop(double safeTop);
    double barTopPadding() const { return barTop_.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void update(bool relayout);
    void rebuildActions();
    void placeParts();
    void showLook();

    QPointer<kit::sliver::SliverScrollView> view_;
    QString title_;
    Options options_;
    double inset_ = 0;
    kit::AnimatedValue<double> barTop_;
    bool tall_ = false;
    PageCardHeaderValues values_;
    bool built_ = false;
    bool builtCollapsed_ = false;
    QImage backdrop_;
    bool grabbing_ = false;
    int grabs_ = 0;
    QRectF titleRect_;
    kit::LaidOutText titleText_;
    ToolbarBarLayer* bar_ = nullptr;
    QWidget* band_ = nullptr;
    QWidget* coverFrame_ = nullptr;
    QPointer<ToolbarActions> leadingA_, leadingB_;
    QPointer<QWidget> trailing_;
    bool trailingFromSwitch_ = false;
    PageCardLightSwitchActions* switchActions_ = nullptr;
    DimmingOverlay* dimming_;
};

// A pinned header whose expanded part is auxiliary content of measured height that scrolls away
// under the bar while the bar's title fades in. The maximum extent follows the content's height
// from the frame after it changes. While the page's light switch is on in a portrait window, its
// actions replace the trailing ones.
class MutableSliverPageCardToolbar final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        double initialAuxiliaryHeight = 0;
        double safeTop = 0;
        ToolbarActionsBuilder leadingActionsBuilder;
        ToolbarActionsBuilder trailingActionsBuilder;
    };

    MutableSliverPageCardToolbar(kit::sliver::SliverScrollView& view, QString title, QWidget* auxiliary, Options options);
    MutableSliverPageCardToolbar(kit::sliver::SliverScrollView& view, QString title, QWidget* auxiliary,
                                 double initialAuxiliaryHeight = 0, double safeTop = 0);
    ~MutableSliverPageCardToolbar() override;

    const FadingHeaderValues& values() const { return values_; }
    // The title the collapsed bar shows (a page's title that changes, such as a task's).
    const QString& title() const { return title_; }
    // `secondary`: in the secondary text colour (a completed task's title).
    void setTitle(QString title, bool secondary = false);
    double auxiliaryHeight() const { return auxHeight_; }
    // Whether the page's dimming covers this header (else it stays interactive while dimmed).
    void setDimWithPage(bool dim);
    DimmingOverlay* dimmingOverlay() const { return dimming_; }
    // The colour behind the auxiliary content; none: fillSubtle.
    void setAuxiliaryBackground(std::optional<QColor> colour);
    QWidget* bar() const { return bar_; }
    // The blur over the whole header, of everything under it (the auxiliary content and its
    // background included); shown only while collapsed.
    QWidget* blur() const { return blur_; }
    // Backdrop pictures taken so far (only while collapsed, as the blur paints).
    int backdropGrabs() const { return grabs_; }
    // Of those, the ones blurred: only those that differ from the one blurred last.
    int backdropBlurs() const { return blurs_; }
    ToolbarActions* leadingSlot() const;
    QWidget* trailingSlot() const { return trailing_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void measureAfterFrame();
    void rebuildActions();
    // What the header's blur blurs, unblurred.
    QImage backdropSource() const;
    // The blurred picture of what lies under the header now (blurred again when that differs).
    const QImage& headerPicture();

    QPointer<kit::sliver::SliverScrollView> view_;
    QString title_;
    bool titleSecondary_ = false;
    QPointer<QWidget> aux_;
    Options options_;
    double auxHeight_;
    double inset_;
    FadingHeaderValues values_;
    double shrink_ = 0;
    std::optional<QColor> auxBackground_;
    bool built_ = false;
    bool builtCollapsed_ = false;
    QWidget* blur_ = nullptr;
    int grabs_ = 0;
    int blurs_ = 0;
    QImage blurredSource_;
    QImage blurred_;
    int measuredWidth_ = -1;
    kit::LaidOutText titleText_;
    ToolbarBarLayer* bar_ = nullptr;
    QWidget* barGroup_ = nullptr;
    QPointer<ToolbarActions> leading_;
    QPointer<QWidget> trailing_;
    bool trailingFromSwitch_ = false;
    PageCardLightSwitchActions* switchActions_ = nullptr;
    DimmingOverlay* dimming_;
};

}  // namespace zyn
