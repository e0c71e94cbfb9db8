#pragma once

#include "kit/widgets/animation_driver.h"
#include "kit/widgets/scroll_view.h"

#include "kit/widgets/curves.h"
#include "kit/widgets/sliver/collapsible.h"
#include "kit/widgets/sliver/list_controller.h"
#include "kit/widgets/sliver/sliver_list.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QScrollBar;

namespace kit {
class WindowContext;
}

namespace kit::sliver {

// The lists' environment for the widgets of one window: frames from the window's frame
// scheduler, the window's layout budget (its stopwatch injectable), lines to the window's log
// sink. Created on first use as a child of the window context.
class WindowSliverEnvironment final : public QObject, public SliverEnvironment {
    Q_OBJECT
public:
    static WindowSliverEnvironment& of(const QWidget* widget);

    void scheduleLayout(std::function<void()> layout) override;
    void addPostFrameCallback(std::function<void()> callback) override;
    void addEndOfFrameCallback(std::function<void()> callback) override;
    std::int64_t stopwatchMicros() override;
    void setStopwatch(std::function<std::int64_t()> stopwatch) { stopwatch_ = std::move(stopwatch); }
    WindowContext& context() const { return context_; }

private:
    explicit WindowSliverEnvironment(WindowContext& context);
    WindowContext& context_;
    std::function<std::int64_t()> stopwatch_;
};

class SliverScrollView;

// A widget that scrolls its own content inside a view's segment (a document laid out lazily): the
// segment's scroll extent is the content's, the widget covers only the segment's visible part,
// and the segment tells it how far its content is scrolled at the widget's top edge.
class SelfScrollingContent {
public:
    virtual ~SelfScrollingContent() = default;
    // The content's extent at the widget's current width.
    virtual double contentExtent() const = 0;
    virtual void setContentScroll(double offset) = 0;
};

// The segment of a self-scrolling widget: its extents are the content's.
class SelfScrollingSliver final : public Sliver {
public:
    explicit SelfScrollingSliver(const SelfScrollingContent& content) : content_(content) {}

protected:
    SliverGeometry performLayout() override;

private:
    const SelfScrollingContent& content_;
};

// A large list of widgets: built by index, measured through heightForWidth (else the size hint),
// placed by the list's layout. With a rebind function, collected rows go to a pool and are
// rebound to another index instead of being built anew.
class WidgetSliverList final : public ItemHost {
public:
    using Builder = std::function<QWidget*(int index)>;
    using Rebind = std::function<void(QWidget* row, int index)>;

    // Whether a built row scrolled away stays built, as the row holding the keyboard does.
    using KeepAlive = std::function<bool(QWidget* row)>;

    int childCount() override { return count_; }
    Handle createItem(int index) override;
    double layoutItem(Handle item, double crossAxisExtent) override;
    void destroyItem(Handle item) override;
    bool wantsKeepAlive(Handle item) override;

    void setCount(int count);
    void setRebind(Rebind rebind) { rebind_ = std::move(rebind); }
    // With a rebind function: collected rows stay shown, parked left of the rows where the view
    // shows nothing of them, and `parked` hears of each (what names its item goes), so that a row
    // built by the next layouts is one already shown: showing a widget under a resting pointer
    // makes Qt ask the window system where the pointer is, a round trip. The row the pointer is
    // over is deleted instead (Qt then tells the widget under it). A placement that scrolls
    // nothing makes, once the event loop has run on, as many parked rows as a scroll will need
    // where the list's start or end cuts the rows built on one side of the view.
    using Parked = std::function<void(QWidget* row)>;
    void setParking(Parked parked) { parked_ = std::move(parked); }
    bool parks() const { return static_cast<bool>(parked_) && static_cast<bool>(rebind_); }
    // A row the predicate wants is kept when it leaves the built area: laid out at the view's
    // width and placed where the list has it, outside the view yet shown, so it keeps the
    // keyboard and its state; asked again at each layout, it goes once no longer wanted.
    void setKeepAlive(KeepAlive keepAlive);
    // What the predicate answers changed: asked again at the next frame's layout.
    void keepAliveChanged() { render_->markNeedsLayout(); }
    // The items moved between indices: each built row (kept-alive ones too) follows its item to
    // the index `newIndexOf` gives it, none when its item has gone (see
    // `RenderZynSliverList::itemsMoved`); call it after `setCount`.
    void itemsMoved(const std::function<std::optional<int>(QWidget* row)>& newIndexOf);
    // Binds the controller to this list while it is in a view (replacing the one bound before).
    void setController(ListController* controller);
    ListController* controller() const { return controller_; }

