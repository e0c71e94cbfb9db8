// The task reads and watches screens use: one row, its access list, labels, reminders to come,
// and the descendants of tasks.
#include "ui/quillane/business_logic/tasks/use_cases/get_task_parents_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/get_tasks_dependencies_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/search_task_labels_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/tests/use_case_test_support.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_notifiable_tasks_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_access_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_by_id_use_case.h"

namespace quillane::testing {
namespace {

using TaskReads = TaskViewsFixture;

TEST_F(TaskReads, TheRowOfATaskFollowsItsWritesFromItsFirstStore) {
    // Declared before the subscription because the listener writes to it by reference: locals are
    // destroyed in reverse order, so the vector outlives `watch`.
    std::vector<std::optional<Task>> seen;
    auto watch = WatchTaskByIdUseCase(tasks).call("t").listen([&](const std::optional<Task>& row) { seen.push_back(row); });
    pump();
    EXPECT_TRUE(seen.empty());  // no row yet: nothing
    await(tasks->upsertTask(taskRow("t")));
    await(tasks->upsertTask(taskRow("other")));
    pump();
    // Two rows were written but there is one emission, since the write of "other" does not concern
    // this watch.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], taskRow("t"));
    await(tasks->deleteTask("t"));
    pump();
    ASSERT_EQ(seen.size(), 2u);
    // A deleted row is reported as an empty optional, whereas a row that was not stored yet
    // reported nothing at all. A listener can therefore take the empty value to mean that the task
    // is gone.
    EXPECT_EQ(seen[1], std::nullopt);
    EXPECT_EQ(await(GetTaskByIdUseCase(tasks).call("other")), taskRow("other"));
}

TEST_F(TaskReads, AccessListsShowOnceTheAccessInformationIsComplete) {
    await(tasks->upsertTask(taskRow("t")));
    // This adds a single accessor without saying that the list is whole. The watch therefore
    // starts with an empty list although bob is already stored, and the names appear after
    // setAccessList has stored the full set.
    await(tasks->updateAccess("t", "bob", TaskAccessorType::individual, 1));
    // From a window, through the repository's events.
    auto w = window();
    std::vector<std::vector<TaskAccess>> seen;
    auto watch = WatchTaskAccessUseCase(w.tasks).call("t").listen([&](const std::vector<TaskAccess>& list) { seen.push_back(list); });
    pump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].empty());
    await(tasks->setAccessList({{"t", "bob", TaskAccessorType::individual, 1}, {"t", "crew", TaskAccessorType::team, 2}}, "t"));
    pump();
    // The number of emissions on the way is left open, so the test asks for at least one more and
    // judges the last.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.back().size(), 2u);
}

TEST_F(TaskReads, LabelSearchIgnoresCaseAndAccentsAnywhereInTheLabel) {
    await(tasks->upsertTask(taskRow("t")));
    await(tasks->addLabels({"Café menu", "Work", "Home"}, "t", {}, {}));
    const SearchTaskLabelsUseCase search(tasks);
    // No query and a query of blanks both return every label. The results come sorted, Home before
    // Work, although they were stored the other way round. "men" matches in the middle of a label,
    // and "o" finds Home and Work but not "Café menu".
    const struct {
        std::optional<QString> query;
        QStringList found;
    } cases[] = {{std::nullopt, {"Café menu", "Home", "Work"}},
                 {QStringLiteral("   "), {"Café menu", "Home", "Work"}},
                 {QStringLiteral("CAFE"), {"Café menu"}},
                 {QStringLiteral("men"), {"Café menu"}},
                 {QStringLiteral("o"), {"Home", "Work"}},
                 {QStringLiteral("zzz"), {}}};
    for (const auto& c : cases) EXPECT_EQ(await(search.call(c.query)).titles(), c.found) << c.query.value_or("null").toStdString();
}

