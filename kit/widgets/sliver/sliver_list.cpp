/*
 * Lays out a long list as one viewport segment, building items near the cache area while the
 * manager's extent list stands in for the rest with measured or estimated extents. A layout
 * re-lays the children it still has, collects those that fell out, adds leading and then trailing
 * children, and returns either a scroll correction or the final geometry. Lists of one viewport
 * share a LayoutPass for the frame, which carries the correction count, the order of layout and
 * the list with a pending jump. A reveal stores an estimation; a following layout builds towards
 * that item and corrects the position to its true place. Time left in the window's budget goes
 * into measuring items off screen.
 */
#include "kit/widgets/sliver/sliver_list.h"

#include "kit/async/exception.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kit::sliver {

namespace {
// Distances this small count as rounding noise; without the tolerance, sums of extents that differ
// in the last bits would ask for another correction and another layout cycle.
constexpr double kEpsilon = 1e-10;

std::string boolText(bool b) { return b ? "true" : "false"; }
}  // namespace

// Goes by the order of layout in this pass. With A and B laid out and B holding the estimation, A
// (0 < 1) is before it and B itself is not. While the holder has not been laid out yet, whichever
// list asks counts as before it.
bool LayoutPass::sliverIsBeforeSliverWithOffsetEstimation(RenderZynSliverList* list) const {
    if (!sliverWithOffsetEstimation) return false;
    const int holder = laidOutPosition(sliverWithOffsetEstimation);
    if (holder < 0) return true;
    const int position = laidOutPosition(list);
    return position >= 0 && position < holder;
}

// The position is the order of first layout within the pass, because layoutPass() adds a list just
// once; -1 means not laid out yet in this pass.
int LayoutPass::laidOutPosition(RenderZynSliverList* list) const {
    const auto it = std::find(laidOutSlivers.begin(), laidOutSlivers.end(), list);
    return it == laidOutSlivers.end() ? -1 : static_cast<int>(it - laidOutSlivers.begin());
}

// Creates a throwaway item, measures it and destroys it again, so nothing stays built. An item the
// host cannot create measures 0, and calculatePendingLayout() records that 0 as its extent.
double ItemHost::measureItem(int index, double crossAxisExtent) {
    Handle item = createItem(index);
    if (!item) return 0;
    const double extent = layoutItem(item, crossAxisExtent);
    destroyItem(item);
    return extent;
}

RenderZynSliverList::RenderZynSliverList(ItemHost& host)
    : host_(host), manager_(*this), identity_(nextIdentity()), self_(std::make_shared<RenderZynSliverList*>(this)) {}

// The shared self pointer is cleared first, so a frame callback that still locks it finds null and
// leaves the list alone. The list owns the handles in both children_ and keptAlive_; a handle sits
// in one of the two at a time, so none is destroyed twice.
RenderZynSliverList::~RenderZynSliverList() {
    *self_ = nullptr;
    if (policy_) policy_->removeDelegate(this);
    for (Child& child : children_) host_.destroyItem(child.handle);
    for (auto& [index, child] : keptAlive_) host_.destroyItem(child.handle);
}

// The list does not own the policy but calls removeDelegate() on it here and in the destructor, so
// a policy must outlive the list or be replaced (null is allowed) before it goes away.
void RenderZynSliverList::setExtentPrecalculationPolicy(ExtentPrecalculationPolicy* policy) {
    if (policy == policy_) return;
    if (policy_) policy_->removeDelegate(this);
    policy_ = policy;
    if (policy_) policy_->addDelegate(this);
    markNeedsLayout();
}

// Without a viewport there is no environment to log to, and the line is dropped without building
// its text.
void RenderZynSliverList::log(LogLevel level, const std::function<std::string()>& build) const {
    if (const Viewport* v = viewport()) v->environment().log.at(level, build);
}

// The same constant for whatever index is asked. It throws only while the list has neither been
// laid out nor joined a viewport.
double RenderZynSliverList::estimateExtentForItem(std::optional<int>) {
    if (!hasLaidOut() && !viewport())
        throw StateError(QStringLiteral("The list's constraints were read before its first layout"));
    return kDefaultEstimate;
}

// The pass is created once per frame and dropped at the frame's end, so layout cycles restarted by
// a correction find the same counts, order and per-list state. Calling it also enters this list in
// the layout order, so performLayoutInner() does so before anything that asks for positions.
LayoutPass& RenderZynSliverList::layoutPass() {
    Viewport* v = viewport();
    if (!v) throw StateError(QStringLiteral("A large list must be laid out inside a viewport"));
    auto pass = v->layoutPass();
    if (!pass) {
        pass = std::make_shared<LayoutPass>();
        pass->sliverLists = v->sliverLists();
        // Looks no further than the first list that has an estimation. If that one turns out stale
        // it is discarded, and the pass runs without a pending jump.
        for (RenderZynSliverList* list : pass->sliverLists) {
            if (!list->estimation_) continue;
            list->sanitizeChildScrollOffsetEstimation(*v);
            if (list->estimation_) {
                pass->sliverWithOffsetEstimation = list;
                pass->hasSliverWithOffsetEstimation = true;
            }
            break;
        }
        pass->initialScrollOffset = v->pixels();
        v->setLayoutPass(pass);
        // Held weakly because the viewport can be destroyed before the end-of-frame callback runs.
        std::weak_ptr<Viewport*> weak = v->weakSelf();
        v->environment().addEndOfFrameCallback([weak] {
            if (auto self = weak.lock(); self && *self) (*self)->setLayoutPass(nullptr);
        });
    }
    if (pass->laidOutPosition(this) < 0) pass->laidOutSlivers.push_back(this);
    return *pass;
}

