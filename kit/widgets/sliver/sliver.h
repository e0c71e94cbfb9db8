#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit::sliver {

enum class LogLevel { Finest, Finer, Fine, Info, Warning, Severe };

// Where the lists' log lines go. Texts are built only when their level is on.
struct SliverLog {
    std::function<bool(LogLevel)> enabled;
    std::function<void(LogLevel, const std::string&)> sink;

    bool on(LogLevel level) const { return sink && (!enabled || enabled(level)); }
    template <class Build>
    void at(LogLevel level, Build&& build) const {
        if (on(level)) sink(level, build());
    }
};

// A distance as the lists' log lines write it: at most five decimals, trailing zeros removed,
// at least one digit after the point.
std::string formatDistance(double value);

// Time for measuring items that are not on screen.
class ZynSliverListLayoutBudget {
public:
    virtual ~ZynSliverListLayoutBudget() = default;
    virtual void beginLayout() = 0;
    virtual void endLayout() = 0;
    virtual bool shouldLayoutNextItem() = 0;
    virtual void reset() = 0;
};

// A budget on a monotonic stopwatch that runs only between beginLayout and endLayout.
class TimeZynSliverListLayoutBudget : public ZynSliverListLayoutBudget {
public:
    explicit TimeZynSliverListLayoutBudget(std::function<std::int64_t()> stopwatchMicros,
                                           std::int64_t budgetMicros = 3000);
    void beginLayout() override;
    void endLayout() override;
    bool shouldLayoutNextItem() override;
    void reset() override;
    std::int64_t elapsedMicros() const;

private:
    std::function<std::int64_t()> now_;
    std::int64_t budget_;
    std::int64_t elapsed_ = 0;
    std::optional<std::int64_t> startedAt_;
};

// What the lists of one window share: the frame phases, the layout budget's stopwatch and the
// log. One per window (the widget host adapts the window's frame scheduler).
class SliverEnvironment {
public:
    virtual ~SliverEnvironment() = default;
    // Runs `layout` in the layout phase of the next frame (asking for that frame).
    virtual void scheduleLayout(std::function<void()> layout) = 0;
    virtual void addPostFrameCallback(std::function<void()> callback) = 0;
    virtual void addEndOfFrameCallback(std::function<void()> callback) = 0;
    // A monotonic stopwatch reading in microseconds.
    virtual std::int64_t stopwatchMicros() = 0;

    // The window's layout budget: by default a 3 ms budget on stopwatchMicros().
    virtual ZynSliverListLayoutBudget& layoutBudget();
    void setLayoutBudget(std::unique_ptr<ZynSliverListLayoutBudget> budget) { budget_ = std::move(budget); }
    // Whether a list took the budget in this frame (its reset is then scheduled for the frame's end).
    virtual bool& frameBudgetTaken() { return frameBudgetTaken_; }

    SliverLog log;

private:
    std::unique_ptr<ZynSliverListLayoutBudget> budget_;
    bool frameBudgetTaken_ = false;
};

// An environment whose frames run when asked: for tests, benchmarks and headless layout.
class ManualSliverEnvironment : public SliverEnvironment {
public:
    void scheduleLayout(std::function<void()> layout) override { layouts_.push_back(std::move(layout)); }
    void addPostFrameCallback(std::function<void()> callback) override { postFrame_.push_back(std::move(callback)); }
    void addEndOfFrameCallback(std::function<void()> callback) override { endOfFrame_.push_back(std::move(callback)); }
    std::int64_t stopwatchMicros() override { return stopwatch ? stopwatch() : 0; }

    // One frame: layouts, post-frame callbacks, end-of-frame callbacks.
    void runFrame();
    bool hasPendingFrame() const { return !layouts_.empty(); }
    // Runs frames while any is asked for, at most `maxFrames`; returns how many ran.
    int settle(int maxFrames = 100);

    std::function<std::int64_t()> stopwatch;

private:
    std::vector<std::function<void()>> layouts_, postFrame_, endOfFrame_;
};

// What a viewport hands each segment.
struct SliverConstraints {
    double scrollOffset = 0;
    double precedingScrollExtent = 0;
    double overlap = 0;
    double remainingPaintExtent = 0;
    double crossAxisExtent = 0;
    double viewportMainAxisExtent = 0;
    double cacheOrigin = 0;
    double remainingCacheExtent = 0;
};

