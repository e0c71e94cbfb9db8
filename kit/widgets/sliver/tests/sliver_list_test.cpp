#include "kit/async/exception.h"
#include "kit/widgets/sliver/list_controller.h"
#include "kit/widgets/sliver/sliver_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace kit::sliver {
namespace {

// Items whose heights come from a function of index and width; counts what is built.
struct FakeItems : ItemHost {
    int count = 0;
    std::function<double(int, double)> height = [](int, double) { return 100.0; };
    std::set<int> keepAlive;
    int built = 0, destroyed = 0, measured = 0;
    std::vector<int> measuredOrder;
    std::int64_t* stopwatch = nullptr;
    std::int64_t microsPerMeasurement = 0;
    struct Item {
        int index;
        double offset = -1;
    };
    std::vector<std::unique_ptr<Item>> live;

    int childCount() override { return count; }
    Handle createItem(int index) override {
        if (index < 0 || index >= count) return nullptr;
        ++built;
        live.push_back(std::make_unique<Item>(Item{index}));
        return live.back().get();
    }
    double layoutItem(Handle item, double width) override { return height(static_cast<Item*>(item)->index, width); }
    void destroyItem(Handle item) override {
        ++destroyed;
        std::erase_if(live, [item](const auto& p) { return p.get() == item; });
    }
    bool wantsKeepAlive(Handle item) override { return keepAlive.count(static_cast<Item*>(item)->index) > 0; }
    void placeItem(Handle item, double offset) override { static_cast<Item*>(item)->offset = offset; }
    double measureItem(int index, double width) override {
        ++measured;
        measuredOrder.push_back(index);
        if (stopwatch) *stopwatch += microsPerMeasurement;
        return height(index, width);
    }
};

struct Lines {
    std::vector<std::pair<LogLevel, std::string>> lines;
    bool has(LogLevel level, const std::string& prefix) const {
        for (const auto& [l, text] : lines)
            if (l == level && text.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

struct Fixture {
    ManualSliverEnvironment env;
    Viewport viewport{env};
    Lines log;
    std::int64_t micros = 0;
    Fixture(double width = 400, double height = 600) {
        env.stopwatch = [this] { return micros; };
        env.log.sink = [this](LogLevel level, const std::string& text) { log.lines.emplace_back(level, text); };
        viewport.setSize(width, height);
    }
    void frame() { env.runFrame(); }
    void settle() { env.settle(); }
};

// The on-screen top of item `index` of a list that is the viewport's first segment.
double screenTop(RenderZynSliverList& list, Viewport&, int index) {
    for (const auto& child : list.children())
        if (child.index == index) return list.paintOffset() + child.layoutOffset - list.constraints().scrollOffset;
    return NAN;
}

TEST(SliverList, EmptyListReportsNothingAndUnderflows) {
    Fixture f;
    FakeItems items;
    RenderZynSliverList list(items);
    f.viewport.setSlivers({&list});
    f.frame();
    EXPECT_EQ(list.geometry().scrollExtent, 0);
    EXPECT_TRUE(list.underflow());
    EXPECT_EQ(items.built, 0);
    EXPECT_EQ(list.extentManager().visibleRange(), std::nullopt);
}

TEST(SliverList, BuildsOnlyTheCacheAreaOf100000Rows) {
    Fixture f;
    FakeItems items;
    items.count = 100'000;
    items.height = [](int i, double) { return 20.0 + (i % 4) * 17; };
    RenderZynSliverList list(items);
    f.viewport.setSlivers({&list});
    f.frame();
    // 600 visible + 250 cache after it, rows of 20..71 px: a few dozen rows, never thousands.
    EXPECT_LT(items.built, 60);
    EXPECT_EQ(list.children().front().index, 0);
    EXPECT_GE(list.children().back().end(), 850);
    EXPECT_EQ(list.extentManager().visibleRange()->first, 0);
    EXPECT_NEAR(list.geometry().scrollExtent, list.extentManager().totalExtent(), 1e-9);
    EXPECT_EQ(list.extentManager().numberOfItemsWithEstimatedExtent(), 100'000 - static_cast<int>(list.children().size()));
}

TEST(SliverList, JumpFarAwayStartsAtTheEstimatedItem) {
    Fixture f;
    FakeItems items;
    items.count = 1000;
    RenderZynSliverList list(items);
    f.viewport.setSlivers({&list});
    f.frame();
    f.viewport.jumpTo(5000);
    f.frame();
    EXPECT_TRUE(f.log.has(LogLevel::Fine, "Adding initial child with index 50"));
    EXPECT_EQ(list.extentManager().visibleRange()->first, 50);
}

TEST(SliverList, MeasuredPrecedingItemKeepsScreenStill) {
    // Items before 50 measure 60 instead of the estimated 100: each preceding child moves the
    // later ones up and the viewport follows, so item 50 stays at the top of the screen.
    Fixture f;
    FakeItems items;
    items.count = 1000;
    items.height = [](int, double) { return 60.0; };
    RenderZynSliverList list(items);
    f.viewport.setSlivers({&list});
    f.viewport.jumpTo(5000);  // never laid out at 0: everything is an estimate
    f.frame();
    EXPECT_TRUE(f.log.has(LogLevel::Finest, "Adding preceding child with index 49 extent: 60.0 (-40.0 correction)"));
    EXPECT_TRUE(f.log.has(LogLevel::Fine, "Scroll offset correction: -"));
    EXPECT_EQ(list.extentManager().visibleRange()->first, 50);
    EXPECT_DOUBLE_EQ(screenTop(list, f.viewport, 50), 0.0);
}

TEST(SliverList, ScrollingUpThroughUnmeasuredRowsKeepsTheTopRowStill) {
    Fixture f;
    FakeItems items;
    items.count = 100'000;
    items.height = [](int i, double) { return 30.0 + (i * 7919 % 5) * 20; };
    RenderZynSliverList list(items);
    f.viewport.setSlivers({&list});
    f.viewport.jumpTo(4'000'000);
    f.settle();
    for (int step = 0; step < 60; ++step) {
        const int top = list.extentManager().visibleRange()->first;
        const double before = screenTop(list, f.viewport, top);
        f.viewport.jumpTo(f.viewport.pixels() - 40);
        f.settle();
        EXPECT_NEAR(screenTop(list, f.viewport, top), before + 40, 1e-6) << "step " << step << " item " << top;
    }
}

TEST(SliverList, ItemZeroNotAtZeroIsShiftedAndCorrected) {
    Fixture f;
    FakeItems items;
    items.count = 50;
    items.height = [](int, double) { return 50.0; };
    RenderZynSliverList list(items);
    f.viewport.setSlivers({&list});
    f.viewport.jumpTo(200);  // estimate: item 2 at 200; items 0, 1 then measure 50 each
    f.settle();
    EXPECT_EQ(list.children().front().index, 0);
    EXPECT_EQ(list.children().front().layoutOffset, 0);
    EXPECT_DOUBLE_EQ(f.viewport.pixels(), 100);  // item 2's true offset
    EXPECT_DOUBLE_EQ(screenTop(list, f.viewport, 2), 0.0);
}

TEST(SliverList, WidthChangeMarksAllDirtyAndKeepsFirstWholeVisibleItem) {
    Fixture f;
    FakeItems items;
    items.count = 200;
    items.height = [](int i, double width) { return (i % 3 + 1) * 12000.0 / width; };
    RenderZynSliverList list(items);
    f.viewport.setSlivers({&list});
    f.frame();
    f.viewport.jumpTo(1000);
    f.settle();
    int anchor = -1;
    double before = 0;
    for (const auto& child : list.children())
        if (child.layoutOffset >= f.viewport.pixels()) {
            anchor = child.index;
            before = screenTop(list, f.viewport, anchor);
            break;
        }
    ASSERT_GE(anchor, 0);
    f.viewport.setSize(300, 600);
    f.frame();
    EXPECT_NEAR(screenTop(list, f.viewport, anchor), before, 1e-6);
    EXPECT_GT(list.extentManager().numberOfItemsWithEstimatedExtent(), 0);
}

TEST(SliverList, AnchoredAtEndKeepsTheLastItemAtTheBottom) {
    Fixture f;
    FakeItems items;
    items.count = 1000;
    items.height = [](int, double) { return 70.0; };
    RenderZynSliverList list(items);
    f.viewport.setSlivers({&list});
    f.viewport.jumpTo(1e9);  // clamped to the end by layout
    f.settle();
    ASSERT_EQ(list.children().back().index, 999);
    const double bottom = screenTop(list, f.viewport, 999) + 70;
    EXPECT_NEAR(bottom, 600, 1e-6);
    EXPECT_NEAR(f.viewport.pixels(), f.viewport.maxScrollExtent(), 1e-9);
    EXPECT_TRUE(f.log.has(LogLevel::Fine, "Adjusting correction for extent change by "));
}

TEST(SliverList, SmallCorrectionsAreDropped) {
    Fixture f;
    FakeItems items;
    items.count = 100;
    items.height = [](int i, double) { return i == 4 ? 100.0 + 1e-12 : 100.0; };
    RenderZynSliverList list(items);
    f.viewport.setSlivers({&list});
    f.viewport.jumpTo(1000);
    f.settle();
    for (const auto& [level, text] : f.log.lines) EXPECT_EQ(text.find("Scroll offset correction"), std::string::npos) << text;
}

TEST(SliverList, KeptAliveItemsAreLaidOutAndPlacedByPrefixSums) {
    Fixture f;
    FakeItems items;
    items.count = 100;
    double grow = 0;
    items.height = [&grow](int i, double) { return i == 1 ? 100.0 + grow : 100.0; };
    items.keepAlive = {1, 3};
    RenderZynSliverList list(items);
    list.setLayoutKeptAlive(true);
    f.viewport.setSlivers({&list});
    f.frame();
    f.viewport.jumpTo(3000);
    f.settle();
    ASSERT_EQ(list.keptAlive().size(), 2u);
    grow = 10;
    const double pixels = f.viewport.pixels();
    f.viewport.markNeedsLayout();
    f.frame();
    EXPECT_TRUE(f.log.has(LogLevel::Finer, "Correction due to kept alive children: 10.0"));
    EXPECT_DOUBLE_EQ(f.viewport.pixels(), pixels + 10);
    EXPECT_DOUBLE_EQ(list.keptAlive().at(1).layoutOffset, 100);
    EXPECT_DOUBLE_EQ(list.keptAlive().at(3).layoutOffset, 310);
}

TEST(SliverList, ListOutsideViewportFailsWithStateError) {
    FakeItems items;
    items.count = 3;
    RenderZynSliverList list(items);
    EXPECT_THROW(list.layout(SliverConstraints{}), StateError);
    EXPECT_THROW(list.getOffsetToReveal(0, 0, false), StateError);
    ListController controller;
    EXPECT_THROW((void)controller.visibleRange(), StateError);
}

struct JumpCase {
    int index;
    double alignment;
};

class JumpToItem : public testing::TestWithParam<JumpCase> {};

TEST_P(JumpToItem, SettlesExactlyAtTheAlignmentOrTheRangeEnd) {
    const JumpCase c = GetParam();
    Fixture f(400, 600);
    FakeItems items;
    items.count = 100'000;
    items.height = [](int i, double) { return 24.0 + (i * 2654435761u % 97); };
    RenderZynSliverList list(items);
    ListController controller;
    controller.setDelegate(&list.extentManager());
    f.viewport.setSlivers({&list});
    f.frame();
    controller.jumpToItem(c.index, f.viewport, c.alignment);
    f.settle();
    const double height = items.height(c.index, 400);
    const double top = screenTop(list, f.viewport, c.index);
    const double wanted = (600 - height) * c.alignment;
    const double pixels = f.viewport.pixels();
    if (pixels <= 0 || pixels >= f.viewport.maxScrollExtent()) {
        // At a range end: the item is on screen and the position is exactly at that end.
        EXPECT_TRUE(pixels == 0 || std::abs(pixels - f.viewport.maxScrollExtent()) < 1e-9);
        EXPECT_GE(top, -1e-9);
        EXPECT_LE(top + height, 600 + 1e-9);
    } else {
        EXPECT_NEAR(top, wanted, 1e-6);
    }
    // The range end really is where it should be: the item beyond it would need a position past it.
    if (c.index == 0 && c.alignment == 0) {
        EXPECT_EQ(pixels, 0);
    }
    if (c.index == 99'999 && c.alignment == 1) {
        EXPECT_NEAR(top + height, 600, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, JumpToItem,
                         testing::Values(JumpCase{0, 0}, JumpCase{0, 0.5}, JumpCase{0, 1}, JumpCase{1, 0},
                                         JumpCase{1, 0.5}, JumpCase{1, 1}, JumpCase{500, 0}, JumpCase{500, 0.5},
                                         JumpCase{500, 1}, JumpCase{50'000, 0}, JumpCase{50'000, 0.5},
                                         JumpCase{50'000, 1}, JumpCase{99'999, 0}, JumpCase{99'999, 0.5},
                                         JumpCase{99'999, 1}));

TEST(ListControllerTest, JumpAtTheEdgesDoesNothingAndVisibleRangeFollows) {
    Fixture f;
    FakeItems items;
    items.count = 1000;
    RenderZynSliverList list(items);
    ListController controller;
    controller.setDelegate(&list.extentManager());
    int heard = 0;
    controller.addListener([&] { ++heard; });
    f.viewport.setSlivers({&list});
    f.frame();
    EXPECT_GT(heard, 0);
    EXPECT_EQ(controller.visibleRange(), (ItemRange{0, 5}));
    controller.jumpToItem(0, f.viewport, 0);
    EXPECT_FALSE(list.childScrollOffsetEstimation() == std::nullopt);  // the reveal recorded it...
    EXPECT_FALSE(f.viewport.needsLayout() && f.viewport.pixels() != 0);  // ...but did not move
    f.settle();
    controller.jumpToItem(3, f.viewport, 0);
    f.settle();
    EXPECT_EQ(controller.visibleRange(), (ItemRange{3, 8}));
}

TEST(ListControllerTest, EstimationOnlyRevealsLeaveNoEstimation) {
    Fixture f;
    FakeItems items;
    items.count = 1000;
    RenderZynSliverList list(items);
    f.viewport.setSlivers({&list});
    f.frame();
    for (int i : {10, 500, 999}) EXPECT_DOUBLE_EQ(list.extentManager().getOffsetToReveal(i, 0, true), i * 100.0);
    EXPECT_EQ(list.childScrollOffsetEstimation(), std::nullopt);
}

TEST(ListControllerTest, ControllerMovedToAnotherListServesTheNewOne) {
    Fixture f;
    FakeItems a, b;
    a.count = 100;
    b.count = 100;
    RenderZynSliverList first(a), second(b);
    ListController controller;
    controller.setDelegate(&first.extentManager());
    controller.setDelegate(&second.extentManager());
    controller.unsetDelegate(&first.extentManager());  // not the attached one: ignored
    EXPECT_EQ(controller.attachedManager(), &second.extentManager());
    f.viewport.setSlivers({&second});
    f.frame();
    EXPECT_EQ(controller.visibleRange(), (ItemRange{0, 5}));
}

TEST(ListControllerTest, AnimationLandsExactlyAndStopsWhenTheViewportGoes) {
    auto f = std::make_unique<Fixture>();
    FakeItems items;
    items.count = 10'000;
    items.height = [](int i, double) { return 40.0 + i % 7 * 10; };
    RenderZynSliverList list(items);
    f->viewport.setSlivers({&list});
    f->frame();
    AnimateToItem animation(list.extentManager(), f->viewport, 300, 0);
    EXPECT_DOUBLE_EQ(animation.estimatedDistance(), list.extentManager().offsetForIndex(300));
    for (double t : {0.25, 0.5, 0.75}) {
        ASSERT_TRUE(animation.tick(t));
        f->settle();
        EXPECT_EQ(list.childScrollOffsetEstimation(), std::nullopt);  // intermediate ticks estimate only
    }
    ASSERT_TRUE(animation.tick(1.0));
    f->settle();
    EXPECT_NEAR(screenTop(list, f->viewport, 300), 0, 1e-6);

    AnimateToItem again(list.extentManager(), f->viewport, 20, 0);
    f->viewport.setSlivers({});
    f.reset();
    EXPECT_FALSE(again.tick(0.5));  // the viewport is gone: never touched
}

TEST(SliverLayoutPass, TwoListsShareOnePassInTreeOrder) {
    Fixture f;
    FakeItems a, b;
    a.count = 3;
    b.count = 3;
    RenderZynSliverList first(a), second(b);
    BoxRowsSliver rows({50});
    f.viewport.setSlivers({&first, &rows, &second});
    f.frame();
    EXPECT_TRUE(f.log.has(LogLevel::Fine, "Begin layout pass (2 ZynSliverList instances)"));
    int begins = 0;
    for (const auto& [level, text] : f.log.lines) begins += text.rfind("Begin layout pass", 0) == 0;
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(f.viewport.sliverLists(), (std::vector<RenderZynSliverList*>{&first, &second}));
    EXPECT_EQ(second.paintOffset(), 350);
    EXPECT_EQ(f.viewport.layoutPass(), nullptr);  // forgotten at the end of the frame
}

TEST(SliverLayoutPass, PrecalculationOrderAndBudget) {
    // Without any measurement, it starts at the last item and walks backward; after item 10 with
    // 9 and 11 measured, the next step measures 8 and 12.
    {
        Fixture f;
        FakeItems items;
        items.count = 30;
        AlwaysPrecalculate policy;  // outlives the list that uses it
        RenderZynSliverList list(items);
        list.setExtentPrecalculationPolicy(&policy);
        BoxRowsSliver rows({5000});
        f.viewport.setSlivers({&rows, &list});  // the list lies beyond the cache area
        f.frame();
        ASSERT_GE(items.measuredOrder.size(), 3u);
        EXPECT_EQ(items.measuredOrder[0], 29);
        EXPECT_EQ(items.measuredOrder[1], 28);
        EXPECT_EQ(items.measuredOrder[2], 27);
    }
    {
        Fixture f;
        FakeItems items;
        items.count = 30;
        AlwaysPrecalculate policy;
        RenderZynSliverList list(items);
        BoxRowsSliver rows({5000});
        f.viewport.setSlivers({&rows, &list});  // off screen and without a policy: nothing measured
        f.frame();
        auto& extents = list.extentManager().extentList();
        extents.setExtent(9, 100);
        extents.setExtent(11, 100);
        extents.setExtent(10, 100);
        list.setExtentPrecalculationPolicy(&policy);
        f.frame();
        ASSERT_GE(items.measuredOrder.size(), 2u);
        EXPECT_EQ(items.measuredOrder[0], 8);
        EXPECT_EQ(items.measuredOrder[1], 12);
    }
    {
        // Each measurement costs 1 ms: the 3 ms budget stops after the check that finds it spent.
        Fixture f;
        FakeItems items;
        items.count = 100;
        items.stopwatch = &f.micros;
        items.microsPerMeasurement = 1000;
        AlwaysPrecalculate policy;  // outlives the list that uses it
        RenderZynSliverList list(items);
        list.setExtentPrecalculationPolicy(&policy);
        BoxRowsSliver rows({50'000});
        f.viewport.setSlivers({&rows, &list});
        f.frame();
        EXPECT_EQ(items.measured, 3);
        EXPECT_TRUE(f.log.has(LogLevel::Finer, "Did not manage to calculate extents within budget. Scheduling layout pass."));
        EXPECT_TRUE(f.env.hasPendingFrame());  // the delayed re-layout asked for the next frame
        f.frame();
        EXPECT_EQ(items.measured, 6);  // a fresh budget in the next frame
    }
}

TEST(SliverLayoutPass, ListWithoutPolicyNeverMeasuresOffScreenItems) {
    Fixture f;
    FakeItems items;
    items.count = 100;
    RenderZynSliverList list(items);
    BoxRowsSliver rows({50'000});
    f.viewport.setSlivers({&rows, &list});
    f.frame();
    EXPECT_EQ(items.measured, 0);
    EXPECT_TRUE(f.log.has(LogLevel::Finer, "Did not reach this sliver, reporting extent 10000.0 (has dirty items: true)"));
}

TEST(SliverLayoutPass, OffScreenListDefersToAVisibleOne) {
    Fixture f;
    FakeItems visible, hidden;
    visible.count = 100;
    hidden.count = 100;
    AlwaysPrecalculate policy;
    RenderZynSliverList first(visible), second(hidden);
    first.setExtentPrecalculationPolicy(&policy);
    second.setExtentPrecalculationPolicy(&policy);
    visible.stopwatch = &f.micros;
    visible.microsPerMeasurement = 5000;  // the visible list spends the frame's budget at once
    f.viewport.setSlivers({&first, &second});
    f.frame();
    EXPECT_TRUE(f.log.has(LogLevel::Finer, "Want to precalculate extents but there is visibile that has higher priority."));
    EXPECT_EQ(hidden.measured, 0);
}

TEST(Viewport, CorrectionCycleIsCappedAtTen) {
    // A segment that always asks for a correction: the viewport stops after ten cycles and logs.
    struct Restless : Sliver {
        SliverGeometry performLayout() override {
            SliverGeometry g;
            g.scrollOffsetCorrection = 1;
            return g;
        }
    } restless;
    Fixture f;
    f.viewport.setSlivers({&restless});
    f.frame();
    EXPECT_EQ(f.viewport.lastLayoutCycles(), Viewport::kMaxLayoutCycles);
    EXPECT_TRUE(f.log.has(LogLevel::Severe, "Viewport layout did not settle after 10 cycles"));
    EXPECT_FALSE(f.env.hasPendingFrame());  // it does not spin into the next frame either
}

TEST(Viewport, PinnedHeaderOverlapsWhatFollowsAndCacheNeverStartsBeforeContent) {
    Fixture f;
    PinnedHeaderSliver header(56, 120);
    BoxRowsSliver rows(std::vector<double>(40, 50));
    f.viewport.setSlivers({&header, &rows});
    f.frame();
    EXPECT_EQ(rows.constraints().cacheOrigin, 0);  // at the top: no cache before the content
    EXPECT_EQ(header.currentExtent(), 120);
    f.viewport.jumpTo(300);
    f.frame();
    EXPECT_EQ(header.currentExtent(), 56);
    EXPECT_EQ(rows.constraints().overlap, 56);
    EXPECT_EQ(rows.constraints().cacheOrigin, -180);  // 250 before, but not before the rows' start
    EXPECT_EQ(header.paintOffset(), 0);
    // Revealing a row leaves room for the pinned header.
    const RevealedOffset r = f.viewport.offsetToReveal(&rows, rows.rowOffset(10), 50, 0);
    EXPECT_EQ(r.offset, 120 + 500 - 56);
}

TEST(SliverHybridStackTest, BoxesCoverTheContentAndScrollWithIt) {
    Fixture f;
    BoxRowsSliver content(std::vector<double>(10, 100));
    ScrollingBoxConstraints seen;
    double seenOffset = 1;
    SliverHybridStack stack(&content, [&](const ScrollingBoxConstraints& c, double offset) {
        seen = c;
        seenOffset = offset;
    });
    f.viewport.setSlivers({&stack});
    f.viewport.jumpTo(300);
    f.frame();
    EXPECT_EQ(seen, (ScrollingBoxConstraints{400, 400, 1000, 1000, 300}));
    EXPECT_EQ(seenOffset, -300);
    SliverHybridStack empty(nullptr, {});
    f.viewport.setSlivers({&empty});
    f.frame();
    EXPECT_EQ(empty.geometry().scrollExtent, 0);
    EXPECT_FALSE(empty.geometry().visible);
}

TEST(SeparatedList, ChildCountAndSemanticIndices) {
    EXPECT_EQ(separatedChildCount(0), 0);
    EXPECT_EQ(separatedChildCount(1), 1);
    EXPECT_EQ(separatedChildCount(3), 5);
    struct Case {
        int child;
        bool item;
        int index;
    };
    for (const Case& c : {Case{0, true, 0}, Case{1, false, 0}, Case{2, true, 1}, Case{3, false, 1}, Case{4, true, 2}}) {
        EXPECT_EQ(separatedIsItem(c.child), c.item);
        EXPECT_EQ(separatedIndex(c.child), c.index);
        EXPECT_EQ(separatedSemanticIndex(c.child), c.item ? std::optional<int>(c.index) : std::nullopt);
    }
}

TEST(SliverLog, DistancesAndLevels) {
    EXPECT_EQ(formatDistance(5000), "5000.0");
    EXPECT_EQ(formatDistance(-40), "-40.0");
    EXPECT_EQ(formatDistance(0.1234567), "0.12346");
    EXPECT_EQ(formatDistance(2.5), "2.5");
    int built = 0;
    SliverLog log;
    log.sink = [](LogLevel, const std::string&) {};
    log.enabled = [](LogLevel level) { return level >= LogLevel::Fine; };
    log.at(LogLevel::Finest, [&] { ++built; return std::string(); });
    EXPECT_EQ(built, 0);  // the text is not built when the level is off
    log.at(LogLevel::Fine, [&] { ++built; return std::string(); });
    EXPECT_EQ(built, 1);
}

}  // namespace
}  // namespace kit::sliver

namespace kit::sliver {
namespace {

// A list of 1000 rows that measure 60 (estimated 100), steered by a controller, laid out once.
struct SteeredList {
    Fixture f;
    FakeItems items;
    std::unique_ptr<RenderZynSliverList> list;
    ListController controller;
    SteeredList() {
        items.count = 1000;
        items.height = [](int, double) { return 60.0; };
        list = std::make_unique<RenderZynSliverList>(items);
        controller.setDelegate(&list->extentManager());
        f.viewport.setSlivers({list.get()});
        f.frame();
    }
};

// Every line the list writes, each at its level, from the situations that write it.
TEST(SliverLog, EachLineAtItsLevel) {
    Lines all;
    auto keep = [&all](const Fixture& f) { all.lines.insert(all.lines.end(), f.log.lines.begin(), f.log.lines.end()); };
    {
        // A first layout, then a jump far down: the rows on screen fall out of the cache.
        Fixture f;
        FakeItems items;
        items.count = 1000;
        items.height = [](int, double) { return 60.0; };
        RenderZynSliverList list(items);
        f.viewport.setSlivers({&list});
        f.frame();
        f.viewport.jumpTo(20'000);
        f.frame();
        keep(f);
    }
    {
        // Jumps to an item by its estimate; one whose position the user changes before the frame.
        SteeredList steered;
        Fixture& f = steered.f;
        ListController& controller = steered.controller;
        controller.jumpToItem(500, f.viewport, 0.5);  // centred: its measured height moves it
        f.settle();
        controller.jumpToItem(900, f.viewport, 0);
        f.viewport.jumpTo(f.viewport.pixels() + 500);
        f.settle();
        controller.jumpToItem(10, f.viewport, std::nan(""));  // no finite offset: a warning
        f.settle();
        keep(f);
    }
    {
        // A measured list above the screen, scrolled past before it was ever laid out: measuring it
        // corrects the offset; then the visible list below measures the rows before its own.
        Fixture f;
        FakeItems above, below;
        above.count = 100;
        below.count = 1000;
        above.height = below.height = [](int, double) { return 60.0; };
        AlwaysPrecalculate policy;
        RenderZynSliverList first(above), second(below);
        first.setExtentPrecalculationPolicy(&policy);
        second.setExtentPrecalculationPolicy(&policy);
        f.viewport.setSlivers({&first, &second});
        f.viewport.jumpTo(30'000);
        f.settle();
        keep(f);
    }
    {
        // Corrections pile up past three in one pass: each list scrolled past measures itself in
        // a cycle of its own and corrects the offset, until the last one has to wait.
        Fixture f;
        AlwaysPrecalculate policy;
        std::vector<std::unique_ptr<FakeItems>> items;
        std::vector<std::unique_ptr<RenderZynSliverList>> lists;
        std::vector<Sliver*> slivers;
        for (int i = 0; i < 6; ++i) {
            items.push_back(std::make_unique<FakeItems>());
            items.back()->count = i < 5 ? 100 : 1000;
            items.back()->height = [](int, double) { return 60.0; };
            lists.push_back(std::make_unique<RenderZynSliverList>(*items.back()));
            if (i < 5) lists.back()->setExtentPrecalculationPolicy(&policy);
            slivers.push_back(lists.back().get());
        }
        f.viewport.setSlivers(slivers);
        f.viewport.jumpTo(60'000);
        f.frame();
        keep(f);
    }
    {
        // A segment above the list that, after its first layout, corrects in every cycle: the
        // frame stops after ten without reaching the list, whose constraints are then older than
        // the segment's geometry when the list is asked to reveal an item.
        struct LaterRestless : Sliver {
            int calls = 0;
            SliverGeometry performLayout() override {
                SliverGeometry g;
                if (calls++ == 0) g.scrollExtent = g.maxPaintExtent = g.paintExtent = g.layoutExtent = 500;
                else g.scrollOffsetCorrection = 1;
                return g;
            }
        } restless;
        Fixture f;
        FakeItems items;
        items.count = 100;
        RenderZynSliverList list(items);
        ListController controller;
        controller.setDelegate(&list.extentManager());
        f.viewport.setSlivers({&restless, &list});
        f.frame();
        f.viewport.markNeedsLayout();
        f.frame();
        (void)controller.getOffsetToReveal(3, 0);
        keep(f);
    }
    struct Line {
        LogLevel level;
        const char* start;
    };
    for (const Line& line : {
             Line{LogLevel::Fine, "Begin layout pass (1 ZynSliverList instances)"},
             Line{LogLevel::Fine, "Laying out "},
             Line{LogLevel::Fine, "Have geometry for "},
             Line{LogLevel::Fine, "Adding initial child with index "},
             Line{LogLevel::Finer, "Garbage collection: "},
             Line{LogLevel::Finest, "Adding preceding child with index "},
             Line{LogLevel::Fine, "Scroll offset correction: "},
             Line{LogLevel::Finer, "Spent "},
             Line{LogLevel::Warning, "getOffsetToReveal returned non-finite value."},
         }) {
        EXPECT_TRUE(all.has(line.level, line.start)) << line.start;
    }
    // The reasons of the corrections, and the lines only some situations write.
    auto contains = [&all](LogLevel level, const std::string& part) {
        for (const auto& [l, text] : all.lines)
            if (l == level && text.find(part) != std::string::npos) return true;
        return false;
    };
    for (const char* part : {" remembering estimated offset ", "Constraints have outdated preceding scroll extent 500.0, actual is ", "Viewport scroll offset changed since estimation. Discarding",
                             "(reason: jumping to estimated offset, index ", "(reason: async layout of scrolled-away slivers",
                             "(reason: accumulated while laying out cache area)",
                             "(reason: layout correction of invisible items or kept alive children)"}) {
        EXPECT_TRUE(contains(LogLevel::Fine, part)) << part;
    }
    for (const char* part : {"Scrolled past this sliver, reporting extent ",
                             "Want to precalculate extents but correction count is too high high ("}) {
        EXPECT_TRUE(contains(LogLevel::Finer, part)) << part;
    }
    // Nothing is written at a level other than the one its text belongs to.
    for (const auto& [level, text] : all.lines) {
        if (text.rfind("Scroll offset correction: ", 0) == 0 || text.rfind("Laying out ", 0) == 0) {
            EXPECT_EQ(level, LogLevel::Fine) << text;
        }
        if (text.rfind("Garbage collection: ", 0) == 0 || text.rfind("Spent ", 0) == 0) {
            EXPECT_EQ(level, LogLevel::Finer) << text;
        }
    }
}

}  // namespace
}  // namespace kit::sliver

namespace kit::sliver {
namespace {

TEST(ListControllerTest, JumpWithoutAFiniteOffsetLeavesTheListWhereItIs) {
    // The refused jump noted where the item was estimated to be, as every reveal does; left armed,
    // that note would make the next layout walk back to the item, measuring every row on the
    // way, and move the list.
    SteeredList steered;
    Fixture& f = steered.f;
    FakeItems& items = steered.items;
    RenderZynSliverList& list = *steered.list;
    ListController& controller = steered.controller;
    f.viewport.jumpTo(60'000);
    f.settle();
    const double before = f.viewport.pixels();
    const int measured = items.measured + items.built;
    f.log.lines.clear();
    controller.jumpToItem(10, f.viewport, std::nan(""));
    EXPECT_TRUE(f.log.has(LogLevel::Warning, "getOffsetToReveal returned non-finite value."));
    EXPECT_EQ(list.childScrollOffsetEstimation(), std::nullopt);
    f.viewport.markNeedsLayout();
    f.settle();
    EXPECT_EQ(f.viewport.pixels(), before);
    EXPECT_LT(items.measured + items.built - measured, 5);
}

}  // namespace
}  // namespace kit::sliver
