#include "ui/quillane/ui/common/drag_and_drop/drop_list_model.h"

#include "kit/async/completer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>

namespace quillane {
namespace {

struct Items final : DropSession {
    int count;
    explicit Items(int n) : count(n) {}
    std::vector<DropItem> items() const override {
        std::vector<DropItem> out;
        for (int i = 0; i < count; ++i) out.push_back(DropItem{std::nullopt, {QStringLiteral("text/uri-list")}, nullptr});
        return out;
    }
};

DropData someData() { return DropData::fromDropSession(Items(1)); }

// A section of 40-high rows at x 0..200 between its two boundary anchors (4 high each).
std::vector<DropAnchorGeometry> rows(std::initializer_list<const char*> ids) {
    std::vector<DropAnchorGeometry> out;
    double y = 0;
    out.push_back({QRectF(0, y, 200, 4), true, {}});
    y += 4;
    for (const char* id : ids) {
        out.push_back({QRectF(0, y, 200, 40), false, QString::fromUtf8(id)});
        y += 40;
    }
    out.push_back({QRectF(0, y, 200, 4), true, {}});
    return out;
}

QString text(const std::optional<DropPlace>& place) {
    if (!place) return QStringLiteral("refused");
    return QStringLiteral("after %1, before %2, line %3")
        .arg(place->dropAfter.value_or("none"), place->dropBefore.value_or("none"),
             place->indicatorOffset ? QString::number(*place->indicatorOffset) : QStringLiteral("none"));
}

TEST(DropPlaceTest, InsertionPointsAmongTheAnchors) {
    const auto abc = rows({"a", "b", "c"});  // a: 4..44, b: 44..84, c: 84..124, end: 124..128
    struct Case {
        double y;
        const char* expected;
    } cases[] = {
        {-30, "after none, before a, line 0"},  // above the first item: the start anchor's top
        {10, "after none, before a, line 0"},   // upper half of a
        {30, "after a, before b, line 44"},     // lower half of a: midway between a and b
        {50, "after a, before b, line 44"},     // upper half of b
        {70, "after b, before c, line 84"},
        {110, "after c, before none, line 124"},  // lower half of the last: the end anchor's top
        {300, "after c, before none, line 124"},  // below everything
    };
    for (const auto& c : cases) EXPECT_EQ(text(dropPlaceFor(abc, c.y)), QString::fromUtf8(c.expected)) << c.y;

    // An empty section: its first boundary anchor only.
    EXPECT_EQ(text(dropPlaceFor(rows({}), 50)), "after none, before none, line 0");
    EXPECT_EQ(text(dropPlaceFor({}, 50)), "refused");
    // Without a start boundary, the first item refuses the pointer nearest to it.
    auto noStart = abc;
    noStart.erase(noStart.begin());
    EXPECT_EQ(text(dropPlaceFor(noStart, 10)), "refused");
    EXPECT_EQ(text(dropPlaceFor(noStart, 70)), "after b, before c, line 84");
}

TEST(NearestCandidateTest, HoldingFirstElseNearestLaterOnTies) {
    const std::vector<QRectF> rects = {QRectF(0, 0, 100, 50), QRectF(0, 50, 100, 50), QRectF(0, 150, 100, 50)};
    EXPECT_EQ(nearestCandidate(rects, {10, 0}), 0);     // top edge inclusive
    EXPECT_EQ(nearestCandidate(rects, {10, 50}), 1);    // bottom edge exclusive
    EXPECT_EQ(nearestCandidate(rects, {10, 125}), 2);   // 25 from both: the later one
    EXPECT_EQ(nearestCandidate(rects, {10, 120}), 1);
    EXPECT_EQ(nearestCandidate(rects, {150, 10}), 0);   // beside the first: vertically nearest to it
    EXPECT_EQ(nearestCandidate({}, {0, 0}), -1);
}

QCoro::Task<bool> answer(bool value) { co_return value; }

TEST(SelectDropOperationTest, FirstAllowedAndAcceptedElseMoveWhenNotAllowed) {
    using Op = DropOperation;
    struct Case {
        std::set<Op> allowed;
        std::set<Op> accepted;
        Op expected;
    } cases[] = {
        {{Op::move, Op::copy}, {Op::move, Op::copy}, Op::move},
        {{Op::move, Op::copy}, {Op::copy}, Op::copy},
        {{Op::copy, Op::link}, {Op::link}, Op::link},
        {{Op::copy}, {Op::move}, Op::move},  // a copy-only drag on a move-only section
        {{Op::move}, {Op::copy}, Op::none},
        {{}, {}, Op::none},
    };
    for (const auto& c : cases) {
        const CanDropOperation canDrop = [&](const DropData&, Op op) { return answer(c.accepted.contains(op)); };
        auto selecting = selectDropOperation(someData(), c.allowed, canDrop);
        ASSERT_TRUE(selecting.isReady());
        EXPECT_EQ(QCoro::waitFor(std::move(selecting)), c.expected);
    }
    const CanDropOperation all = [](const DropData&, Op) { return answer(true); };
    EXPECT_EQ(QCoro::waitFor(selectDropOperation(DropData::fromDropSession(Items(0)), {Op::move}, all)), Op::none);
}

// A list whose sections answer at once unless the test holds their answers.
struct PlayedSection {
    DropSectionModel::Layout layout;
    std::set<DropOperation> accepts = {DropOperation::move};
    bool hold = false;
    std::deque<kit::Completer<bool>> held;
    std::vector<DropIdentity> asked;
    std::optional<QString> dragged;
    std::vector<std::pair<DropOperation, DropIdentity>> drops;
    std::vector<bool> inside;
    std::unique_ptr<DropSectionModel> model;