// Drops a pending jump when the scroll position is no longer where the reveal said it would be.
// With a revealed offset of 1200, a position of 1200.5 keeps the estimation and 1250 discards it.
// Without a recorded offset there is nothing to compare, so it stays.
void RenderZynSliverList::sanitizeChildScrollOffsetEstimation(Viewport& viewport) {
    if (!estimation_ || !estimation_->revealedOffset) return;
    if (std::abs(viewport.pixels() - *estimation_->revealedOffset) > 1.0) {
        log(LogLevel::Fine, [] { return std::string("Viewport scroll offset changed since estimation. Discarding"); });
        estimation_.reset();
    }
}

// All lists that use the environment draw on one budget. The flag makes the first taker in a frame
// schedule the reset, so time spent by one list is not handed out again to the next in the same
// frame.
ZynSliverListLayoutBudget& RenderZynSliverList::frameLayoutBudget() {
    SliverEnvironment& env = viewport()->environment();
    ZynSliverListLayoutBudget& budget = env.layoutBudget();
    bool* taken = &env.frameBudgetTaken();
    if (!*taken) {
        *taken = true;
        // The budget and its flag belong to the window, which outlives the frame.
        env.addEndOfFrameCallback([taken, budget = &budget] {
            budget->reset();
            *taken = false;
        });
    }
    return budget;
}

// The policy is asked once per list and pass. The answer is kept because the counts passed to it
// change as items get measured, and a restarted cycle should not switch behaviour halfway.
bool RenderZynSliverList::shouldPrecalculateExtents(LayoutPass& pass) {
    SliverLayoutState& state = pass.getLayoutState(this);
    if (state.shouldPrecalculate) return *state.shouldPrecalculate;
    const bool answer = policy_ && policy_->shouldPrecalculateExtents(manager_.numberOfItems(),
                                                                      manager_.numberOfItemsWithEstimatedExtent());
    state.shouldPrecalculate = answer;
    return answer;
}

// True when a list with built children still has dirty items it wants measured. The caller has no
// built children itself, so it gives way and leaves the budget to lists on screen.
bool RenderZynSliverList::shouldSkipExtentPrecalculationForInvisibleList(LayoutPass& pass) {
    for (RenderZynSliverList* list : pass.sliverLists) {
        if (!list->children_.empty() && list->manager_.hasDirtyItems() && list->shouldPrecalculateExtents(pass))
            return true;
    }
    return false;
}

// Widens the clean range by one item at each end per round until nothing is dirty or the budget is
// spent: with items 4 to 6 clean, it measures 3 and 7, then 2 and 8. The result sums the changes
// before the range, since those push the built children along; an item estimated at 40 and
// measured at 52 adds 12. Changes after the range move nothing on screen and are left out.
double RenderZynSliverList::calculatePendingLayout(bool allowLeading, LayoutPass& pass, bool shouldPrecalculate) {
    if (!manager_.hasDirtyItems() || !shouldPrecalculate) return 0;
    double correction = 0;
    ZynSliverListLayoutBudget& budget = frameLayoutBudget();
    const int childCount = host_.childCount();
    const double cross = constraints().crossAxisExtent;
    budget.beginLayout();
    ExtentList& list = manager_.extentList();
    while (manager_.hasDirtyItems() && budget.shouldLayoutNextItem()) {
        auto startOpt = list.cleanRangeStart();
        auto endOpt = list.cleanRangeEnd();
        // With no clean range both ends become childCount: the trailing branch is then closed, and
        // the leading one starts from the last item, if leading items are allowed.
        const int start = startOpt.value_or(childCount);
        const int end = endOpt.value_or(childCount);
        bool measured = false;
        if (start > 0 && allowLeading && start - 1 < childCount) {
            // The old extent has to be read before setExtent() overwrites it, or the difference
            // would be lost.
            const double old = manager_.extentOf(start - 1);
            const double extent = host_.measureItem(start - 1, cross);
            manager_.setExtent(start - 1, extent);
            correction += extent - old;
            measured = true;
        }
        if (end < childCount - 1) {
            manager_.setExtent(end + 1, host_.measureItem(end + 1, cross));
            measured = true;
        }
        // Dirty items may remain on a side that must not be measured now, for example before the
        // range when allowLeading is false. Without this exit the loop would spin until the budget
        // ran out.
        if (!measured) break;
    }
    budget.endLayout();
    if (manager_.hasDirtyItems()) {
        log(LogLevel::Finer, [] {
            return std::string("Did not manage to calculate extents within budget. Scheduling layout pass.");
        });
        markNeedsLayoutDelayed(pass);
    }
    return correction;
}

