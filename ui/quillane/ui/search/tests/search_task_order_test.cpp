/*
 * Checks the two functions that decide the order of search results, on plain values with no model
 * around them. searchTaskOrder sorts a list of tasks into ids, and integrateSearchTaskOrder merges
 * such a new order into the one already shown without moving what is there.
 */
#include "ui/quillane/ui/search/search_task_order.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TaskItemModel task(const QString& id, bool completed = false) {
    TaskItemModel model;
    model.id = id;
    if (completed) model.completedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1);
    return model;
}

TEST(SearchTaskOrderTest, OpenTasksFirstThenCompletedEachInListOrder) {
    // "b" and "d" are open and come first; the completed "a" and "c" follow. Within each group the
    // list's own order stays.
    EXPECT_EQ(searchTaskOrder({task("a", true), task("b"), task("c", true), task("d")}), (QStringList{"b", "d", "a", "c"}));
    EXPECT_EQ(searchTaskOrder({}), QStringList{});
}

TEST(SearchTaskOrderTest, LaterListsOnlyInsertNewIdsAndRemoveGoneOnes) {
    struct Case {
        const char* name;
        QStringList current;
        QStringList next;
        QStringList expected;
    };
    // In the combined case "b" leaves, and a, c, d keep their shown order although the new list
    // starts with "d". "x" follows "d" there, so it lands behind it: a, c, d, x.
    const std::vector<Case> cases{
        {"unchanged", {"a", "b", "c"}, {"a", "b", "c"}, {"a", "b", "c"}},
        // "a" was completed elsewhere and moved to the end of the new order: it stays.
        {"a move is not applied", {"a", "b", "c"}, {"b", "c", "a"}, {"a", "b", "c"}},
        {"new id at its place", {"a", "b", "c"}, {"a", "x", "b", "c"}, {"a", "x", "b", "c"}},
        {"new id first", {"a", "b"}, {"x", "a", "b"}, {"x", "a", "b"}},
        {"new ids in a row at the end", {"a"}, {"a", "x", "y"}, {"a", "x", "y"}},
        {"gone id removed", {"a", "b", "c"}, {"a", "c"}, {"a", "c"}},
        {"move, insert and removal together", {"a", "b", "c", "d"}, {"d", "x", "a", "c"}, {"a", "c", "d", "x"}},
        {"from nothing", {}, {"a", "b"}, {"a", "b"}},
        {"to nothing", {"a", "b"}, {}, {}},
    };
    for (const Case& c : cases) {
        const QStringList result = integrateSearchTaskOrder(c.current, c.next);
        EXPECT_EQ(result, c.expected) << c.name;
        // Whatever happened, the order shows exactly the new list's ids.
        QStringList sortedResult = result, sortedNext = c.next;
        // Sorted copies set the order aside. Comparing lists and not sets also catches an id that
        // appears twice.
        sortedResult.sort();
        sortedNext.sort();
        EXPECT_EQ(sortedResult, sortedNext) << c.name;
    }
}

}  // namespace
}  // namespace quillane