    void join(DropListModel& list, double extTop = 0, double extBottom = 0, bool extender = false) {
        DropSectionModel::Callbacks c;
        c.canDrop = [this](const DropData&, DropOperation op, DropIdentity after) -> QCoro::Task<bool> {
            asked.push_back(after);
            if (!hold) return answer(accepts.contains(op));
            held.emplace_back();
            return held.back().future();
        };
        c.onDrop = [this](const DropData&, DropOperation op, DropIdentity after) { drops.emplace_back(op, after); };
        c.setInside = [this](bool v) { inside.push_back(v); };
        if (dragged) {
            c.decodeIdentifier = [this](const DropData&) -> QCoro::Task<std::optional<QString>> {
                const auto id = dragged;
                co_return id;
            };
        }
        model = std::make_unique<DropSectionModel>(list, [this] { return layout; }, std::move(c), extTop, extBottom, extender);
    }
};

DropOperation over(DropListModel& list, QPointF at) {
    auto task = list.dragOver(someData(), {DropOperation::move}, at);
    EXPECT_TRUE(task.isReady());
    return QCoro::waitFor(std::move(task));
}

TEST(DropListModelTest, TheDeepestSectionHoldingThePointerFirstThenTheNearest) {
    DropListModel list;
    PlayedSection outer, inner;
    outer.layout = {QRectF(0, 0, 200, 300), 1, rows({"x", "y"})};
    inner.layout = {QRectF(0, 100, 200, 128), 2, rows({"a", "b", "c"})};
    outer.join(list);
    inner.join(list);
    EXPECT_EQ(over(list, {50, 130}), DropOperation::move);  // inner local y 30: after a
    EXPECT_EQ(list.currentSection(), inner.model.get());
    EXPECT_EQ(text(inner.model->place()), "after a, before b, line 44");
    // The inner section refuses: the next nearest takes it.
    inner.accepts = {};
    EXPECT_EQ(over(list, {50, 130}), DropOperation::move);
    EXPECT_EQ(list.currentSection(), outer.model.get());
    EXPECT_EQ(text(inner.model->place()), "after none, before none, line none") << "the section left is cleared";
    EXPECT_EQ(inner.inside.back(), false);
    EXPECT_EQ(outer.inside.back(), true);
}

TEST(DropListModelTest, HitExtensionsAndExtenders) {
    DropListModel list;
    PlayedSection top, bottomArea;
    top.layout = {QRectF(0, 100, 200, 88), 1, rows({"a", "b"})};
    top.join(list, 20, 20);
    EXPECT_EQ(over(list, {50, 85}), DropOperation::move) << "within the top extension";
    EXPECT_EQ(over(list, {50, 79}), DropOperation::none) << "beyond it";
    EXPECT_EQ(list.currentSection(), nullptr);
    EXPECT_EQ(over(list, {50, 400}), DropOperation::none);
    // An extender below the list hands the pointer in its area to the nearest real section,
    // however far.
    bottomArea.layout = {QRectF(0, 300, 200, 300), 1, {}};
    bottomArea.join(list, 0, 0, true);
    EXPECT_EQ(over(list, {50, 400}), DropOperation::move);
    EXPECT_EQ(list.currentSection(), top.model.get());
    EXPECT_EQ(text(top.model->place()), "after b, before none, line 84");
}

TEST(DropListModelTest, AnItemBesideItselfShowsNoLine) {
    DropListModel list;
    PlayedSection s;
    s.layout = {QRectF(0, 0, 200, 128), 1, rows({"a", "b", "c"})};
    s.dragged = "b";
    s.join(list);
    EXPECT_EQ(over(list, {50, 30}), DropOperation::none);  // between a and b
    EXPECT_EQ(text(s.model->place()), "after none, before none, line none");
    EXPECT_EQ(over(list, {50, 110}), DropOperation::move);  // after c
    EXPECT_EQ(text(s.model->place()), "after c, before none, line 124");
    list.performDrop(someData(), DropOperation::move);
    ASSERT_EQ(s.drops.size(), 1u);
    EXPECT_EQ(s.drops[0], std::make_pair(DropOperation::move, DropIdentity("c")));
    EXPECT_EQ(s.model->place().indicatorOffset, std::nullopt);
    list.leave();
    EXPECT_EQ(list.currentSection(), nullptr);
    EXPECT_EQ(s.inside.back(), false);
}

// The owner answers the first position late, after the second position's answer: the line and
// the drop point stay those of the second.
TEST(DropListModelTest, ALateAnswerForAnOlderPositionIsDropped) {
    DropListModel list;
    PlayedSection s;
    s.layout = {QRectF(0, 0, 200, 128), 1, rows({"a", "b", "c"})};
    s.hold = true;
    s.join(list);
    auto first = list.dragOver(someData(), {DropOperation::move}, {50, 10});    // before a
    auto second = list.dragOver(someData(), {DropOperation::move}, {50, 110});  // after c
    ASSERT_EQ(s.held.size(), 2u);
    s.held[1].complete(true);
    ASSERT_TRUE(second.isReady());
    EXPECT_EQ(QCoro::waitFor(std::move(second)), DropOperation::move);
    EXPECT_EQ(text(s.model->place()), "after c, before none, line 124");
    s.held[0].complete(true);
    ASSERT_TRUE(first.isReady());
    EXPECT_EQ(QCoro::waitFor(std::move(first)), DropOperation::none);
    EXPECT_EQ(text(s.model->place()), "after c, before none, line 124");
    list.performDrop(someData(), DropOperation::move);
    ASSERT_EQ(s.drops.size(), 1u);
    EXPECT_EQ(s.drops[0].second, DropIdentity("c"));
}

TEST(DropListModelTest, ASectionGoneWhileItsOwnerAnswersIsSkipped) {
    // The nested section is asked first; it goes before it answers.
    DropListModel list;
    PlayedSection near, far;
    near.layout = {QRectF(0, 0, 200, 48), 2, rows({"a"})};
    far.layout = {QRectF(0, 0, 200, 300), 1, rows({"z"})};
    near.hold = true;
    near.join(list);
    far.join(list);
    auto task = list.dragOver(someData(), {DropOperation::move}, {50, 10});
    ASSERT_EQ(near.held.size(), 1u);
    auto completer = near.held.front();
    near.model.reset();
    completer.complete(true);
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(QCoro::waitFor(std::move(task)), DropOperation::move);
    EXPECT_EQ(list.currentSection(), far.model.get());
}

TEST(DropListModelTest, ASectionThatOutlivesItsListNeverReachesIntoIt) {
    // A page's section widgets are deleted as children after the page's list model. The list's
    // storage, once it is gone, holds the section's address in every word: a section that still
    // reached into it (taking itself out of the list, clearing the list's current section)
    // would change it.
    PlayedSection section;
    section.layout = {QRectF(0, 0, 200, 48), 1, rows({"a"})};
    alignas(DropListModel) std::array<std::byte, sizeof(DropListModel)> storage;
    auto* list = new (storage.data()) DropListModel;
    section.join(*list);
    EXPECT_EQ(over(*list, {50, 10}), DropOperation::move);
    ASSERT_EQ(list->currentSection(), section.model.get());
    list->~DropListModel();
    std::array<std::byte, sizeof(DropListModel)> gone;
    const auto address = reinterpret_cast<std::uintptr_t>(section.model.get());
    for (std::size_t at = 0; at + sizeof address <= gone.size(); at += sizeof address) std::memcpy(gone.data() + at, &address, sizeof address);
    storage = gone;
    section.model.reset();
    EXPECT_TRUE(storage == gone) << "the section wrote into its gone list";
}

}  // namespace
}  // namespace quillane
