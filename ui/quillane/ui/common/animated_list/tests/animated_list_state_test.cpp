#include "ui/quillane/ui/common/animated_list/animated_list_state.h"

#include "kit/delta/list_diff.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace quillane {
namespace {

// Animations the test finishes by hand; each remembers its duration and where it runs.
struct FakeAnimation final : RowAnimation {
    double current;
    std::int64_t durationMs;
    double target = -1;
    std::function<void()> done;
    FakeAnimation(double value, std::int64_t duration) : current(value), durationMs(duration) {}
    double value() const override { return current; }
    void runTo(double to, std::function<void()> then) override {
        target = to;
        done = std::move(then);
    }
};

struct Rig {
    std::vector<std::shared_ptr<FakeAnimation>> made;
    int rebuilds = 0;
    AnimatedListState::Animations animations() {
        return [this](double value, std::int64_t duration) {
            auto animation = std::make_shared<FakeAnimation>(value, duration);
            made.push_back(animation);
            return animation;
        };
    }
    std::function<void()> rebuild() {
        return [this] { ++rebuilds; };
    }
    // Brings every running animation to its end, oldest first.
    void finishAll() {
        for (std::size_t i = 0; i < made.size(); ++i) {
            auto a = made[i];
            if (!a->done) continue;
            a->current = a->target;
            auto done = std::move(a->done);
            a->done = nullptr;
            done();
        }
    }
};

std::vector<QString> letters(const char* text) {
    std::vector<QString> out;
    for (const char* c = text; *c; ++c) out.push_back(QString(QChar(*c)));
    return out;
}

// The shown rows: a letter at rest, "+x" coming in, "-x" going out ("-_" for an empty row).
QString shown(const DiffUtilListState& state) {
    QStringList out;
    const auto& list = state.list();
    for (int k = 0; k < list.itemsCount(); ++k) {
        const auto row = list.rowAt(k);
        if (row.outgoing) {
            out << "-" + row.removedItem.value_or("_");
        } else {
            out << (row.animation ? "+" : "") + state.items()[static_cast<std::size_t>(row.index)];
        }
    }
    return out.join(' ');
}

struct Case {
    const char* before;
    const char* after;
    const char* during;
    const char* end;
};

TEST(DiffUtilListStateTest, AnimatesExactlyTheInsertedAndRemovedRows) {
    const Case cases[] = {
        {"abc", "ac", "a -b c", "a c"},
        {"ac", "abc", "a +b c", "a b c"},
        {"a", "b", "-a +b", "b"},
        {"ab", "ba", "b a", "b a"},
        {"abcdef", "abef", "a b -c -d e f", "a b e f"},
        // Moves among removals: each going row shows the item it removes, a coming row is the new one.
        {"abcde", "ecd", "-a -b e c d", "e c d"},
        {"abcdef", "fbe", "-a f b -c -d e", "f b e"},
        {"abcdef", "cfaXd", "-b c -e f a +X d", "c f a X d"},
    };
    for (const auto& c : cases) {
        Rig rig;
        DiffUtilListState state(letters(c.before), rig.animations(), rig.rebuild());
        state.setItems(letters(c.after));
        EXPECT_EQ(shown(state).toStdString(), c.during) << c.before << " -> " << c.after;
        rig.finishAll();
        EXPECT_EQ(shown(state).toStdString(), c.end) << c.before << " -> " << c.after;
        for (const auto& a : rig.made) EXPECT_EQ(a->durationMs, 400);
    }
}

// Random reorderings with removals and insertions of distinct items: while the rows go, each
// shows one of the removed items, every removed item once.
TEST(DiffUtilListStateTest, GoingRowsShowTheRemovedItems) {
    std::mt19937 random(130);
    for (int round = 0; round < 300; ++round) {
        std::vector<QString> before;
        const int n = 1 + static_cast<int>(random() % 10);
        for (int i = 0; i < n; ++i) before.push_back(QString(QChar('a' + i)));
        std::vector<QString> after = before;
        std::shuffle(after.begin(), after.end(), random);
        after.resize(static_cast<std::size_t>(random() % (after.size() + 1)));
        for (int i = 0, extra = static_cast<int>(random() % 3); i < extra; ++i) {
            after.insert(after.begin() + static_cast<long>(random() % (after.size() + 1)), QString(QChar('A' + i)));
        }
        QStringList removed;
        for (const auto& item : before) {
            if (std::find(after.begin(), after.end(), item) == after.end()) removed << item;
        }
        Rig rig;
        DiffUtilListState state(before, rig.animations(), rig.rebuild());
        state.setItems(after);
        QStringList going;
        for (int k = 0; k < state.list().itemsCount(); ++k) {
            const auto row = state.list().rowAt(k);
            if (row.outgoing) going << row.removedItem.value_or("_");
        }
        going.sort();
        EXPECT_EQ(going, removed) << QStringList(before.begin(), before.end()).join("").toStdString() << " -> "
                                  << QStringList(after.begin(), after.end()).join("").toStdString();
        rig.finishAll();
        EXPECT_EQ(state.list().itemsCount(), static_cast<int>(after.size()));
    }
}

TEST(AnimatedListStateTest, OutgoingRowsShiftTheCallersIndices) {
    Rig rig;
    AnimatedListState list(3, rig.animations(), rig.rebuild());
    list.removeItem(1, QStringLiteral("b"), 400);
    EXPECT_EQ(list.itemsCount(), 3);
    EXPECT_EQ(list.indexToItemIndex(0), 0);
    EXPECT_EQ(list.indexToItemIndex(1), 2);
    EXPECT_EQ(list.itemIndexToIndex(2), 1);
    EXPECT_TRUE(list.rowAt(1).outgoing);
    EXPECT_EQ(list.rowAt(2).index, 1);
    ASSERT_EQ(rig.made.size(), 1u);
    EXPECT_EQ(rig.made[0]->value(), 1);
    EXPECT_EQ(rig.made[0]->target, 0);
    rig.finishAll();
    EXPECT_EQ(list.itemsCount(), 2);
    EXPECT_EQ(list.indexToItemIndex(1), 1);
    EXPECT_EQ(rig.rebuilds, 2);
}

TEST(AnimatedListStateTest, RemovingARowStillComingInTurnsItsAnimationBack) {
    Rig rig;
    AnimatedListState list(2, rig.animations(), rig.rebuild());
    list.insertItem(1);
    ASSERT_EQ(rig.made.size(), 1u);
    auto coming = rig.made[0];
    EXPECT_EQ(coming->target, 1);
    coming->current = 0.6;  // part of the way in
    list.removeItem(1, QStringLiteral("x"), 400);
    EXPECT_EQ(rig.made.size(), 1u) << "the same animation runs back";
    EXPECT_EQ(coming->target, 0);
    EXPECT_EQ(list.rowAt(1).animation, coming.get());
    EXPECT_DOUBLE_EQ(list.rowAt(1).animation->value(), 0.6);
    rig.finishAll();
    EXPECT_EQ(list.itemsCount(), 2);
    EXPECT_FALSE(list.rowAt(1).outgoing);
    EXPECT_EQ(list.rowAt(1).animation, nullptr);
}

TEST(AnimatedListStateTest, AnAnimationEndingAfterTheListIsGoneTouchesNothing) {
    Rig rig;
    auto list = std::make_unique<AnimatedListState>(1, rig.animations(), rig.rebuild());
    list->removeItem(0, QStringLiteral("a"), 400);
    auto animation = rig.made[0];
    auto done = animation->done;
    list.reset();
    done();
    EXPECT_EQ(rig.rebuilds, 1);
}

}  // namespace
}  // namespace quillane