    RenderZynSliverList& render() { return *render_; }
    // The row built for the item, if it is built (kept alive included).
    QWidget* rowFor(int index) const;
    // The item's top and height in the view's coordinates from the list's layout: rows laid out
    // where they are, the others by their extents (measured or estimated); `index` == count is
    // the list's end, 0 high. Meaningful once the list has been laid out.
    QRectF itemRect(int index);
    // The item at a height of the view (none above or below the list's items).
    std::optional<int> indexAt(double y);
    int pooledRows() const { return static_cast<int>(pool_.size()); }
    // The pooled rows (parked ones shown aside, else hidden).
    std::vector<QWidget*> pooled() const;

    ~WidgetSliverList() override;

private:
    friend class SliverScrollView;
    WidgetSliverList(SliverScrollView& view, Builder builder, int count);
    void attached(bool inViewport);
    // Where the list's item offsets start in the view.
    double origin() const;
    // After a placement: the parked rows beyond what the next scrolls may use go; after one that
    // scrolled nothing, the rows they will use are made soon (makeSpares).
    void keepSpares(bool scrolled, int viewHeight);
    void makeSpares();
    void park(QWidget* row);

    SliverScrollView& view_;
    Builder builder_;
    Rebind rebind_;
    KeepAlive keepAlive_;
    int count_;
    std::unique_ptr<RenderZynSliverList> render_;
    std::vector<QPointer<QWidget>> pool_;
    Parked parked_;
    // How many parked rows the next scrolls may use, and whether making them waits.
    std::size_t spares_ = 0;
    bool sparesPending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The height each built row measured at a width: a row is measured again only at another
    // width, when rebound, or after it asked for a new layout (updateGeometry).
    std::unordered_map<const QWidget*, std::pair<int, int>> measured_;
    ListController* controller_ = nullptr;
    std::weak_ptr<ListController*> controllerAlive_;
    bool attached_ = false;
};

// A vertical scrolling view of segments: box rows, pinned headers and large lists, laid out by the
// viewport inside the window's frames (no QLayout inside). Wheel and scroll bar move it.
class SliverScrollView final : public QWidget, public Revealer {
    Q_OBJECT
    friend class WidgetSliverList;

public:
    explicit SliverScrollView(QWidget* parent = nullptr);
    ~SliverScrollView() override;

    Viewport& viewport() { return *viewport_; }

    // Segments in order; the view owns them and their widgets.
    void addBoxRow(QWidget* row);
    // A box row at least as tall as the view leaves below the segments before it (its widget
    // gets that height; it holds a page's end at the bottom while the page is short).
    void addFillingBoxRow(QWidget* row);
    void addPinnedHeader(QWidget* header, double minExtent, double maxExtent);
    // A widget that scrolls its own content as a segment; the content marks the returned segment
    // when its extent changes.
    Sliver& addSelfScrollingRow(QWidget* widget, SelfScrollingContent* content);
    WidgetSliverList& addList(WidgetSliverList::Builder builder, int count);
    // A large list in a segment that folds away under what precedes it and unfolds
    // (`SliverCollapsibleTransition`, reading `animation` at each layout; the caller marks the
    // returned transition for layout on each frame of a run). Its rows are clipped to the
    // segment's painted part while it runs, and hidden while it is folded.
    struct CollapsibleList {
        WidgetSliverList& list;
        SliverCollapsibleTransition& transition;
    };
    CollapsibleList addCollapsibleList(WidgetSliverList::Builder builder, int count,
                                       std::function<SliverCollapsibleTransition::Animation()> animation);
    PinnedHeaderSliver* pinnedHeaderOf(QWidget* header) const;
    // The segment of a box row, pinned header or self-scrolling widget (none for another widget),
    // and a list's (its folding segment when it folds).
    Sliver* segmentOf(const QWidget* widget) const;
    Sliver& segmentOf(const WidgetSliverList& list) const;
    // Takes one segment out, the rest keeping their order and the scroll position (clamped):
    // a row's widget is deleted later, a list goes with its rows (the caller's references to it
    // with it).
    void removeSegment(Sliver& segment);
    // The same segments in another order.
    void setSegmentOrder(std::vector<Sliver*> order);
    const std::vector<Sliver*>& segments() const { return order_; }
    // Removes every segment (their widgets are deleted later, so one of them may be the caller)
    // and keeps the scroll position, a reveal under way included: segments added next are laid
    // out at it, clamped to their range.
    void clearSegments();
    // A box row's widget asked for another height: measured again at the view's width.
    void remeasureBoxRows();

    // Runs the pending layout now (frames do this; tests and benchmarks may too).
    void layoutNow();
    void scrollBy(double delta);