// Used when the list has no built children. Returns the change in the total extent, including what
// kept-alive items contributed, so that the caller can move the scroll position by it.
double RenderZynSliverList::offscreenPrecalculation(LayoutPass& pass) {
    SliverEnvironment& env = viewport()->environment();
    const std::int64_t started = env.stopwatchMicros();
    const double before = manager_.totalExtent();
    if (manager_.hasDirtyItems() && shouldPrecalculateExtents(pass)) {
        if (shouldSkipExtentPrecalculationForInvisibleList(pass)) {
            log(LogLevel::Finer, [] {
                return std::string("Want to precalculate extents but there is visibile that has higher priority.");
            });
            // Measuring here can cause another correction and so another layout cycle, and a frame
            // has a limited number of them. After more than three corrections the work waits for a
            // later frame.
            markNeedsLayoutDelayed(pass);
        } else if (pass.correctionCount <= 3) {
            calculatePendingLayout(true, pass, true);
        } else {
            log(LogLevel::Finer, [&] {
                return "Want to precalculate extents but correction count is too high high (" +
                       std::to_string(pass.correctionCount) + "). Scheduling layout pass.";
            });
            markNeedsLayoutDelayed(pass);
        }
    }
    layoutKeptAliveChildren();
    const double delta = manager_.totalExtent() - before;
    const std::int64_t elapsed = env.stopwatchMicros() - started;
    if (elapsed > 50 || std::abs(delta) > kEpsilon) {
        log(LogLevel::Finer, [&] {
            return "Spent " + std::to_string(elapsed) + "us calculating layout info (extent delta: " +
                   formatDistance(delta) + ").";
        });
    }
    return delta;
}

// Marks this list, those laid out after it and those not laid out yet; with A, B and C laid out
// and B calling, A is left alone. The marking waits for the post-frame phase so that it asks for a
// fresh layout rather than interfering with the one under way.
void RenderZynSliverList::markNeedsLayoutDelayed(LayoutPass& pass) {
    Viewport* v = viewport();
    if (!v) return;
    // The callback holds the pass (it outlives the frame's end) and guarded handles of the lists.
    std::shared_ptr<LayoutPass> held = v->layoutPass();
    std::vector<std::weak_ptr<RenderZynSliverList*>> lists;
    for (RenderZynSliverList* list : pass.sliverLists) {
        const int position = pass.laidOutPosition(list);
        if (position < 0 || position >= pass.laidOutPosition(this)) lists.push_back(list->self_);
    }
    v->environment().addPostFrameCallback([lists, held] {
        for (const auto& weak : lists)
            if (auto list = weak.lock(); list && *list) (*list)->markNeedsLayout();
    });
}

// Takes the item from the kept-alive map if it is there, otherwise creates it, then measures it
// and records the extent. The caller must set layoutOffset and hasOffset, since a kept-alive child
// still carries its old offset. Returns false for an index out of range or when the host gives no
// handle.
bool RenderZynSliverList::buildChild(int index, Child& out) {
    if (index < 0 || index >= host_.childCount()) return false;
    // Erasing the entry hands the handle over to the caller; left in the map, it would have two
    // owners.
    if (auto it = keptAlive_.find(index); it != keptAlive_.end()) {
        out = it->second;
        keptAlive_.erase(it);
    } else {
        out = Child{};
        out.index = index;
        out.handle = host_.createItem(index);
        if (!out.handle) return false;
    }
    out.extent = host_.layoutItem(out.handle, constraints().crossAxisExtent);
    manager_.setExtent(index, out.extent);
    return true;
}

// Parks the item or destroys it, but leaves children_ untouched: the caller removes the entry. The
// index test comes first because an item beyond the current count must not be kept, whatever the
// host wants.
void RenderZynSliverList::collect(Child& child) {
    if (child.index < host_.childCount() && host_.wantsKeepAlive(child.handle)) {
        keptAlive_[child.index] = child;
        return;
    }
    host_.destroyItem(child.handle);
}

void RenderZynSliverList::shiftChildren(double delta, std::size_t from) {
    for (std::size_t i = from; i < children_.size(); ++i) children_[i].layoutOffset += delta;
}

void RenderZynSliverList::place(Child& child) { host_.placeItem(child.handle, child.layoutOffset); }

SliverGeometry RenderZynSliverList::correctionGeometry(double correction) {
    SliverGeometry g;
    g.scrollOffsetCorrection = correction;
    return g;
}

// The result is filled through the captured reference while the manager runs the callback, so
// extent changes made during layout fall inside the manager's own performLayout().
SliverGeometry RenderZynSliverList::performLayout() {
    SliverGeometry result;
    manager_.performLayout([&] { result = performLayoutInner(); });
    return result;
}