TEST_F(TaskReads, RemindersToComeAreSortedBoundedAndRepeatedOnlyWhenChanged) {
    clock_.setNowMicros(zyn::UtcDateTime(2025, 3, 10, 12).microsecondsSinceEpoch());
    // The reminder falls at the due time plus the offset in minutes, so a negative offset is
    // earlier: due at 16:00 with -30 gives 15:30.
    const auto timed = [](const char* id, int hour, std::int64_t offset) {
        auto t = taskRow(id);
        t.dueDateWithTime = zyn::UtcDateTime(2025, 3, 10, hour);
        t.reminderOffsetInMinutes = offset;
        return t;
    };
    // Stored out of order on purpose. The reminder times are 18:00, 14:00, 11:59 and 15:30 against
    // a clock at 12:00: the third is past, and the limit of 2 then keeps 14:00 and 15:30 and cuts
    // off 18:00.
    await(tasks->upsertTask(timed("late", 18, 0)));
    await(tasks->upsertTask(timed("soon", 14, 0)));
    await(tasks->upsertTask(timed("past", 12, -1)));  // a minute ago
    await(tasks->upsertTask(timed("mid", 16, -30)));
    std::vector<std::vector<NotifiableTask>> seen;
    auto watch = WatchNotifiableTasksUseCase(tasks).call(2).listen([&](const std::vector<NotifiableTask>& list) { seen.push_back(list); });
    pump();
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].size(), 2u);
    EXPECT_EQ(seen[0][0].id, QStringLiteral("soon"));
    EXPECT_EQ(seen[0][1].id, QStringLiteral("mid"));
    EXPECT_EQ(seen[0][1].notifyAt, zyn::UtcDateTime(2025, 3, 10, 15, 30));
    // A change that leaves the first two alone emits nothing.
    await(tasks->updateTask("late", TaskRowUpdate{.title = QStringLiteral("renamed")}));
    pump();
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(TaskReads, DescendantsComeDeepestFirstAndLoopingLinksEnd) {
    for (const char* id : {"a", "b", "c", "d", "x"}) await(tasks->upsertTask(taskRow(id)));
    const DateTime later = zyn::UtcDateTime(2025, 3, 2);
    // The links make a over b and d, with c under b. Level by level that is b, d, c; the expected
    // answer is this order read backwards, so that no task comes before its own descendants.
    await(tasks->addSubtask("a", "b", std::nullopt, later));
    await(tasks->addSubtask("b", "c", std::nullopt, later));
    await(tasks->addSubtask("a", "d", std::nullopt, later));
    const GetTasksDependenciesUseCase dependencies(tasks);
    EXPECT_EQ(await(dependencies.call({"a"}, std::nullopt)), (QStringList{"c", "d", "b"}));
    // A task without subtasks gives an empty list: the task asked about is not counted among its
    // descendants.
    EXPECT_EQ(await(dependencies.call({"x"}, std::nullopt)), QStringList{});
    // A link back to the top would loop for ever without the guard.
    await(tasks->addSubtask("c", "a", std::nullopt, later));
    // The link from c makes a its own descendant, so it is now listed, once and first, being the
    // deepest. The walk does not go on from it a second time.
    EXPECT_EQ(await(dependencies.call({"a"}, std::nullopt)), (QStringList{"a", "c", "d", "b"}));
    // Deleted at one instant: only those subtasks are followed.
    const DateTime deletedAt = zyn::UtcDateTime(2025, 3, 5);
    await(tasks->changeTaskDeletedAt({"b", "c"}, deletedAt));
    await(tasks->changeTaskDeletedAt({"d"}, DateTime(zyn::UtcDateTime(2025, 3, 6))));
    // b and c share the instant asked for and are found through each other. d was deleted a day
    // later and drops out, as does a, which c still links to but which is not deleted.
    EXPECT_EQ(await(dependencies.call({"a"}, deletedAt)), (QStringList{"c", "b"}));
}

TEST_F(TaskReads, ParentsAreTheParentTasksThenTheLiveListsThatHoldTheTask) {
    // "q" is stored but linked to nothing, so it must not turn up as a parent; "lonely" has
    // neither a parent task nor a list.
    for (const char* id : {"t", "p", "q", "lonely"}) await(tasks->upsertTask(taskRow(id)));
    await(tasks->addSubtask("p", "t", std::nullopt, zyn::UtcDateTime(2025, 3, 2)));
    for (const char* list : {"l1", "l2", "archived"}) {
        exec(QStringLiteral("INSERT INTO documents (id, title, owner_id, owner_type, author_id, created_at, updated_at, emoji) "
                            "VALUES ('%1', 'List', 'alice', 'account', 'alice', '2025-03-01T00:00:00.000Z', '2025-03-01T00:00:00.000Z', '')")
                 .arg(QLatin1String(list)));
        exec(QStringLiteral("INSERT INTO documents_tasks (document_id, task_id) VALUES ('%1', 't')").arg(QLatin1String(list)));
    }
    // The archived list still holds the task in documents_tasks, so leaving it out of the result
    // depends on archived_at alone.
    exec("UPDATE documents SET archived_at = '2025-03-03T00:00:00.000Z' WHERE id = 'archived'");
    const std::vector<DocumentIdentifier> expected{DocumentIdentifier::task("p"), DocumentIdentifier::document("l1"),
                                                   DocumentIdentifier::document("l2")};
    // The same answers here and from a window, over the two repositories' channels.
    auto w = window();
    for (const auto& use : {GetTaskParentsUseCase(tasks, documents), GetTaskParentsUseCase(w.tasks, w.documents)}) {
        auto parents = await(use.call("t"));
        ASSERT_EQ(parents.size(), expected.size());
        // Only the part after the first entry is sorted, since the order among the lists is not
        // promised while the parent task must come first. The size check above has to stay ahead
        // of this: on an empty result `begin() + 1` would be out of range.
        std::sort(parents.begin() + 1, parents.end(), [](const auto& a, const auto& b) { return a.id() < b.id(); });
        EXPECT_EQ(parents, expected);
        EXPECT_TRUE(await(use.call("lonely")).empty());
    }
    // A window that sends no task id is refused, not answered.
    ClientMethodChannel raw(startClient(), kDocumentsRepositoryChannel);
    EXPECT_THROW(await(raw.invokeMethod(QStringLiteral("getDocumentIdsThatContainTask"), IpcValue(std::int64_t{7}))), kit::Exception);
}

}  // namespace
}  // namespace quillane::testing