// What a segment reports back; a non-zero correction asks the viewport to move its scroll
// position by that much and lay out again.
struct SliverGeometry {
    double scrollExtent = 0;
    double paintExtent = 0;
    double paintOrigin = 0;
    double maxPaintExtent = 0;
    double layoutExtent = 0;
    double hitTestExtent = 0;
    double cacheExtent = 0;
    double maxScrollObstructionExtent = 0;
    bool visible = false;
    bool hasVisualOverflow = false;
    double scrollOffsetCorrection = 0;
};

// The visible part of the range [from, to) of a segment's scroll offsets, and its part within the
// cache area.
double calculatePaintOffset(const SliverConstraints& c, double from, double to);
double calculateCacheOffset(const SliverConstraints& c, double from, double to);
// The geometry of a segment that is one solid block of `extent` (box rows, a self-scrolling row).
SliverGeometry solidGeometry(const SliverConstraints& c, double extent);

class Viewport;
class RenderZynSliverList;

// A scrolling segment of a viewport.
class Sliver {
public:
    virtual ~Sliver();

    void layout(const SliverConstraints& constraints);
    const SliverConstraints& constraints() const { return constraints_; }
    const SliverGeometry& geometry() const { return geometry_; }
    bool hasLaidOut() const { return laidOut_; }

    // The segment's paint position along the main axis, from the viewport's leading edge.
    double paintOffset() const { return paintOffset_; }

    Viewport* viewport() const;
    Sliver* parentSliver() const { return parent_; }
    // Segments laid out by this one (a stack of segments); empty for leaf segments.
    virtual std::vector<Sliver*> childSlivers() const { return {}; }
    virtual RenderZynSliverList* asSliverList() { return nullptr; }

    // Asks the viewport for a new layout.
    void markNeedsLayout();

protected:
    virtual SliverGeometry performLayout() = 0;

private:
    friend class Viewport;
    friend class SliverHybridStack;
    friend class SliverCollapsibleTransition;
    SliverConstraints constraints_;
    SliverGeometry geometry_;
    double paintOffset_ = 0;
    bool laidOut_ = false;
    Viewport* viewport_ = nullptr;
    Sliver* parent_ = nullptr;
};

// Fixed boxes one after another (rows that are always built).
class BoxRowsSliver : public Sliver {
public:
    explicit BoxRowsSliver(std::vector<double> extents = {});
    void setExtents(std::vector<double> extents);
    const std::vector<double>& extents() const { return extents_; }
    // At least as long as the viewport leaves after the segments before it: the last row takes
    // what is left over (a page's end that stands at the bottom while the page is short).
    void setFillsRemaining(bool fills);
    // The scroll offset of row `index` within this segment.
    double rowOffset(int index) const;

protected:
    SliverGeometry performLayout() override;

private:
    std::vector<double> extents_;
    bool fillsRemaining_ = false;
};

// A header that shrinks from its maximum to its minimum extent as content scrolls under it and
// then stays at the leading edge, reporting its painted extent as overlap to what follows.
class PinnedHeaderSliver : public Sliver {
public:
    PinnedHeaderSliver(double minExtent, double maxExtent);
    void setExtents(double minExtent, double maxExtent);
    double minExtent() const { return min_; }
    double maxExtent() const { return max_; }
    // How far the header has shrunk (0 .. maxExtent) and its current extent.
    double shrinkOffset() const { return shrinkOffset_; }
    double currentExtent() const { return currentExtent_; }
    // Whether content lies under it.
    bool overlapsContent() const { return overlapsContent_; }

protected:
    SliverGeometry performLayout() override;

private:
    double min_, max_;
    double shrinkOffset_ = 0, currentExtent_ = 0;
    bool overlapsContent_ = false;
};

// Box constraints (tight cross-axis width, tight main-axis height) together with the scroll
// offset of the content they cover: equal when all five values are.
struct ScrollingBoxConstraints {
    double minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    double scrollOffset = 0;
    bool operator==(const ScrollingBoxConstraints&) const = default;
};

// One scrolling segment (the content) with boxes stacked under or over it: each box covers the
// content's whole scroll extent and scrolls with it. Without content it occupies no space.
class SliverHybridStack : public Sliver {
public:
    // `layoutBoxes` receives the boxes' constraints and their layout offset (minus the scroll
    // offset) after every layout of the content.
    using BoxLayout = std::function<void(const ScrollingBoxConstraints&, double layoutOffset)>;
    SliverHybridStack(Sliver* content, BoxLayout layoutBoxes);
    std::vector<Sliver*> childSlivers() const override;
    Sliver* content() const { return content_; }
    const ScrollingBoxConstraints& boxConstraints() const { return boxConstraints_; }
    double boxLayoutOffset() const { return boxLayoutOffset_; }

protected:
    SliverGeometry performLayout() override;

private:
    Sliver* content_;
    BoxLayout layoutBoxes_;
    ScrollingBoxConstraints boxConstraints_;
    double boxLayoutOffset_ = 0;
};

