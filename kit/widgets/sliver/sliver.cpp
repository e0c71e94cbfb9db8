/*
 * Lays out a scrolling column of slivers in a viewport and answers where a position or an item
 * lies. A change marks the viewport, which schedules one layout through its environment; that
 * layout hands each sliver its constraints in order, reads back the geometry, and repeats until no
 * sliver asks for a correction and the scroll position is in range, or the cycle limit is reached.
 * Reveal and offset queries read the geometry of the last layout, so they need one to have run. A
 * time budget for list layouts and an environment with hand-run frames complete the set.
 */
#include "kit/widgets/sliver/sliver.h"

#include "kit/widgets/sliver/sliver_list.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdio>

namespace kit::sliver {

// Keeps at least one digit after the point: 12.5 gives 12.5 and 3 gives 3.0. A tiny negative such
// as -0.000001 prints as -0.00000, is stripped to -0.0 and then loses its sign.
std::string formatDistance(double value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    char text[64];
    std::snprintf(text, sizeof text, "%.5f", value);
    std::string s = text;
    while (s.size() > 2 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    if (s == "-0.0") s = "0.0";
    return s;
}

TimeZynSliverListLayoutBudget::TimeZynSliverListLayoutBudget(std::function<std::int64_t()> stopwatchMicros,
                                                             std::int64_t budgetMicros)
    : now_(std::move(stopwatchMicros)), budget_(budgetMicros) {}

void TimeZynSliverListLayoutBudget::beginLayout() {
    // A second call while the clock runs keeps the earlier start.
    if (!startedAt_) startedAt_ = now_();
}

void TimeZynSliverListLayoutBudget::endLayout() {
    if (startedAt_) elapsed_ += now_() - *startedAt_;
    startedAt_.reset();
}

std::int64_t TimeZynSliverListLayoutBudget::elapsedMicros() const {
    return elapsed_ + (startedAt_ ? now_() - *startedAt_ : 0);
}

bool TimeZynSliverListLayoutBudget::shouldLayoutNextItem() { return elapsedMicros() < budget_; }

void TimeZynSliverListLayoutBudget::reset() {
    elapsed_ = 0;
    if (startedAt_) startedAt_ = now_();
}

ZynSliverListLayoutBudget& SliverEnvironment::layoutBudget() {
    if (!budget_) budget_ = std::make_unique<TimeZynSliverListLayoutBudget>([this] { return stopwatchMicros(); });
    return *budget_;
}

void ManualSliverEnvironment::runFrame() {
    // Each queue is emptied before its callbacks run, so work queued for the same phase waits for
    // the next frame, while a post-frame callback queued by a layout still runs in this one.
    auto layouts = std::exchange(layouts_, {});
    for (auto& layout : layouts) layout();
    auto post = std::exchange(postFrame_, {});
    for (auto& callback : post) callback();
    auto end = std::exchange(endOfFrame_, {});
    for (auto& callback : end) callback();
}

int ManualSliverEnvironment::settle(int maxFrames) {
    int frames = 0;
    // The limit ends the loop when callbacks keep queuing further work.
    while (frames < maxFrames && (hasPendingFrame() || !postFrame_.empty() || !endOfFrame_.empty())) {
        runFrame();
        ++frames;
    }
    return frames;
}

// The length of from..to inside the visible window. With scrollOffset 100 and remainingPaintExtent
// 600 the window is 100 to 700, so 0 to 300 gives 200.
double calculatePaintOffset(const SliverConstraints& c, double from, double to) {
    const double a = c.scrollOffset;
    const double b = c.scrollOffset + c.remainingPaintExtent;
    return std::clamp(std::clamp(to, a, b) - std::clamp(from, a, b), 0.0, c.remainingPaintExtent);
}

double calculateCacheOffset(const SliverConstraints& c, double from, double to) {
    // A negative cacheOrigin opens the window before scrollOffset. With scrollOffset 300,
    // cacheOrigin -250 and remainingCacheExtent 1100 it runs from 50 to 1400, so 0 to 500 gives
    // 450.
    const double a = c.scrollOffset + c.cacheOrigin;
    const double b = c.scrollOffset + c.remainingCacheExtent;
    return std::clamp(std::clamp(to, a, b) - std::clamp(from, a, b), 0.0, c.remainingCacheExtent);
}

Sliver::~Sliver() = default;

void Sliver::layout(const SliverConstraints& constraints) {
    // Stored first, because performLayout reads them through constraints().
    constraints_ = constraints;
    geometry_ = performLayout();
    laidOut_ = true;
}

// The viewport sets its link on the outermost slivers only, so an inner one climbs its parents.
// Null when the chain is not attached.
Viewport* Sliver::viewport() const {
    const Sliver* s = this;
    while (s->parent_) s = s->parent_;
    return s->viewport_;
}

void Sliver::markNeedsLayout() {
    if (Viewport* v = viewport()) v->markNeedsLayout();
}

BoxRowsSliver::BoxRowsSliver(std::vector<double> extents) : extents_(std::move(extents)) {}

void BoxRowsSliver::setExtents(std::vector<double> extents) {
    // The same heights lay out the same: only a change asks for a layout.
    if (extents == extents_) return;
    extents_ = std::move(extents);
    markNeedsLayout();
}

double BoxRowsSliver::rowOffset(int index) const {
    double offset = 0;
    for (int i = 0; i < index && i < static_cast<int>(extents_.size()); ++i) offset += extents_[static_cast<std::size_t>(i)];
    return offset;
}

SliverGeometry solidGeometry(const SliverConstraints& c, double total) {
    SliverGeometry g;
    g.scrollExtent = g.maxPaintExtent = total;
    g.paintExtent = g.layoutExtent = g.hitTestExtent = calculatePaintOffset(c, 0, total);
    g.cacheExtent = calculateCacheOffset(c, 0, total);
    g.visible = g.paintExtent > 0;
    g.hasVisualOverflow = total > c.remainingPaintExtent || c.scrollOffset > 0;
    return g;
}

void BoxRowsSliver::setFillsRemaining(bool fills) {
    if (fills == fillsRemaining_) return;
    fillsRemaining_ = fills;
    markNeedsLayout();
}

SliverGeometry BoxRowsSliver::performLayout() {
    double total = 0;
    for (double e : extents_) total += e;
    const SliverConstraints& c = constraints();
    // In a viewport of 600 with 200 before this sliver, rows of 150 are raised to 400 and rows of
    // 500 stay at 500.
    if (fillsRemaining_) total = std::max(total, c.viewportMainAxisExtent - c.precedingScrollExtent);
    return solidGeometry(c, total);
}

PinnedHeaderSliver::PinnedHeaderSliver(double minExtent, double maxExtent) : min_(minExtent), max_(maxExtent) {}

void PinnedHeaderSliver::setExtents(double minExtent, double maxExtent) {
    min_ = minExtent;
    max_ = maxExtent;
    markNeedsLayout();
}

// The header shrinks to min_ and then stays painted while its layout extent goes on to 0. With min
// 50, max 200, no overlap and enough room, scrollOffset 120 paints and lays out 80, 180 paints 50
// but lays out 20, and 300 paints 50 and lays out 0. min_ must not exceed max_, as std::clamp
// requires.
SliverGeometry PinnedHeaderSliver::performLayout() {
    const auto& c = constraints();
    shrinkOffset_ = std::min(c.scrollOffset, max_);
    currentExtent_ = std::clamp(max_ - shrinkOffset_, min_, max_);
    overlapsContent_ = c.overlap > 0 || c.scrollOffset > 0;
    const double effectiveRemaining = std::max(0.0, c.remainingPaintExtent - c.overlap);
    const double layoutExtent = std::clamp(max_ - c.scrollOffset, 0.0, effectiveRemaining);
    SliverGeometry g;
    g.scrollExtent = max_;
    g.paintOrigin = c.overlap;
    g.paintExtent = std::min(currentExtent_, effectiveRemaining);
    g.layoutExtent = layoutExtent;
    g.hitTestExtent = g.paintExtent;
    g.maxPaintExtent = max_;
    // Viewport::pinnedExtentBefore adds this up, so that a revealed item is not placed beneath the
    // header.
    g.maxScrollObstructionExtent = min_;
    g.cacheExtent = layoutExtent > 0 ? -c.cacheOrigin + layoutExtent : layoutExtent;
    g.visible = g.paintExtent > 0;
    g.hasVisualOverflow = true;
    return g;
}

SliverHybridStack::SliverHybridStack(Sliver* content, BoxLayout layoutBoxes)
    : content_(content), layoutBoxes_(std::move(layoutBoxes)) {
    if (content_) content_->parent_ = this;
}

std::vector<Sliver*> SliverHybridStack::childSlivers() const {
    if (!content_) return {};
    return {content_};
}

SliverGeometry SliverHybridStack::performLayout() {
    if (!content_) return {};
    const auto& c = constraints();
    content_->layout(c);
    content_->paintOffset_ = paintOffset();
    const SliverGeometry& child = content_->geometry();
    // A correction voids this pass, so it is handed up alone and the boxes are not laid out
    // against geometry about to change.
    if (child.scrollOffsetCorrection != 0) {
        SliverGeometry g;
        g.scrollOffsetCorrection = child.scrollOffsetCorrection;
        return g;
    }
    SliverGeometry g;
    g.scrollExtent = child.scrollExtent;
    g.paintExtent = g.layoutExtent = g.hitTestExtent = child.paintExtent;
    g.maxPaintExtent = child.maxPaintExtent;
    g.maxScrollObstructionExtent = child.maxScrollObstructionExtent;
    g.cacheExtent = child.cacheExtent;
    g.hasVisualOverflow = child.hasVisualOverflow;
    g.visible = child.paintExtent > 0;
    // The boxes get the content's full scroll extent as a fixed height, and the negative offset
    // moves them with the content as it scrolls.
    boxConstraints_ = {c.crossAxisExtent, c.crossAxisExtent, child.scrollExtent, child.scrollExtent, c.scrollOffset};
    boxLayoutOffset_ = -c.scrollOffset;
    if (layoutBoxes_) layoutBoxes_(boxConstraints_, boxLayoutOffset_);
    return g;
}

namespace {
// A stack, since computing one reveal may start another; the innermost is last. All viewports
// share it without a lock, so reveals must stay on one thread.
std::vector<OffsetToRevealContext*>& revealContexts() {
    static std::vector<OffsetToRevealContext*> contexts;
    return contexts;
}
}  // namespace

OffsetToRevealContext* OffsetToRevealContext::current() {
    auto& contexts = revealContexts();
    return contexts.empty() ? nullptr : contexts.back();
}

Viewport::Viewport(SliverEnvironment& environment)
    : env_(environment), self_(std::make_shared<Viewport*>(this)) {}

Viewport::~Viewport() {
    *self_ = nullptr;
    // The slivers may outlive the viewport, so their links to it are cleared. Those still listed
    // must exist at this point.
    for (Sliver* s : slivers_) s->viewport_ = nullptr;
}

// The path runs from the innermost sliver outwards and is empty when nothing is hit. The list is
// searched backwards, so the later sliver wins where two hit ranges cover the position.
std::vector<Sliver*> Viewport::sliversAt(double position) const {
    const auto hit = [position](const Sliver* s) {
        return s->hasLaidOut() && position >= s->paintOffset() && position < s->paintOffset() + s->geometry().hitTestExtent;
    };
    std::vector<Sliver*> path;
    const std::function<void(Sliver*)> descend = [&](Sliver* s) {
        for (Sliver* inner : s->childSlivers())
            if (hit(inner)) {
                descend(inner);
                break;
            }
        path.push_back(s);
    };
    for (auto it = slivers_.rbegin(); it != slivers_.rend(); ++it)
        if (hit(*it)) {
            descend(*it);
            break;
        }
    return path;
}

void Viewport::setSlivers(std::vector<Sliver*> slivers) {
    // Old links go before new ones are set; the other order would detach a sliver present in both
    // lists.
    for (Sliver* s : slivers_) s->viewport_ = nullptr;
    slivers_ = std::move(slivers);
    for (Sliver* s : slivers_) s->viewport_ = this;
    markNeedsLayout();
}

void Viewport::setSize(double crossAxisExtent, double mainAxisExtent) {
    if (crossAxisExtent == cross_ && mainAxisExtent == main_) return;
    cross_ = crossAxisExtent;
    main_ = mainAxisExtent;
    markNeedsLayout();
}

// The position is not clamped here; layoutIfNeeded brings it back into range.
void Viewport::jumpTo(double pixels) {
    if (pixels == pixels_) return;
    pixels_ = pixels;
    markNeedsLayout();
    notify(scrollListeners_);
}

int Viewport::addScrollListener(std::function<void()> listener) {
    scrollListeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void Viewport::removeScrollListener(int id) {
    std::erase_if(scrollListeners_, [id](const auto& e) { return e.first == id; });
}

int Viewport::addLayoutListener(std::function<void()> listener) {
    layoutListeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void Viewport::removeLayoutListener(int id) {
    std::erase_if(layoutListeners_, [id](const auto& e) { return e.first == id; });
}

void Viewport::notify(std::vector<std::pair<int, std::function<void()>>>& listeners) {
    const auto copy = listeners;
    for (const auto& [id, listener] : copy) listener();
}

void Viewport::markNeedsLayout() {
    needsLayout_ = true;
    if (layoutScheduled_) return;
    layoutScheduled_ = true;
    // The callback may run after the viewport is gone, so it holds a weak handle.
    std::weak_ptr<Viewport*> weak = self_;
    env_.scheduleLayout([weak] {
        auto self = weak.lock();
        if (!self || !*self) return;
        (*self)->layoutScheduled_ = false;
        (*self)->layoutIfNeeded();
    });
}

void Viewport::layoutIfNeeded() {
    if (!needsLayout_) return;
    needsLayout_ = false;
    const double before = pixels_;
    int cycle = 0;
    bool settled = false;
    while (cycle < kMaxLayoutCycles) {
        ++cycle;
        const double correction = layoutSequence();
        if (correction != 0) {
            pixels_ += correction;
            continue;
        }
        // Content dimensions: a position outside the new range is brought back and laid out again.
        double total = 0;
        for (Sliver* s : slivers_) total += s->geometry().scrollExtent;
        maxScrollExtent_ = std::max(0.0, total - main_);
        hasDimensions_ = true;
        // With 1400 of content and a main extent of 600 the maximum is 800, so a position of 950
        // becomes 800 and needs another pass.
        const double clamped = std::clamp(pixels_, 0.0, maxScrollExtent_);
        if (clamped != pixels_) {
            pixels_ = clamped;
            continue;
        }
        settled = true;
        break;
    }
    lastCycles_ = cycle;
    // The lists may have asked again while being laid out (their own corrections); that request
    // belongs to this layout, which is now done.
    needsLayout_ = false;
    if (!settled) {
        env_.log.at(LogLevel::Severe, [&] {
            return "Viewport layout did not settle after " + std::to_string(kMaxLayoutCycles) +
                   " cycles; keeping the last geometry";
        });
    }
    // needsLayout_ is cleared before listeners run, so a jump made by one of them asks for a new
    // layout and is not lost. Corrections that cancel out leave pixels_ as it was and tell no
    // scroll listener.
    if (pixels_ != before) notify(scrollListeners_);
    notify(layoutListeners_);
}

double Viewport::layoutSequence() {
    // The forward-growing sequence from the leading edge, with a cache area before and after the
    // visible area whose origin never lies before the content's start.
    double scrollOffset = std::max(0.0, pixels_);
    const double overlap0 = 0.0;
    const double fullCache = main_ + 2 * kCacheExtent;
    const double centerOffset = -pixels_;
    double remainingPaintExtent = std::clamp(main_ - centerOffset, 0.0, main_);
    // At pixels_ 0 this is main_ + kCacheExtent, as no content lies before the start; it reaches
    // the full size once pixels_ is kCacheExtent.
    double remainingCacheExtent = std::clamp(fullCache - (centerOffset + kCacheExtent), 0.0, fullCache);
    double cacheOrigin = std::clamp(centerOffset, -kCacheExtent, 0.0);
    const double initialLayoutOffset = std::max(0.0, centerOffset);
    double layoutOffset = initialLayoutOffset;
    double maxPaintOffset = layoutOffset + overlap0;
    double precedingScrollExtent = 0;
    for (Sliver* child : slivers_) {
        const double sliverScrollOffset = std::max(0.0, scrollOffset);
        // The cache area may not begin before this sliver's own start. With cacheOrigin -250 and a
        // sliver scrolled by 100, the origin becomes -100 and the correction -150, which takes the
        // 150 lying in earlier slivers off the remaining cache extent. This happens after a pinned
        // header that was scrolled past and reported no cache extent.
        const double correctedCacheOrigin = std::max(cacheOrigin, -sliverScrollOffset);
        const double cacheExtentCorrection = cacheOrigin - correctedCacheOrigin;
        SliverConstraints c;
        c.scrollOffset = sliverScrollOffset;
        c.precedingScrollExtent = precedingScrollExtent;
        // A header that paints 50 but lays out 0 leaves maxPaintOffset at 50 and layoutOffset at
        // 0, so the next sliver gets an overlap of 50.
        c.overlap = maxPaintOffset - layoutOffset;
        c.remainingPaintExtent = std::max(0.0, remainingPaintExtent - layoutOffset + initialLayoutOffset);
        c.crossAxisExtent = cross_;
        c.viewportMainAxisExtent = main_;
        c.remainingCacheExtent = std::max(0.0, remainingCacheExtent + cacheExtentCorrection);
        c.cacheOrigin = correctedCacheOrigin;
        // A provisional place, which SliverHybridStack reads while it lays out its content; it is
        // set again below once paintOrigin is known.
        child->paintOffset_ = layoutOffset;
        child->layout(c);
        const SliverGeometry& g = child->geometry();
        if (g.scrollOffsetCorrection != 0) return g.scrollOffsetCorrection;
        const double effectiveLayoutOffset = layoutOffset + g.paintOrigin;
        // An invisible sliver further down is placed by its scroll distance: a scrollOffset of
        // -900 puts it at 900 when the sequence starts at 0.
        child->paintOffset_ = (g.visible || scrollOffset > 0) ? effectiveLayoutOffset : -scrollOffset + initialLayoutOffset;
        for (Sliver* inner : child->childSlivers()) inner->paintOffset_ = child->paintOffset_;
        maxPaintOffset = std::max(effectiveLayoutOffset + g.paintExtent, maxPaintOffset);
        // Goes negative beyond the leading edge: 300 less extents of 200 and 500 gives 100, then
        // -400, which the next sliver receives as 0.
        scrollOffset -= g.scrollExtent;
        precedingScrollExtent += g.scrollExtent;
        layoutOffset += g.layoutExtent;
        if (g.cacheExtent != 0) {
            remainingCacheExtent -= g.cacheExtent - cacheExtentCorrection;
            cacheOrigin = std::min(correctedCacheOrigin + g.cacheExtent, 0.0);
        }
    }
    return 0;
}

// A nested sliver counts as its outermost ancestor. If that one is not in the list, all slivers
// are summed.
double Viewport::sumBefore(const Sliver* sliver, double SliverGeometry::*field) const {
    while (sliver->parentSliver()) sliver = sliver->parentSliver();
    double sum = 0;
    for (Sliver* s : slivers_) {
        if (s == sliver) break;
        sum += s->geometry().*field;
    }
    return sum;
}

double Viewport::scrollOffsetOf(const Sliver* sliver) const { return sumBefore(sliver, &SliverGeometry::scrollExtent); }

double Viewport::pinnedExtentBefore(const Sliver* sliver) const {
    return sumBefore(sliver, &SliverGeometry::maxScrollObstructionExtent);
}

// Alignment 0 puts the child at the leading edge below the pinned headers, 1 at the trailing edge.
// With main_ 600, pinned 50, the sliver at 200, the child at 1000 in it, extent 100 and alignment
// 0.5, leading is 1150 and the free space 450, so offset is 925 and rectStart 275. The offset is
// not clamped to the scroll range.
RevealedOffset Viewport::offsetToReveal(Sliver* sliver, double childScrollOffset, double childExtent, double alignment) {
    const double pinned = pinnedExtentBefore(sliver);
    const double leading = scrollOffsetOf(sliver) + childScrollOffset - pinned;
    const double available = main_ - pinned;
    RevealedOffset r;
    r.offset = leading - (available - childExtent) * alignment;
    r.rectStart = pinned + (available - childExtent) * alignment;
    r.rectExtent = childExtent;
    return r;
}

RevealedOffset Viewport::getOffsetToRevealExt(Sliver* sliver, const std::function<double()>& childScrollOffset,
                                              double childExtent, double alignment, bool esimationOnly, bool hasRect) {
    OffsetToRevealContext context{alignment, esimationOnly, hasRect, {}};
    auto& contexts = revealContexts();
    // Pushed before childScrollOffset runs, so that code can find this request through current()
    // and add callbacks. The pointer is to a local, so both exits must pop it.
    contexts.push_back(&context);
    RevealedOffset result;
    try {
        result = offsetToReveal(sliver, childScrollOffset(), childExtent, alignment);
    } catch (...) {
        contexts.pop_back();
        throw;
    }
    contexts.pop_back();
    // Runs after the pop, so a callback sees the enclosing request, if there is one, as current.
    // Skipped when the computation throws.
    for (auto& callback : context.callbacks) callback(result);
    return result;
}

std::vector<Sliver*> Viewport::allSlivers() const {
    std::vector<Sliver*> out;
    std::function<void(Sliver*)> visit = [&](Sliver* s) {
        out.push_back(s);
        for (Sliver* child : s->childSlivers()) visit(child);
    };
    for (Sliver* s : slivers_) visit(s);
    return out;
}

std::vector<RenderZynSliverList*> Viewport::sliverLists() const {
    std::vector<RenderZynSliverList*> out;
    std::function<void(Sliver*)> visit = [&](Sliver* s) {
        if (RenderZynSliverList* list = s->asSliverList()) {
            out.push_back(list);
            // A list ends the descent, so slivers inside it are not searched.
            return;
        }
        for (Sliver* child : s->childSlivers()) visit(child);
    };
    for (Sliver* s : slivers_) visit(s);
    return out;
}

}  // namespace kit::sliver