// Re-sorts the built items after the host's items changed, keeping the run of built indices in
// place and reusing handles where possible. The host must already report the new count and create
// items by their new indices. newIndexOf returns nothing for an item that is gone.
void RenderZynSliverList::itemsMoved(const std::function<std::optional<int>(ItemHost::Handle)>& newIndexOf) {
    if (children_.empty() && keptAlive_.empty()) return;
    const int count = host_.childCount();
    const int first = children_.empty() ? 0 : children_.front().index;
    int last = children_.empty() ? -1 : std::min(children_.back().index, count - 1);
    // Items inserted inside the run move its last item on: the run grows to keep it (not when
    // it went far away).
    if (!children_.empty()) {
        // With items 5 to 8 built and one inserted before the last, item 8 moves to 9; the limit
        // is 8 + 4 = 12, so the run becomes 5 to 9. Had it moved to 15, the run would stay 5 to 8.
        const std::optional<int> moved = newIndexOf(children_.back().handle);
        const int most = last + static_cast<int>(children_.size());
        if (moved && *moved > last && *moved <= most) last = std::min(*moved, count - 1);
    }
    // The first row of the new run takes over the offset of the old first row, so the content
    // stays where it was; the rows after it get theirs from their neighbours in the next layout.
    const std::optional<double> start =
        !children_.empty() && children_.front().hasOffset ? std::optional(children_.front().layoutOffset) : std::nullopt;
    std::map<int, Child> placed;
    std::vector<ItemHost::Handle> gone;
    const auto sort = [&](Child child) {
        const std::optional<int> index = newIndexOf(child.handle);
        if (!index || *index < 0 || *index >= count || placed.count(*index)) {
            gone.push_back(child.handle);
            return;
        }
        child.index = *index;
        placed[*index] = child;
    };
    // Built children go before kept-alive ones, so if two handles claim the same new index the
    // built one wins and the other is destroyed.
    for (const Child& child : children_) sort(child);
    for (const auto& [index, child] : keptAlive_) sort(child);
    children_.clear();
    keptAlive_.clear();
    for (auto it = placed.begin(); it != placed.end();) {
        if (it->first >= first && it->first <= last) {
            ++it;
            continue;
        }
        if (host_.wantsKeepAlive(it->second.handle)) keptAlive_[it->first] = it->second;
        else gone.push_back(it->second.handle);
        it = placed.erase(it);
    }
    for (ItemHost::Handle handle : gone) host_.destroyItem(handle);
    // Fills the run index by index, creating what no existing handle covers. It stops at the first
    // item that cannot be created because children_ must have no gaps: layout takes each next
    // index as the last one plus 1.
    for (int index = first; index <= last; ++index) {
        Child child;
        if (auto it = placed.find(index); it != placed.end()) {
            child = it->second;
            placed.erase(it);
        } else {
            child.index = index;
            child.handle = host_.createItem(index);
            if (!child.handle) break;
        }
        // The old offset belongs to the item's former place. Clearing it makes
        // performLayoutInner() set it from the end of the child before.
        child.hasOffset = false;
        children_.push_back(child);
    }
    if (!children_.empty() && start) {
        children_.front().layoutOffset = *start;
        children_.front().hasOffset = true;
    }
    // Items of the run past one that could not be built.
    for (auto& [index, child] : placed) {
        if (host_.wantsKeepAlive(child.handle)) keptAlive_[index] = child;
        else host_.destroyItem(child.handle);
    }
    markNeedsLayout();
}

// Drops kept-alive items that lie beyond the count or that the host no longer wants. The entry is
// erased before the handle is destroyed, so the map does not hold a dead handle while the host
// runs its code.
void RenderZynSliverList::releaseKeptAlive(int childCount) {
    for (auto it = keptAlive_.begin(); it != keptAlive_.end();) {
        if (it->first < childCount && host_.wantsKeepAlive(it->second.handle)) {
            ++it;
            continue;
        }
        const ItemHost::Handle handle = it->second.handle;
        it = keptAlive_.erase(it);
        host_.destroyItem(handle);
    }
}

// Measures the kept-alive items and returns the extent change of those before the first built
// child, because that change pushes the built children along. With nothing built, the limit is the
// item count, so every kept-alive item counts.
double RenderZynSliverList::layoutKeptAliveChildren() {
    if (!layoutKeptAlive_ || keptAlive_.empty()) return 0;
    double correction = 0;
    const int firstIndex = children_.empty() ? host_.childCount() : children_.front().index;
    for (auto& [index, child] : keptAlive_) {
        const double old = manager_.extentOf(index);
        child.extent = host_.layoutItem(child.handle, constraints().crossAxisExtent);
        manager_.setExtent(index, child.extent);
        if (index < firstIndex) correction += child.extent - old;
    }
    // A second loop is needed because an item's offset depends on the extents before it, which the
    // first loop may still have been changing.
    for (auto& [index, child] : keptAlive_) {
        child.layoutOffset = manager_.offsetForIndex(index);
        child.hasOffset = true;
        place(child);
    }
    return correction;
}

// Reports the visible range and the part of it not covered by overlap. With rows of 60, scroll
// offset 100, overlap 50 and paint 300, row 1 (ending at 120) is the first visible, row 2 (ending
// at 180) the first unobstructed and row 6 (starting at 360) the last, giving 1 to 6 and 2 to 6.
void RenderZynSliverList::updateVisibleChildren(double paint) {
    if (paint == 0 || children_.empty()) return;
    const auto& c = constraints();
    std::optional<int> first, last, firstUnobstructed;
    for (const Child& child : children_) {
        if (!first && child.end() > c.scrollOffset) first = child.index;
        if (!firstUnobstructed && child.end() > c.scrollOffset + c.overlap) firstUnobstructed = child.index;
        if (child.layoutOffset < c.scrollOffset + paint) last = child.index;
    }
    if (first && last) manager_.reportVisibleChildren(ItemRange{*first, *last});
    if (firstUnobstructed && last) manager_.reportUnobstructedVisibleChildren(ItemRange{*firstUnobstructed, *last});
}

