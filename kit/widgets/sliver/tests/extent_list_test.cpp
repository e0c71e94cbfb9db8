/*
 * Exercises ExtentList, the growable buffer and Fenwick tree types beside it, and ExtentManager
 * with cases small enough to add up by hand. A typical list case resizes with a fixed estimate,
 * which makes the new items dirty, turns some of them into measured ones through setExtent, and
 * then compares total, offsets, dirty count and clean range. The manager case wraps such changes
 * in performLayout and counts listener calls. Cases build their own objects and share just the two
 * helpers at the top, so they don't depend on the order they run in.
 */
#include "kit/widgets/sliver/extent_list.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kit::sliver {
namespace {

struct FixedDelegate : ExtentManagerDelegate {
    double estimate = 100.0;
    double estimateExtentForItem(std::optional<int>) override { return estimate; }
    // No case here asks for an offset to reveal, so a constant is enough to satisfy the interface.
    double getOffsetToReveal(int, double, bool) override { return 0; }
};

// The closure holds its own copy of the value and ignores the index, so items added by one resize
// all start with the same extent.
auto estimateOf(double value) {
    return [value](std::optional<int>) { return value; };
}

TEST(ExtentList, NewListIsEmptyAndAnswersNone) {
    ExtentList list;
    EXPECT_EQ(list.length(), 0);
    EXPECT_EQ(list.totalExtent(), 0);
    EXPECT_EQ(list.dirtyCount(), 0);
    EXPECT_EQ(list.indexForOffset(0), std::nullopt);
    EXPECT_EQ(list.indexForOffset(-5), std::nullopt);
}

TEST(ExtentList, ResizeWithDefaultEstimateAndQueries) {
    ExtentList list;
    list.resize(3, estimateOf(100));
    EXPECT_EQ(list.totalExtent(), 300);
    EXPECT_EQ(list.dirtyCount(), 3);
    EXPECT_EQ(list.offsetForIndex(2), 200);
    struct Case {
        double offset;
        std::optional<int> index;
    };
    // Item ranges are half-open: 100 belongs to item 1, not item 0, and 300, the end of the last
    // item, already belongs to none.
    for (const Case& c : {Case{0, 0}, Case{99.9, 0}, Case{100, 1}, Case{299.9, 2}, Case{300, std::nullopt}, Case{1e9, std::nullopt}})
        EXPECT_EQ(list.indexForOffset(c.offset), c.index) << c.offset;

    // The extents become 100, 40, 100. Item 1 then covers 100 up to but excluding 140, and the
    // clean range is that single item, with both ends inclusive.
    list.setExtent(1, 40);
    EXPECT_TRUE(list.hasTree());
    EXPECT_EQ(list.totalExtent(), 240);
    EXPECT_EQ(list.dirtyCount(), 2);
    EXPECT_EQ(list.cleanRangeStart(), 1);
    EXPECT_EQ(list.cleanRangeEnd(), 1);
    EXPECT_EQ(list.offsetForIndex(2), 140);
    EXPECT_EQ(list.indexForOffset(139.9), 1);
    EXPECT_EQ(list.indexForOffset(140), 2);
}

TEST(ExtentList, ZeroExtentItemsAreSkippedAtTheirOffset) {
    ExtentList list;
    list.resize(2, estimateOf(100));
    // Item 0 now covers nothing, so offset 0 falls to item 1, the first item with some extent
    // there.
    list.setExtent(0, 0);
    EXPECT_EQ(list.indexForOffset(0), 1);
}

TEST(ExtentList, ShrinkingRecountsOrSubtractsToTheSameResult) {
    // 10 -> 3 recounts the kept items, 10 -> 8 subtracts the removed ones.
    for (int newLength : {3, 8}) {
        ExtentList list;
        list.resize(10, estimateOf(100));
        // Even items are measured and odd ones stay estimated. Length 3 gives 10 + 100 + 12 = 222
        // with 1 dirty item; length 8 gives 52 + 400 = 452 with 4.
        for (int i = 0; i < 10; i += 2) list.setExtent(i, 10 + i);
        list.resize(newLength, estimateOf(100));
        double expected = 0;
        int dirty = 0;
        for (int i = 0; i < newLength; ++i) {
            expected += i % 2 == 0 ? 10 + i : 100;
            dirty += i % 2;
        }
        EXPECT_DOUBLE_EQ(list.totalExtent(), expected) << newLength;
        EXPECT_EQ(list.dirtyCount(), dirty) << newLength;
        EXPECT_DOUBLE_EQ(list.offsetForIndex(newLength - 1), expected - list[newLength - 1]);
    }
}

TEST(ExtentList, CleanRangeClearedOrClippedByShrink) {
    ExtentList list;
    list.resize(10, estimateOf(100));
    list.setExtent(8, 50);
    // The only measured item, 8, is cut off, so no clean range may remain that points past the new
    // length.
    list.resize(5, estimateOf(100));
    EXPECT_EQ(list.cleanRangeStart(), std::nullopt);
    EXPECT_EQ(list.cleanRangeEnd(), std::nullopt);

    list.resize(10, estimateOf(100));
    list.setExtent(3, 50);
    list.setExtent(4, 50);
    list.setExtent(5, 50);
    list.setExtent(4, 60);  // seed on 4, widened lazily over 3 and 5
    EXPECT_EQ(list.cleanRangeStart(), 3);
    EXPECT_EQ(list.cleanRangeEnd(), 5);
    // The run 3 to 5 loses item 5 but keeps its start, because items 3 and 4 are still measured.
    list.resize(5, estimateOf(100));
    EXPECT_EQ(list.cleanRangeEnd(), 4);
    EXPECT_EQ(list.cleanRangeStart(), 3);
}

TEST(ExtentList, TotalSnapsToZeroWhenDriftIsTiny) {
    ExtentList list;
    list.resize(3, estimateOf(100));
    list.setExtent(0, 0.1);
    list.setExtent(1, 0.2);
    list.setExtent(2, 0.3);
    // Up to here the total has gone from 300 through about 200.1 and 100.3 to 0.6. The check below
    // is exact, so even a tiny rounding rest would fail it.
    list.setExtent(0, 0);
    list.setExtent(1, 0);
    list.setExtent(2, 0);
    EXPECT_EQ(list.totalExtent(), 0.0);  // 0.1 + 0.2 + 0.3 - 0.1 - 0.2 - 0.3 is not 0 in doubles
}

TEST(ExtentList, DriftedTotalAnswersNoneNotLastItem) {
    // The running total above the tree's sums, and spare slots past the length: an offset below
    // the drifted total but past the true sums is past the end.
    ExtentList list;
    list.resize(16, estimateOf(10));
    list.resize(3, estimateOf(10));  // the 16-slot buffer stays, its spare slots still hold 10s
    // The total now reads 35 while the three items end at 30. Offset 31 passes a comparison with
    // the total, yet must give neither item 2 nor spare slot 3.
    list.setTotalExtentForTesting(list.totalExtent() + 5);
    EXPECT_EQ(list.indexForOffset(29.9), 2);
    EXPECT_EQ(list.indexForOffset(31), std::nullopt);

    ExtentList empty;
    empty.setTotalExtentForTesting(1.0);  // drift on an empty list
    EXPECT_EQ(empty.indexForOffset(0.5), std::nullopt);
    EXPECT_EQ(empty.indexForOffset(-1), std::nullopt);
}

TEST(ExtentList, MarkAllDirtyKeepsExtents) {
    ExtentList list;
    list.markAllDirty();
    EXPECT_EQ(list.dirtyCount(), 0);
    list.resize(3, estimateOf(100));
    list.setExtent(0, 30);
    list.markAllDirty();
    EXPECT_EQ(list.dirtyCount(), 3);
    EXPECT_EQ(list[0], 30);
    EXPECT_EQ(list.totalExtent(), 230);
    EXPECT_EQ(list.cleanRangeStart(), std::nullopt);
}

// One item estimated again keeps its extent and the offsets; the clean run known around the last
// set item no longer spans it.
TEST(ExtentList, MarkDirtyKeepsTheExtentAndCutsTheCleanRun) {
    struct Case {
        const char* name;
        std::vector<int> measured;  // set to 50 in this order, the run then widened
        int index;
        std::optional<int> start, end;
        int dirtyAfter;
    };
    // Marking item 5 inside the run 3 to 6 leaves 3 to 4, the part below it, although 6 was set
    // last. In the outside case the run is just 7, the last item set, so marking 3 changes the
    // dirty count but not the run.
    for (const Case& c : {Case{"first of the run", {3, 4, 5, 6}, 3, 4, 6, 7}, Case{"inside", {3, 4, 5, 6}, 5, 3, 4, 7},
                          Case{"last of the run", {3, 4, 5, 6}, 6, 3, 5, 7},
                          Case{"the only one", {4}, 4, std::nullopt, std::nullopt, 10},
                          Case{"outside the run", {3, 4, 7}, 3, 7, 7, 8},
                          Case{"already estimated", {3, 4}, 8, 3, 4, 8}}) {
        ExtentList list;
        list.resize(10, estimateOf(100));
        for (int i : c.measured) list.setExtent(i, 50);
        // The run is widened lazily, so both ends are read first to make markDirty cut a run that
        // is already widened. The results themselves are not needed.
        list.cleanRangeStart();
        list.cleanRangeEnd();
        const double total = list.totalExtent();
        // The offset of the next item includes this item's own extent, so it would shift if
        // markDirty replaced that extent with an estimate.
        const double below = list.offsetForIndex(c.index + 1);
        list.markDirty(c.index);
        list.markDirty(c.index);  // counted once
        EXPECT_TRUE(list.isDirty(c.index)) << c.name;
        EXPECT_EQ(list.dirtyCount(), c.dirtyAfter) << c.name;
        EXPECT_EQ(list.cleanRangeStart(), c.start) << c.name;
        EXPECT_EQ(list.cleanRangeEnd(), c.end) << c.name;
        EXPECT_EQ(list.totalExtent(), total) << c.name;
        EXPECT_EQ(list.offsetForIndex(c.index + 1), below) << c.name;
        // Set again, it is measured and seeds the run.
        const double old = list[c.index];
        list.setExtent(c.index, 20);
        EXPECT_FALSE(list.isDirty(c.index)) << c.name;
        EXPECT_EQ(list.dirtyCount(), c.dirtyAfter - 1) << c.name;
        EXPECT_EQ(list.totalExtent(), total - old + 20) << c.name;
    }
}

TEST(ResizableFloat64List, CapacityGrowsByDoublingAndTrimsNotBelowSixteen) {
    struct Case {
        int from, to, capacity;
    };
    // Expected capacities are the smallest power of two that holds the length, but at least 16.
    // Going from 100 to 64 halves the buffer to 64, while 65 still needs 128.
    for (const Case& c : {Case{0, 16, 16}, Case{0, 17, 32}, Case{0, 100, 128}, Case{100, 10, 16}, Case{100, 64, 64},
                          Case{100, 65, 128}, Case{17, 0, 16}}) {
        ResizableFloat64List list;
        list.resizeWithDefault(c.from, 1.0);
        list.resizeWithDefault(c.to, 2.0);
        EXPECT_EQ(list.capacity(), c.capacity) << c.from << " -> " << c.to;
        EXPECT_EQ(list.length(), c.to);
    }
    ResizableFloat64List list;
    list.resizeWithDefault(10, 1.0);
    list.resizeWithDefault(5, 0);
    EXPECT_EQ(list.buffer()[7], 1.0);  // a shrink that keeps the buffer keeps its old values
    // Indexing is checked against the length, 5, not against the capacity, although the buffer
    // still has a slot there.
    EXPECT_THROW((void)list[5], std::out_of_range);
}

TEST(FenwickTree, MatchesPrefixSums) {
    std::vector<double> values{3, 0, 5, 1, 0, 0, 7, 2, 4};
    FenwickTree tree = FenwickTree::fromList(values);
    double sum = 0;
    // prefixSum(k) adds the first k values, so k runs from 0, the empty sum, through the full
    // size. The guard below stops the last round from reading past the vector.
    for (int k = 0; k <= static_cast<int>(values.size()); ++k) {
        EXPECT_DOUBLE_EQ(tree.prefixSum(k), sum);
        if (k < static_cast<int>(values.size())) sum += values[static_cast<std::size_t>(k)];
    }
    // add takes a difference, not a new value: 5 becomes 1, and the first three values sum to 3 +
    // 0 + 1 = 4.
    tree.add(2, -4);
    EXPECT_DOUBLE_EQ(tree.prefixSum(3), 4);
    EXPECT_EQ(tree.indexForOffset(3.5), 2);  // 3 + 0 <= 3.5 < 3 + 0 + 1
}

TEST(ExtentManager, NotifiesOncePerLayoutThatChangedSomething) {
    // Declared before the manager, so it is destroyed after it.
    FixedDelegate delegate;
    ExtentManager manager(delegate);
    int notified = 0;
    manager.addListener([&] { ++notified; });
    manager.resize(3);
    manager.performLayout([&] { manager.setExtent(0, 100); });  // unchanged extent still counts
    EXPECT_EQ(notified, 1);
    manager.performLayout([&] {});
    EXPECT_EQ(notified, 1);  // nothing changed: both ranges stay none
    manager.performLayout([&] { manager.reportVisibleChildren(ItemRange{0, 2}); });
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(manager.visibleRange(), (ItemRange{0, 2}));
    // An exception leaves performLayout, but the extent set before it still counts as a change, so
    // listeners hear of it once.
    EXPECT_THROW(manager.performLayout([&] {
        manager.setExtent(1, 5);
        throw std::runtime_error("layout failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(manager.visibleRange(), std::nullopt);  // not reported by the failed layout
    // rfind with position 0 tests for a prefix. Only the length of the 8 characters after it is
    // checked, not their content.
    EXPECT_EQ(manager.toString().rfind("ExtentManager ", 0), 0u);
    EXPECT_EQ(manager.toString().size(), std::string("ExtentManager ").size() + 8);
}

}  // namespace
}  // namespace kit::sliver
