/*
 * Checks how rows come in, go out and move in AnimatedListState, and in DiffUtilListState, which
 * drives it from one list of items to the next. The animations are fakes that stand still until a
 * test sets their value and calls their stored callback, so a run can be looked at part of the way
 * without a clock. A test changes a list built on a Rig's hooks, reads its rows, ends the runs and
 * reads the rows again. Seeded random changes are set against plainly computed results, and
 * counted steps bound the work on long lists.
 */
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
    // Stays -1, outside the 0 and 1 that rows run to, until runTo is called.
    double target = -1;
    std::function<void()> done;
    FakeAnimation(double value, std::int64_t duration) : current(value), durationMs(duration) {}
    double value() const override { return current; }
    // A second call replaces the target and the callback but leaves `current` alone, so a run
    // turned back goes on from the value it had reached and its earlier callback is dropped.
    void runTo(double to, std::function<void()> then) override {
        target = to;
        done = std::move(then);
    }
};

// The functions it hands out capture `this`, so a rig must stay in place and outlive the list
// using them; tests declare it before the list.
struct Rig {
    // Shared ownership keeps each animation alive after its row is gone, so no address is used
    // twice and comparing raw RowAnimation pointers tells the animations of one rig apart.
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
            // The callback is taken out before it is called, so a run it might start on the same
            // animation keeps its own callback. A moved-from std::function need not be empty,
            // hence the explicit nullptr.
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
        // A going row has left the items, so its text comes from removedItem; `index` counts the
        // staying rows only. For "abc" to "ac" the rows give a, then -b, then index 1 of the new
        // items, which is c.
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
        // Read before any animation has ended. A pure move such as "ab" to "ba" must show neither
        // sign: no row comes or goes.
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
        // Cutting the shuffled copy to a length from 0 to n drops a random set of items, so a
        // round may remove everything, nothing, or just reorder.
        after.resize(static_cast<std::size_t>(random() % (after.size() + 1)));
        for (int i = 0, extra = static_cast<int>(random() % 3); i < extra; ++i) {
            // The extra items are capitals, A and B at most, so they cannot equal one of the
            // lower-case items and hide a removal.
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
        // `removed` was gathered from `before`, which is in alphabetical order, while the going
        // rows may stand in another order.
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
    // The caller counts two items now, but row 1 is still held by the going "b": the caller's
    // index 1 is therefore row 2, and row 2 leads back to index 1.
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
    // One rebuild for the removal and one for the end of its animation.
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
    // The removal's callback has replaced the insertion's in the one animation, so this ends the
    // removal: three rows become two, instead of the new row settling at rest.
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
    // A copy of the callback, called once the list is destroyed. The count must stay at the 1 that
    // the removal itself caused, so the callback has to notice that its list is gone.
    auto done = animation->done;
    list.reset();
    done();
    EXPECT_EQ(rig.rebuilds, 1);
}


// The same changes on the list and on a plain vector of its rows, over enough rows that the list
// keeps them in many chunks: every row, index and animation agrees after each change.
TEST(AnimatedListStateTest, ManyRowsAgreeWithAPlainListOfThem) {
    struct Plain {
        const RowAnimation* animation = nullptr;
        bool outgoing = false;
    };
    std::mt19937 random(82);
    Rig rig;
    AnimatedListState list(1500, rig.animations(), rig.rebuild());
    std::vector<Plain> plain(1500);
    const auto staying = [&] {
        std::vector<int> out;
        for (int k = 0; k < int(plain.size()); ++k)
            if (!plain[std::size_t(k)].outgoing) out.push_back(k);
        return out;
    };
    // Turns a caller's index into a row by counting staying rows; an index equal to their count
    // means the end. With rows a, -b, c, index 1 is row 2, so an insertion there lands after the
    // going b.
    const auto itemIndexOf = [&](int index) {
        const std::vector<int> stay = staying();
        return index < int(stay.size()) ? stay[std::size_t(index)] : int(plain.size());
    };
    for (int step = 0; step < 600; ++step) {
        const int count = int(staying().size());
        const int kind = int(random() % 4);
        // With no staying row there is nothing to remove or move, and `% count` would divide by
        // zero.
        if (kind == 0 || count == 0) {
            const int index = int(random() % std::uint32_t(count + 1));
            const int k = itemIndexOf(index);
            list.insertItem(index);
            plain.insert(plain.begin() + k, Plain{rig.made.back().get(), false});
        } else if (kind == 1) {
            const int index = int(random() % std::uint32_t(count));
            const int k = itemIndexOf(index);
            const RowAnimation* animation = list.removeItem(index, QStringLiteral("r%1").arg(step), 400);
            // The row keeps its place while it goes. The returned animation may be the one that
            // was bringing it in, so it is recorded anew.
            plain[std::size_t(k)] = Plain{animation, true};
        } else if (kind == 2) {
            const int from = int(random() % std::uint32_t(count));
            const int to = int(random() % std::uint32_t(count));
            const int k = itemIndexOf(from);
            const Plain moving = plain[std::size_t(k)];
            plain.erase(plain.begin() + k);
            // The target is looked up after the row is taken out, so `to` counts the remaining
            // rows. Moving a from 0 to 2 in a b c leaves b c, where index 2 is the end, giving b c
            // a.
            const int target = itemIndexOf(to);
            plain.insert(plain.begin() + target, moving);
            list.moveItem(from, to);
        } else {
            // One running animation ends.
            std::vector<std::shared_ptr<FakeAnimation>> running;
            for (const auto& a : rig.made)
                if (a->done) running.push_back(a);
            if (running.empty()) continue;
            const auto a = running[random() % running.size()];
            a->current = a->target;
            // The plain rows are brought up to date first, then the list hears of the end through
            // the callback.
            const auto found = std::find_if(plain.begin(), plain.end(), [&](const Plain& p) { return p.animation == a.get(); });
            ASSERT_NE(found, plain.end());
            if (found->outgoing) plain.erase(found);
            else found->animation = nullptr;
            auto done = std::move(a->done);
            a->done = nullptr;
            done();
        }
        ASSERT_EQ(list.itemsCount(), int(plain.size())) << "step " << step;
        int going = 0;
        for (int k = 0; k < int(plain.size()); ++k) {
            const Plain& p = plain[std::size_t(k)];
            const AnimatedListState::Row row = list.rowAt(k);
            ASSERT_EQ(row.outgoing, p.outgoing) << "step " << step << " row " << k;
            ASSERT_EQ(row.animation, p.animation) << "step " << step << " row " << k;
            // A row at rest has a null animation, for which both questions must be answered with
            // false.
            EXPECT_EQ(list.isOutgoing(p.animation), p.animation && p.outgoing);
            EXPECT_EQ(list.isIncoming(p.animation), p.animation && !p.outgoing);
            if (p.outgoing) {
                ++going;
                continue;
            }
            // A staying row's index is its row number less the going rows above it: row 5 with two
            // of them above is index 3.
            ASSERT_EQ(row.index, k - going) << "step " << step << " row " << k;
            ASSERT_EQ(list.indexToItemIndex(k - going), k);
            ASSERT_EQ(list.itemIndexToIndex(k), k - going);
        }
        ASSERT_EQ(list.indexToItemIndex(int(plain.size()) - going), int(plain.size()));
    }
}

// What the list steps over for changes of thousands of rows (the found tasks as a search term
// grows: half of them go; as it is taken back: others come in) and for a look-up of every row:
// per row changed or looked up it stays about the same from 1,000 to 16,000 rows, where a list
// walking all its going rows for each would do sixteen times the work.
TEST(DiffUtilListStateTest, WorkGrowsWithTheRowsChangedNotWithAllRowsForEach) {
    struct Work {
        double perRemoval = 0;
        double perInsertion = 0;
        double perLookUp = 0;
        double perEnd = 0;
    };
    // It returns a value, so its checks are EXPECT ones: a failing ASSERT returns nothing and
    // compiles only in a void function.
    const auto measure = [](int n) {
        Rig rig;
        std::vector<QString> before, narrowed, widened;
        // For n = 1000, `narrowed` keeps the 500 even items, and `widened` has those plus 250 new
        // ones, one after every second even item. Both sizes used divide evenly by 4.
        for (int i = 0; i < n; ++i) {
            before.push_back(QStringLiteral("t%1").arg(i));
            if (i % 2 == 0) narrowed.push_back(before.back());
            if (i % 2 == 0) widened.push_back(before.back());
            if (i % 4 == 1) widened.push_back(QStringLiteral("new%1").arg(i));
        }
        DiffUtilListState state(before, rig.animations(), rig.rebuild());
        const AnimatedListState& list = state.list();
        Work work;
        std::uint64_t start = list.stepsTaken();
        state.setItems(narrowed);
        work.perRemoval = double(list.stepsTaken() - start) / (n / 2);
        EXPECT_EQ(rig.rebuilds, 1) << "one rebuild for the whole change";
        start = list.stepsTaken();
        int going = 0;
        for (int k = 0; k < list.itemsCount(); ++k) going += list.rowAt(k).outgoing ? 1 : 0;
        EXPECT_EQ(going, n / 2);
        work.perLookUp = double(list.stepsTaken() - start) / list.itemsCount();
        // Taken back while the rows still go: the new ones come in among them.
        start = list.stepsTaken();
        state.setItems(widened);
        work.perInsertion = double(list.stepsTaken() - start) / (n / 4);
        // Staying, new and still going rows together: 500 + 250 + 500 = 1250 for n = 1000. Ending
        // the 750 animations then leaves the 750 items of `widened`.
        EXPECT_EQ(list.itemsCount(), n / 2 + n / 4 + n / 2);
        start = list.stepsTaken();
        rig.finishAll();
        work.perEnd = double(list.stepsTaken() - start) / (n / 2 + n / 4);
        EXPECT_EQ(list.itemsCount(), int(widened.size()));
        EXPECT_FALSE(list.animating());
        return work;
    };
    const Work small = measure(1000);
    const Work large = measure(16000);
    // Steps are compared, not time, so the speed of the machine plays no part. The factor 4 leaves
    // room for slow growth yet fails a walk over all rows, which would grow sixteenfold.
    EXPECT_LE(large.perRemoval, 4 * small.perRemoval) << small.perRemoval << " -> " << large.perRemoval;
    EXPECT_LE(large.perInsertion, 4 * small.perInsertion) << small.perInsertion << " -> " << large.perInsertion;
    EXPECT_LE(large.perLookUp, 4 * small.perLookUp) << small.perLookUp << " -> " << large.perLookUp;
    EXPECT_LE(large.perEnd, 4 * small.perEnd) << small.perEnd << " -> " << large.perEnd;
    // And far below one step per row of the list for each.
    for (const double each : {large.perRemoval, large.perInsertion, large.perLookUp, large.perEnd}) EXPECT_LT(each, 16000 / 16);
}

}  // namespace
}  // namespace quillane