// A return with a correction ends this attempt, but children_ and the measured extents stay, so
// the next cycle starts from better numbers and needs less correcting. The final geometry is
// reached once no step asks for a correction.
SliverGeometry RenderZynSliverList::performLayoutInner() {
    LayoutPass& pass = layoutPass();
    if (pass.beginPending) {
        log(LogLevel::Fine, [&] {
            return "Begin layout pass (" + std::to_string(pass.sliverLists.size()) + " ZynSliverList instances)";
        });
        pass.beginPending = false;
    }
    SliverLayoutState& state = pass.getLayoutState(this);
    const SliverConstraints& c = constraints();
    const double cross = c.crossAxisExtent;
    Viewport& viewport = *this->viewport();

    const int childCount = host_.childCount();
    manager_.resize(childCount);
    releaseKeptAlive(childCount);

    bool crossAxisChanged = false;
    // Extents measured at another width no longer hold. The comparison must come before the new
    // constraints are stored below; storing them once per pass lets a restarted cycle see equal
    // widths and keep what it has just measured.
    if (rememberedConstraints_ && rememberedConstraints_->crossAxisExtent != cross) {
        manager_.markAllDirty();
        crossAxisChanged = true;
    }
    if (!state.constraintsRemembered) {
        state.constraintsRemembered = true;
        rememberedConstraints_ = c;
    }
    underflow_ = false;

    const double initialExtent = manager_.totalExtent();
    // Viewport extent minus remaining paint extent is the space already taken before this list. If
    // 500 px of content precede it but only 400 px are taken, part of that content has scrolled
    // away.
    const bool scrolled = c.precedingScrollExtent > c.viewportMainAxisExtent - c.remainingPaintExtent || c.scrollOffset > 0;
    // True when the list's end was within the visible area before this layout, such as extent 1000
    // at offset 700 with 300 left to paint. Extent changes must then keep the end still instead of
    // the start. From the list with a pending jump onwards this is off, as the jump decides the
    // position.
    const bool anchoredAtEnd = scrolled && initialExtent <= c.scrollOffset + c.remainingPaintExtent + kEpsilon &&
                               (!pass.hasSliverWithOffsetEstimation || pass.sliverIsBeforeSliverWithOffsetEstimation(this));

    log(LogLevel::Fine, [&] {
        return "Laying out " + id() + " (anchored at end: " + boolText(anchoredAtEnd) +
               ", initial extent: " + formatDistance(initialExtent) + ", scroll offset: " + formatDistance(c.scrollOffset) +
               ", overlap: " + formatDistance(c.overlap) + ", remaining paint extent: " +
               formatDistance(c.remainingPaintExtent) + ", cache: " + formatDistance(c.cacheOrigin) + " - " +
               formatDistance(c.remainingCacheExtent) + ", preceding: " + formatDistance(c.precedingScrollExtent) + ")";
    });
    double cacheStart = c.cacheOrigin + c.scrollOffset;
    double cacheExtent = c.remainingCacheExtent;

    // The first whole visible child, to keep it still through a width change.
    std::optional<int> anchorIndex;
    double anchorOffset = 0;
    // Must run before the children are laid out again, since that overwrites the offsets compared
    // here.
    for (const Child& child : children_) {
        if (child.hasOffset && child.layoutOffset >= c.scrollOffset) {
            anchorIndex = child.index;
            anchorOffset = child.layoutOffset;
            break;
        }
    }

    // Lay the existing children out again, one after the other, and count what fell out.
    {
        int leading = 0, trailing = 0;
        int lastLaidOut = -1;
        for (std::size_t k = 0; k < children_.size(); ++k) {
            Child& child = children_[k];
            // Once one child lies past the cache area, those after it do too, so they are counted
            // without being laid out. Children whose index no longer exists are counted the same
            // way.
            if (trailing > 0 || child.index >= childCount) {
                ++trailing;
                continue;
            }
            // With no offset of its own and no laid-out child before it, there is nothing to place
            // this child from, so it is dropped and built again if needed.
            if (!child.hasOffset && lastLaidOut < 0) {
                ++leading;
                continue;
            }
            if (!child.hasOffset) {
                child.layoutOffset = children_[static_cast<std::size_t>(lastLaidOut)].end();
                child.hasOffset = true;
            }
            child.extent = host_.layoutItem(child.handle, cross);
            manager_.setExtent(child.index, child.extent);
            // Forces the next child to start at this one's new end. If a child at 100 grows from
            // 40 to 50, the next moves from 140 to 150 instead of overlapping it.
            if (k + 1 < children_.size()) children_[k + 1].hasOffset = false;
            if (child.layoutOffset > cacheStart + cacheExtent) ++trailing;
            else if (child.end() < cacheStart) ++leading;
            lastLaidOut = static_cast<int>(k);
        }
        if (leading > 0 || trailing > 0) {
            state.collectedGarbage = true;
            log(LogLevel::Finer, [&] {
                return "Garbage collection: " + std::to_string(leading) + " leading, " + std::to_string(trailing) +
                       " trailing";
            });
            for (int i = 0; i < leading; ++i) {
                collect(children_.front());
                children_.pop_front();
            }
            for (int i = 0; i < trailing && !children_.empty(); ++i) {
                collect(children_.back());
                children_.pop_back();
            }
        }
    }

    bool cacheFillDelayed = false;
    if (children_.empty()) {
        state.startedWithoutChildren = true;
        const int first = manager_.indexForOffset(cacheStart).value_or(childCount);
        // No item is needed: the list is scrolled past or not reached, and no jump is waiting. It
        // reports its total extent without building anything.
        if (!estimation_ && (first >= childCount || c.remainingCacheExtent == 0)) {
            const double delta = offscreenPrecalculation(pass);
            // Paint space left means that content after this list can be on screen. If measuring
            // raised the total from 4000 to 4120, that content moved by 120, and the position has
            // to follow to keep it still.
            if (std::abs(delta) > kEpsilon && c.remainingPaintExtent > 0) {
                ++pass.correctionCount;
                log(LogLevel::Fine, [&] {
                    return "Scroll offset correction: " + formatDistance(delta) +
                           " (reason: async layout of scrolled-away slivers, correction count " +
                           std::to_string(pass.correctionCount) + ")";
                });
                return correctionGeometry(delta);
            }
            const double total = manager_.totalExtent();
            if (c.remainingCacheExtent != 0) {
                log(LogLevel::Finer, [&] {
                    return "Scrolled past this sliver, reporting extent " + formatDistance(total) +
                           " (has dirty items: " + boolText(manager_.hasDirtyItems()) + ")";
                });
            } else {
                log(LogLevel::Finer, [&] {
                    return "Did not reach this sliver, reporting extent " + formatDistance(total) +
                           " (has dirty items: " + boolText(manager_.hasDirtyItems()) + ")";
                });
            }
            if (childCount == 0) underflow_ = true;
            SliverGeometry g;
            g.scrollExtent = g.maxPaintExtent = total;
            return g;
        }
        // Starts at the scroll offset rather than at the cache's start, so the visible item exists
        // first and the loops below extend the run both ways. A list anchored at its end starts
        // from its last item.
        const int initial = anchoredAtEnd ? childCount - 1 : manager_.indexForOffset(c.scrollOffset).value_or(childCount - 1);
        log(LogLevel::Fine, [&] { return "Adding initial child with index " + std::to_string(initial); });
        Child child;
        const double offset = manager_.offsetForIndex(initial);
        if (!buildChild(initial, child)) return SliverGeometry{};
        child.layoutOffset = offset;
        child.hasOffset = true;
        children_.push_back(child);
        // The old children were collected in this pass and the run starts anew, as after a long
        // jump. This frame then builds just the visible part, and the cache area around it is
        // filled by a later layout.
        if (state.collectedGarbage && (cacheStart != c.scrollOffset || cacheExtent != c.remainingPaintExtent)) {
            cacheStart = c.scrollOffset;
            cacheExtent = c.remainingPaintExtent;
            markNeedsLayoutDelayed(pass);
            cacheFillDelayed = true;
        }
    }

    double correction = 0;
    // After a width change the position follows the remembered child: if it was at 900 and now
    // lies at 1020, the correction is 120. A list anchored at its end is handled further down by
    // the change of its total extent.
    if (crossAxisChanged && !anchoredAtEnd && anchorIndex) {
        for (const Child& child : children_) {
            if (child.index == *anchorIndex) {
                correction = child.layoutOffset - anchorOffset;
                break;
            }
        }
    }

    // Leading children, each measured as it is added; what it differs from its estimate moves
    // the children after it and, when the list is the first painted segment, the scroll position.
    double bound = cacheStart + correction;
    // Adds items until the first child starts at or before the bound. With a pending jump it goes
    // on until the run reaches back to the jump's item, however far that is.
    while (children_.front().index > 0 &&
           (children_.front().layoutOffset > bound || (estimation_ && estimation_->index < children_.front().index))) {
        const int index = children_.front().index - 1;
        // buildChild() records the new extent, so the estimate has to be read first.
        const double old = manager_.extentOf(index);
        Child child;
        if (!buildChild(index, child)) break;
        // Placed by its estimate, then the rest is shifted by the difference. With the front at
        // 500, an estimate of 40 and a measured 55, the child starts at 460, ends at 515, and the
        // children after it move by 15 to 515.
        child.layoutOffset = children_.front().layoutOffset - old;
        child.hasOffset = true;
        const double delta = child.extent - old;
        children_.push_front(child);
        log(LogLevel::Finest, [&] {
            return "Adding preceding child with index " + std::to_string(index) + " extent: " +
                   formatDistance(child.extent) + " (" + formatDistance(delta) + " correction)";
        });
        shiftChildren(delta, 1);
        // Counted only when no segment before this one takes paint space. A list anchored at its
        // end that started without children is left out because the comparison of total extents
        // below covers the same change, which would otherwise count twice.
        if (!(anchoredAtEnd && state.startedWithoutChildren) && c.remainingPaintExtent == c.viewportMainAxisExtent)
            correction += delta;
        // The children have moved by delta, so the place where the cache area begins moves with
        // them; otherwise too few leading items would be built.
        if (cacheStart > 0) bound += delta;
    }

    // Item 0 must start at offset 0. Whatever the estimates left over is removed here: a first
    // item at 12 shifts all children by -12, and the scroll position goes with them.
    if (children_.front().index == 0 && children_.front().layoutOffset != 0) {
        const double shift = -children_.front().layoutOffset;
        shiftChildren(shift);
        correction += shift;
    }

    // Trailing children up to the end of the cache area (or on to a pending jump's item).
    while (children_.back().index < childCount - 1) {
        if (children_.back().end() >= cacheStart + cacheExtent) {
            // Past the cache area, the list with the pending jump goes on until its item is built.
            // A list before it builds on to its own end, so that the extent preceding the jump's
            // item is measured rather than estimated.
            const bool towardsEstimation =
                pass.hasSliverWithOffsetEstimation &&
                ((estimation_ && estimation_->index >= children_.back().index) ||
                 (!estimation_ && pass.sliverIsBeforeSliverWithOffsetEstimation(this)));
            if (!towardsEstimation) break;
        }
        Child child;
        if (!buildChild(children_.back().index + 1, child)) break;
        child.layoutOffset = children_.back().end();
        child.hasOffset = true;
        children_.push_back(child);
    }

    // A pending jump: once its item is built, correct the position to the item's true place.
    if (estimation_) {
        // A copy, because the stored estimation is reset before its values are used.
        const ChildScrollOffsetEstimation estimation = *estimation_;
        const auto it = std::find_if(children_.begin(), children_.end(),
                                     [&](const Child& ch) { return ch.index == estimation.index; });
        if (it != children_.end()) {
            estimation_.reset();
            const double preceding = actualPrecedingScrollExtent();
            // Adds up how far the item, the content before the list and the position have drifted.
            // An item estimated at 2000 but built at 2060 gives 60, preceding content grown from
            // 500 to 530 gives 30, and a position already corrected from 2400 to 2430 in this pass
            // takes 30 off, leaving 60.
            double k = (it->layoutOffset - estimation.offset) + (preceding - estimation.precedingScrollExtent) +
                       (pass.initialScrollOffset - viewport.pixels());
            // The alignment was worked out with the estimated extent. Centred (0.5), an item that
            // measures 60 instead of 40 needs 10 more; at alignment 0 its extent does not matter.
            if (!estimation.hasRect) k += (it->extent - estimation.extent) * estimation.alignment;
            const double p = viewport.pixels() + k;
            // Keeps the target in range: a target of -20 is raised to 0, and one of 1050 with a
            // maximum of 1000 is cut by 50.
            if (p < 0) {
                k -= p;
            } else {
                // The viewport's maximum dates from an earlier layout, so the growth of this list
                // and of the content before it is added to get the current one.
                const double max = viewport.maxScrollExtent() - initialExtent + manager_.totalExtent() +
                                   (preceding - estimation.precedingScrollExtent);
                if (p > max) k -= p - max;
            }
            if (std::abs(k) > kEpsilon) {
                log(LogLevel::Fine, [&] {
                    return "Scroll offset correction: " + formatDistance(k) +
                           " (reason: jumping to estimated offset, index " + std::to_string(estimation.index) + ")";
                });
                for (Child& ch : children_) place(ch);
                return correctionGeometry(k);
            }
            // The position already matches the item's true place; what piled up while adding
            // children would move it away again.
            correction = 0;
        }
    }

    // Moves the position by the whole change in extent so that the list's end stays put: growing
    // from 1000 to 1080 gives 80.
    if (anchoredAtEnd && (crossAxisChanged || state.startedWithoutChildren) && manager_.totalExtent() != initialExtent) {
        const double difference = manager_.totalExtent() - initialExtent;
        log(LogLevel::Fine, [&] { return "Adjusting correction for extent change by " + formatDistance(difference); });
        correction += difference;
    }

    if (std::abs(correction) > kEpsilon) {
        log(LogLevel::Fine, [&] {
            return "Scroll offset correction: " + formatDistance(correction) +
                   " (reason: accumulated while laying out cache area)";
        });
        ++pass.correctionCount;
        for (Child& ch : children_) place(ch);
        return correctionGeometry(correction);
    }

    // Runs once the built children need no more correction. From the third correction on, items
    // before the clean range are left alone, since measuring them is what causes new corrections;
    // those after it are still measured.
    correction = calculatePendingLayout(pass.correctionCount < 3, pass, shouldPrecalculateExtents(pass));
    const double keptAlive = layoutKeptAliveChildren();
    if (keptAlive != 0) log(LogLevel::Finer, [&] { return "Correction due to kept alive children: " + formatDistance(keptAlive); });
    correction += keptAlive;
    if (std::abs(correction) > kEpsilon) {
        ++pass.correctionCount;
        // The children move by the same amount as the scroll position, so they look still on
        // screen and the next cycle finds them at the right offsets.
        shiftChildren(correction);
        log(LogLevel::Fine, [&] {
            return "Scroll offset correction: " + formatDistance(correction) +
                   " (reason: layout correction of invisible items or kept alive children)";
        });
        for (Child& ch : children_) place(ch);
        return correctionGeometry(correction);
    }

    const double total = manager_.totalExtent();
    // Measured from the full cache start, not the narrowed one: from 350 to a last child ending at
    // 1500 it is 1150. The clamp keeps the result between 0 and what the viewport offered.
    const double consumed = std::clamp(children_.back().end() - (c.cacheOrigin + c.scrollOffset), 0.0, c.remainingCacheExtent);
    double paint = calculatePaintOffset(c, children_.front().layoutOffset, total);
    // Snaps a full paint extent to the exact value, because the tests below compare it with == and
    // <.
    if (std::abs(paint - c.remainingPaintExtent) < kEpsilon) paint = c.remainingPaintExtent;
    updateVisibleChildren(paint);
    SliverGeometry g;
    g.scrollExtent = g.maxPaintExtent = total;
    g.paintExtent = g.layoutExtent = g.hitTestExtent = paint;
    // While filling the cache area is put off, the list claims all of it, so that none is left
    // over for the segments after it in this frame.
    g.cacheExtent = (cacheFillDelayed && paint == c.remainingPaintExtent) ? c.remainingCacheExtent : consumed;
    g.hasVisualOverflow = total > c.remainingPaintExtent || c.scrollOffset > 0;
    g.visible = paint > 0;
    log(LogLevel::Fine, [&] {
        return "Have geometry for " + id() + " (scroll extent: " + formatDistance(total) + ", paint extent: " +
               formatDistance(paint) + ", cache consumed: " + formatDistance(g.cacheExtent) +
               ", dirty extents: " + boolText(manager_.hasDirtyItems()) + ")";
    });
    if (paint < c.remainingPaintExtent) underflow_ = true;
    for (Child& ch : children_) place(ch);
    return g;
}