struct RevealedOffset {
    double offset = 0;
    // The target's rectangle on screen along the main axis at that offset: start and extent.
    double rectStart = 0;
    double rectExtent = 0;
};

// One reveal in progress; nested reveals stack.
struct OffsetToRevealContext {
    double alignment = 0;
    bool esimationOnly = false;
    bool hasRect = false;
    std::vector<std::function<void(const RevealedOffset&)>> callbacks;

    static OffsetToRevealContext* current();
};

struct LayoutPass;

// A scrolling viewport of segments along the vertical axis, with a cache area of 250 px before
// and after the visible area. Layout runs inside a frame; a reported correction moves the scroll
// position and restarts the layout, at most `kMaxLayoutCycles` times per frame.
class Viewport {
public:
    static constexpr int kMaxLayoutCycles = 10;
    static constexpr double kCacheExtent = 250;

    explicit Viewport(SliverEnvironment& environment);
    ~Viewport();
    Viewport(const Viewport&) = delete;
    Viewport& operator=(const Viewport&) = delete;

    SliverEnvironment& environment() const { return env_; }

    // The viewport does not own its segments.
    void setSlivers(std::vector<Sliver*> slivers);
    const std::vector<Sliver*>& slivers() const { return slivers_; }

    void setSize(double crossAxisExtent, double mainAxisExtent);
    double mainAxisExtent() const { return main_; }
    double crossAxisExtent() const { return cross_; }

    double pixels() const { return pixels_; }
    double minScrollExtent() const { return 0; }
    double maxScrollExtent() const { return maxScrollExtent_; }
    bool hasContentDimensions() const { return hasDimensions_; }
    // Moves the scroll position (not clamped: the next layout brings it back into range).
    void jumpTo(double pixels);
    // Listeners hear every change of the scroll position, and the end of every layout.
    int addScrollListener(std::function<void()> listener);
    void removeScrollListener(int id);
    int addLayoutListener(std::function<void()> listener);
    void removeLayoutListener(int id);

    void markNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out now when asked for (frames call this).
    void layoutIfNeeded();
    int lastLayoutCycles() const { return lastCycles_; }

    // The scroll offset that puts the item at `childScrollOffset` (within `sliver`, extent
    // `childExtent`) at the alignment, leaving room for pinned headers before it.
    RevealedOffset offsetToReveal(Sliver* sliver, double childScrollOffset, double childExtent, double alignment);
    // Reveal through the segment's own answer for its child (the lists answer for items that are
    // not built).
    RevealedOffset getOffsetToRevealExt(Sliver* sliver, const std::function<double()>& childScrollOffset,
                                        double childExtent, double alignment, bool esimationOnly, bool hasRect);

    // The scroll offset at which `sliver` starts (sum of the scroll extents before it).
    double scrollOffsetOf(const Sliver* sliver) const;
    double pinnedExtentBefore(const Sliver* sliver) const;
    std::vector<Sliver*> allSlivers() const;
    std::vector<RenderZynSliverList*> sliverLists() const;
    // The laid-out segments whose hit area holds a main-axis position of the viewport, the
    // innermost first (a segment inside a stack before the stack). Segments later in the order
    // paint over earlier ones, so of the top-level segments the last one hit counts.
    std::vector<Sliver*> sliversAt(double mainAxisPosition) const;

    // The pass of the current frame, created by the first list laid out in it.
    std::shared_ptr<LayoutPass> layoutPass() const { return pass_; }
    void setLayoutPass(std::shared_ptr<LayoutPass> pass) { pass_ = std::move(pass); }
    std::weak_ptr<Viewport*> weakSelf() const { return self_; }

private:
    double layoutSequence();
    double sumBefore(const Sliver* sliver, double SliverGeometry::*field) const;
    void notify(std::vector<std::pair<int, std::function<void()>>>& listeners);

    SliverEnvironment& env_;
    std::vector<Sliver*> slivers_;
    double cross_ = 0, main_ = 0;
    double pixels_ = 0;
    double maxScrollExtent_ = 0;
    bool hasDimensions_ = false;
    bool needsLayout_ = false;
    bool layoutScheduled_ = false;
    int lastCycles_ = 0;
    std::shared_ptr<LayoutPass> pass_;
    std::shared_ptr<Viewport*> self_;
    std::vector<std::pair<int, std::function<void()>>> scrollListeners_, layoutListeners_;
    int nextListener_ = 1;
};

}  // namespace kit::sliver
