#pragma once

#include "kit/widgets/sliver/extent_list.h"
#include "kit/widgets/sliver/sliver.h"

#include <deque>
#include <map>
#include <set>

namespace kit::sliver {

class RenderZynSliverList;

struct SliverLayoutState {
    bool startedWithoutChildren = false;
    bool collectedGarbage = false;
    bool constraintsRemembered = false;
    std::optional<bool> shouldPrecalculate;
};

// What the lists of one viewport share during one frame.
struct LayoutPass {
    bool beginPending = true;
    std::vector<RenderZynSliverList*> sliverLists;
    double initialScrollOffset = 0;
    bool hasSliverWithOffsetEstimation = false;
    RenderZynSliverList* sliverWithOffsetEstimation = nullptr;
    std::vector<RenderZynSliverList*> laidOutSlivers;
    int correctionCount = 0;

    SliverLayoutState& getLayoutState(RenderZynSliverList* list) { return layoutStates_[list]; }
    bool sliverIsBeforeSliverWithOffsetEstimation(RenderZynSliverList* list) const;
    int laidOutPosition(RenderZynSliverList* list) const;

private:
    std::map<RenderZynSliverList*, SliverLayoutState> layoutStates_;
};

class ExtentPrecalculationPolicyDelegate {
public:
    virtual ~ExtentPrecalculationPolicyDelegate() = default;
};

// Decides whether lists measure their unmeasured items in the background. Shared by any number of
// lists; a list without a policy never precalculates.
class ExtentPrecalculationPolicy {
public:
    virtual ~ExtentPrecalculationPolicy() = default;
    virtual bool shouldPrecalculateExtents(int numberOfItems, int numberOfItemsWithEstimatedExtent) = 0;
    void addDelegate(ExtentPrecalculationPolicyDelegate* list) { delegates_.insert(list); }
    void removeDelegate(ExtentPrecalculationPolicyDelegate* list) { delegates_.erase(list); }
    const std::set<ExtentPrecalculationPolicyDelegate*>& delegates() const { return delegates_; }

private:
    std::set<ExtentPrecalculationPolicyDelegate*> delegates_;
};

// A policy that answers yes for every list.
class AlwaysPrecalculate : public ExtentPrecalculationPolicy {
public:
    bool shouldPrecalculateExtents(int, int) override { return true; }
};

// The items of a list, built and laid out on demand. Handles are the host's own.
class ItemHost {
public:
    using Handle = void*;
    virtual ~ItemHost() = default;
    virtual int childCount() = 0;
    // Builds item `index` (or takes a pooled one); null when the index cannot be built.
    virtual Handle createItem(int index) = 0;
    // Lays the item out at the cross-axis extent and returns its main-axis extent.
    virtual double layoutItem(Handle item, double crossAxisExtent) = 0;
    virtual void destroyItem(Handle item) = 0;
    // Whether a collected item stays built (kept alive) instead of being destroyed; asked again
    // at each layout, an item no longer wanted (or past the end of the list) is destroyed then.
    virtual bool wantsKeepAlive(Handle) { return false; }
    // The item's layout offset within the list changed (placement for hosts that paint).
    virtual void placeItem(Handle, double /*layoutOffset*/) {}
    // A temporary measurement: by default build, lay out, destroy.
    virtual double measureItem(int index, double crossAxisExtent);
};

// The layout object of the large list: builds and keeps only the items in and near the visible
// area, places all others by their extents, and corrects the scroll position so that what is on
// screen stays still while estimates become measurements.
class RenderZynSliverList : public Sliver, public ExtentManagerDelegate, public ExtentPrecalculationPolicyDelegate {
public:
    static constexpr double kDefaultEstimate = 100.0;

    struct Child {
        int index = 0;
        double layoutOffset = 0;
        bool hasOffset = false;
        double extent = 0;
        ItemHost::Handle handle = nullptr;
        double end() const { return layoutOffset + extent; }
    };

    struct ChildScrollOffsetEstimation {
        int index = 0;
        double offset = 0;
        double extent = 0;
        double precedingScrollExtent = 0;
        bool hasRect = false;
        double alignment = 0;
        std::optional<double> revealedOffset;
    };