    // Brings `rect` of a widget inside a row into view with the least move, below the pinned
    // headers at the top; nothing for what lies inside a pinned header. Animated over
    // `durationMs` on the window's frames when above 0 (a jump or a new reveal replaces it).
    void reveal(QWidget* descendant, const QRectF& rect, std::int64_t durationMs) override;
    // Scrolls to `offset` (kept within the scroll range) over `durationMs` along `curve` on the
    // window's frames, at once when 0; a jump or a new reveal replaces it.
    void animateTo(double offset, std::int64_t durationMs, Curve curve);
    // The bottom of the pinned headers stacked at the top of the view (0 without any).
    double pinnedObstruction() const;

    // The vertical scroll bar at the view's right edge, none by default: `Qt::ScrollBarAsNeeded`
    // shows it while the content is longer than the view, `Qt::ScrollBarAlwaysOn` always; the
    // segments are laid out beside it. It follows the scroll position, and moving it scrolls.
    void setVerticalScrollBarPolicy(Qt::ScrollBarPolicy policy);
    QScrollBar* verticalScrollBar() const { return bar_; }
    // The width the segments are laid out at: the view's, less a shown scroll bar's.
    int contentWidth() const;
    // Room left and right of every segment but the pinned headers (which span the view): the
    // rows are laid out at the width between (`rowWidth`).
    void setHorizontalMargins(int left, int right);
    int rowWidth() const { return std::max(0, contentWidth() - marginLeft_ - marginRight_); }
    int marginLeft() const { return marginLeft_; }

    // What shows behind the rows is one plain fill all along the view (the rows' host paints
    // nothing of its own): a scroll then moves the rows' painted pixels on the screen and paints
    // only what comes into view, and the corners a rounded clip around the view cuts, instead of
    // the whole view. Off by default: a background that is not plain would move with the rows.
    void setPlainBackground(bool plain) { plainBackground_ = plain; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Row;
    void rebuildSegments();
    void place();
    // How far the rows may move by moving their pixels on the screen since the last placement,
    // 0 when they must be painted again; `cuts` receives, in the rows' host's coordinates, what
    // the effects around the view do not draw as painted.
    int pixelShift(double pixels, QRegion& cuts) const;
    // Whether the rows' painted pixels may move on the screen: a plain background, nothing over
    // the rows, the effects around drawing them as painted but for `cuts` (as above).
    bool pixelsMayMove(QRegion& cuts) const;
    // Where the placement puts each row, header and list row, and whether it shows there.
    struct Placement {
        QWidget* widget;
        QRect rect;
        bool shown;
    };
    std::vector<Placement> placements() const;
    QRect rectOf(const Row& row) const;
    QRect rectOf(const WidgetSliverList& list, const RenderZynSliverList::Child& child) const;
    // Before a placement that scrolls nothing: the rows it moves up or down by one distance (the
    // rows below a row growing or shrinking), with nothing else in the band from the first of
    // them to the view's bottom, have their pixels moved on the screen; they are returned, to be
    // placed by moveCarried.
    std::unordered_set<const QWidget*> carryMovedRows();
    void moveCarried(QWidget* row, const QRect& rect);
    double measure(QWidget* widget) const;

    class ForwardingEnvironment;
    std::unique_ptr<ForwardingEnvironment> env_;
    std::unique_ptr<Viewport> viewport_;
    std::vector<std::unique_ptr<Row>> rows_;
    std::vector<std::unique_ptr<WidgetSliverList>> lists_;
    // The folding segments around some of the lists.
    std::unordered_map<const WidgetSliverList*, std::unique_ptr<SliverCollapsibleTransition>> folds_;
    std::vector<Sliver*> order_;
    QWidget* content_;
    std::unique_ptr<AnimationDriver> revealDriver_;
    QScrollBar* bar_;
    // The bar's width as its style and font give it, -1 until read again.
    mutable int barWidth_ = -1;
    Qt::ScrollBarPolicy barPolicy_ = Qt::ScrollBarAlwaysOff;
    bool syncingBar_ = false;
    int marginLeft_ = 0, marginRight_ = 0;
    // The bar shown or hidden for the last layout's extents, the content resized beside it.
    void syncBar();
    void fitContent();
    // After a layout under a resting pointer: the rows it now points at hear it enter, those it
    // no longer points at hear it leave (once per pass of the event loop).
    void followPointerSoon();
    void followPointer();
    bool followPending_ = false;
    bool plainBackground_ = false;
    // The scroll position and the rows' host's size at the last placement.
    std::optional<double> placedPixels_;
    QSize placedSize_;
};

// Animates the view to the item of the controller's list: re-aims every frame on the window's
// frame clock, lands exactly on the last frame, and stops when the view or the list goes away.
void animateToItem(ListController& controller, SliverScrollView& view, int index, double alignment,
                   std::function<std::int64_t(double distance)> durationMicros,
                   std::function<Curve(double distance)> curve);

}  // namespace kit::sliver