// Sums the extents that the segments before this list report now, which can differ from the value
// handed to it at its own layout. Inside a stack, the distance from the enclosing top-level
// segment is added: constraints of 950 and 800 give 150. The list must be in a viewport.
double RenderZynSliverList::actualPrecedingScrollExtent() {
    Viewport* v = viewport();
    double actual = 0;
    for (Sliver* s : v->slivers()) {
        if (s == this) break;
        bool contains = false;
        for (const Sliver* p = parentSliver(); p; p = p->parentSliver()) contains = contains || p == s;
        if (contains) {
            actual += constraints().precedingScrollExtent - s->constraints().precedingScrollExtent;
            break;
        }
        actual += s->geometry().scrollExtent;
    }
    return actual;
}

// Called back by the viewport during a reveal. An estimate-only request just reads the offset and
// changes nothing; otherwise the numbers behind the answer are kept, so that a layout can later
// work out how far they were off. Outside a reveal it returns 0.
double RenderZynSliverList::childScrollOffsetForReveal(int index) {
    OffsetToRevealContext* context = OffsetToRevealContext::current();
    if (!context) return 0;
    if (context->esimationOnly) return manager_.offsetForIndex(index);
    const double actual = actualPrecedingScrollExtent();
    if (actual != constraints().precedingScrollExtent) {
        log(LogLevel::Fine, [&] {
            return "Constraints have outdated preceding scroll extent " + formatDistance(constraints().precedingScrollExtent) +
                   ", actual is " + formatDistance(actual);
        });
    }
    ChildScrollOffsetEstimation estimation;
    estimation.index = index;
    estimation.offset = manager_.offsetForIndex(index);
    estimation.extent = manager_.extentOf(index);
    estimation.precedingScrollExtent = actual;
    estimation.hasRect = context->hasRect;
    estimation.alignment = context->alignment;
    estimation_ = estimation;
    std::weak_ptr<RenderZynSliverList*> weak = self_;
    // Notes the final offset so that a later pass can tell whether the position is still there. An
    // offset outside the scroll range is not noted, because the position could not rest on it and
    // the estimation would be discarded as stale.
    context->callbacks.push_back([weak](const RevealedOffset& result) {
        auto self = weak.lock();
        if (!self || !*self) return;
        RenderZynSliverList* list = *self;
        Viewport* v = list->viewport();
        if (list->estimation_ && v && result.offset >= v->minScrollExtent() && result.offset <= v->maxScrollExtent())
            list->estimation_->revealedOffset = result.offset;
    });
    log(LogLevel::Fine, [&] {
        return id() + " remembering estimated offset " + formatDistance(estimation.offset) + " for child " +
               std::to_string(index) + " (preceding extent " + formatDistance(actual) + ")";
    });
    // Lists before this one lose their pending jump because layoutPass() picks the first list that
    // has one; it then finds this list. They are laid out again too, as their extents decide where
    // the item ends up.
    for (RenderZynSliverList* list : viewport()->sliverLists()) {
        list->markNeedsLayout();
        if (list == this) break;
        list->estimation_.reset();
    }
    return estimation.offset;
}