    explicit RenderZynSliverList(ItemHost& host);
    ~RenderZynSliverList() override;

    RenderZynSliverList* asSliverList() override { return this; }
    ExtentManager& extentManager() { return manager_; }
    std::uint32_t identity() const { return identity_; }
    std::string id() const { return hex8(identity_); }

    void setExtentPrecalculationPolicy(ExtentPrecalculationPolicy* policy);
    ExtentPrecalculationPolicy* extentPrecalculationPolicy() const { return policy_; }
    void setLayoutKeptAlive(bool value) { layoutKeptAlive_ = value; }

    const std::deque<Child>& children() const { return children_; }
    const std::map<int, Child>& keptAlive() const { return keptAlive_; }
    bool underflow() const { return underflow_; }
    const std::optional<ChildScrollOffsetEstimation>& childScrollOffsetEstimation() const { return estimation_; }
    void clearChildScrollOffsetEstimation() { estimation_.reset(); }
    // The item count may have changed: lay out again.
    void markItemsChanged() { markNeedsLayout(); }
    // The host's items moved between indices (items inserted or removed before them, or moved):
    // each built item, kept-alive ones too, goes to the index `newIndexOf` gives it (none: its
    // item has gone). The built run keeps its indices and where it starts; an index in it whose
    // item was not built gets a new one (after the items left over were destroyed, so a pooling
    // host serves it from them); built items now outside the run are kept alive where the host
    // wants them, else destroyed. Laid out again at the next layout.
    void itemsMoved(const std::function<std::optional<int>(ItemHost::Handle)>& newIndexOf);

    std::optional<int> indexForOffset(double offset) { return manager_.indexForOffset(offset); }
    double offsetForIndex(int index) { return manager_.offsetForIndex(index); }

    // ExtentManagerDelegate
    double estimateExtentForItem(std::optional<int> index) override;
    double getOffsetToReveal(int index, double alignment, bool estimationOnly) override;

    // Step 2 of creating a pass.
    void sanitizeChildScrollOffsetEstimation(Viewport& viewport);

protected:
    SliverGeometry performLayout() override;

private:
    SliverGeometry performLayoutInner();
    LayoutPass& layoutPass();
    ZynSliverListLayoutBudget& frameLayoutBudget();
    bool shouldPrecalculateExtents(LayoutPass& pass);
    bool shouldSkipExtentPrecalculationForInvisibleList(LayoutPass& pass);
    double calculatePendingLayout(bool allowLeading, LayoutPass& pass, bool shouldPrecalculate);
    double offscreenPrecalculation(LayoutPass& pass);
    void markNeedsLayoutDelayed(LayoutPass& pass);
    double layoutKeptAliveChildren();
    // Destroys the kept-alive items past the end or no longer wanted.
    void releaseKeptAlive(int childCount);
    void updateVisibleChildren(double paint);
    double childScrollOffsetForReveal(int index);
    double actualPrecedingScrollExtent();
    bool buildChild(int index, Child& out);
    void collect(Child& child);
    void shiftChildren(double delta, std::size_t from = 0);
    void place(Child& child);
    SliverGeometry correctionGeometry(double correction);
    void log(LogLevel level, const std::function<std::string()>& build) const;

    ItemHost& host_;
    ExtentManager manager_;
    std::uint32_t identity_;
    ExtentPrecalculationPolicy* policy_ = nullptr;
    bool layoutKeptAlive_ = false;
    std::deque<Child> children_;
    std::map<int, Child> keptAlive_;
    std::optional<SliverConstraints> rememberedConstraints_;
    std::optional<ChildScrollOffsetEstimation> estimation_;
    bool underflow_ = false;
    std::shared_ptr<RenderZynSliverList*> self_;
};

// The separated form: items with a separator between each two.
int separatedChildCount(int itemCount);
// Whether child `i` is an item (else a separator), and the item or separator index it shows.
bool separatedIsItem(int childIndex);
int separatedIndex(int childIndex);
// The semantic index of child `i`: the item index, none for separators.
std::optional<int> separatedSemanticIndex(int childIndex);

}  // namespace kit::sliver