// The offset rests on current extents and may be an estimate; unless estimationOnly is set, the
// call also arms the correction for the next layout. The result can be non-finite, so check it
// before scrolling there. Throws outside a viewport.
double RenderZynSliverList::getOffsetToReveal(int index, double alignment, bool estimationOnly) {
    Viewport* v = viewport();
    if (!v) throw StateError(QStringLiteral("The large list is not inside a viewport, so it cannot reveal an item"));
    const double extent = manager_.extentOf(index);
    const double offset = v->getOffsetToRevealExt(this, [&] { return childScrollOffsetForReveal(index); }, extent,
                                                  alignment, estimationOnly, false)
                              .offset;
    // No place to go: nothing will be revealed, so the estimation this reveal noted must not stay
    // armed, or the next layout would walk back to the item, measuring every row on the way, and
    // move the list.
    if (!std::isfinite(offset)) estimation_.reset();
    return offset;
}

// Items and the separators between them share one index space: 3 items make 5 children, and 0
// items give -1, raised to 0.
int separatedChildCount(int itemCount) { return std::max(0, 2 * itemCount - 1); }
bool separatedIsItem(int childIndex) { return childIndex % 2 == 0; }
// Child 4 is item 2; child 3 is separator 1, the one after item 1.
int separatedIndex(int childIndex) { return childIndex / 2; }
// Separators get no semantic index, so the items are numbered 0, 1, 2 without gaps.
std::optional<int> separatedSemanticIndex(int childIndex) {
    if (!separatedIsItem(childIndex)) return std::nullopt;
    return childIndex / 2;
}

}  // namespace kit::sliver
