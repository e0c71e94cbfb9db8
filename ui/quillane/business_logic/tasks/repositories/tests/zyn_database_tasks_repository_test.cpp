// The tasks repository over the database file: rows, links, counts, labels and access.
#include "ui/quillane/business_logic/tasks/repositories/tests/tasks_repository_test_support.h"

#include "kit/async/operation_errors.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/database/named_queries.h"

#include <functional>

namespace quillane::testing {
namespace {

using Repo = TasksDatabaseFixture;

TEST_F(Repo, RowsAreStoredUpdatedAndReadBack) {
    store({taskRow("a"), taskRow("b")});
    EXPECT_EQ(run(inner->getTaskById("a")), taskRow("a"));
    EXPECT_EQ(run(inner->getTaskById("none")), std::nullopt);
    // Ids without a row are left out of the bulk answer, not mapped to something empty: three
    // asked, two entries. An empty id list gives an empty map.
    const auto bulk = run(inner->getTasksByIds({"a", "missing", "b"}));
    EXPECT_EQ(bulk.dataByTaskId.size(), 2u);
    EXPECT_EQ(bulk.dataByTaskId.at("b"), taskRow("b"));
    EXPECT_TRUE(run(inner->getTasksByIds({})).dataByTaskId.empty());

    const ExternalSource source{"slack", std::nullopt, std::nullopt, std::nullopt};
    TaskRowUpdate update;
    update.title = QStringLiteral("New");
    update.sequenceId = 7;
    update.completedAt = DateTime(zyn::UtcDateTime(2025, 3, 2));
    update.dueDate = zyn::LocalDate(2025, 3, 10);
    update.repetition = TaskRepetition(DailyRepetition{2});
    update.source = source;
    update.owner = Owner{"team", OwnerType::team};
    update.isSeen = true;
    run(inner->updateTask("a", update));
    const auto updated = *run(inner->getTaskById("a"));
    // applyTo serves as the in-memory model of the same update, so comparing whole tasks also
    // checks that columns the update did not name kept their values.
    EXPECT_EQ(updated, update.applyTo(taskRow("a")));
    // The update's single source value fills both externalSource and this separate app id, and
    // clearing it below must empty both.
    EXPECT_EQ(updated.externalSourceSourceAppId, QStringLiteral("slack"));
    EXPECT_EQ(updated.ownerType, OwnerType::team);

    TaskRowUpdate clear;
    // An update field has three states: unset leaves the column alone, a value writes it, and
    // ColumnValue::empty() writes null. That is why the title, unset here, is still "New"
    // afterwards.
    clear.source = ColumnValue<ExternalSource>::empty();
    clear.sequenceId = ColumnValue<std::int64_t>::empty();
    clear.dueDate = ColumnValue<zyn::LocalDate>::empty();
    run(inner->updateTask("a", clear));
    const auto cleared = *run(inner->getTaskById("a"));
    EXPECT_EQ(cleared.externalSource, std::nullopt);
    EXPECT_EQ(cleared.externalSourceSourceAppId, std::nullopt);
    EXPECT_EQ(cleared.sequenceId, std::nullopt);
    EXPECT_EQ(cleared.dueDate, std::nullopt);
    EXPECT_EQ(cleared.title, QStringLiteral("New"));
    EXPECT_EQ(cleared, clear.applyTo(updated));
    // An id without a row changes nothing and is no error.
    EXPECT_NO_THROW(run(inner->updateTask("ghost", update)));
    EXPECT_EQ(run(inner->getTaskById("ghost")), std::nullopt);

    // Task "a" had its sequence id cleared above, so "b" with 4 is the one reference left: tasks
    // without a sequence id are not listed.
    run(inner->updateTask("b", TaskRowUpdate{.sequenceId = 4}));
    EXPECT_EQ(run(inner->getAllTasksReferences()), (std::vector<EventReference>{{"b", 4}}));
    // The failure arrives through the stream, so first has to turn it into a coroutine before run
    // can rethrow it.
    EXPECT_THROW(run(kit::first(inner->watchEvents())), kit::UnimplementedError);
}

TEST_F(Repo, DeletingATaskTakesItsLinksButNotItsAttachments) {
    store({taskRow("parent"), taskRow("t"), taskRow("child")});
    // "t" is made both a subtask of "parent" and the parent of "child", so the deletion has to
    // remove links from both sides.
    run(inner->addSubtask("parent", "t", std::nullopt, zyn::UtcDateTime(2025, 3, 2)));
    run(inner->addSubtask("t", "child", std::nullopt, zyn::UtcDateTime(2025, 3, 2)));
    run(inner->addLabels({"l"}, "t", {}, {}));
    run(inner->updateAccess("t", "bob", TaskAccessorType::individual, 1));
    run(inner->addAttachmentToTask("att", "t", zyn::UtcDateTime(2025, 3, 2)));
    // These two link rows are written by plain SQL, past the repository, yet deleteTask still has
    // to clear them.
    exec("INSERT INTO documents_tasks (document_id, task_id) VALUES ('d', 't')");
    exec("INSERT INTO boxes_tasks (task_id, box_id, reason_in_box, position) VALUES ('t', 'inbox', 'explicit_user_action', 0)");
    run(inner->deleteTask("t"));
    EXPECT_EQ(run(inner->getTaskById("t")), std::nullopt);
    // Whole tables are counted, without a filter on the task. This works because each link row set
    // up above involves "t"; adding an unrelated link to this test would break the zero.
    for (const char* table : {"tasks_subtasks", "tasks_labels", "tasks_access", "documents_tasks", "boxes_tasks"}) {
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM tasks_attachments WHERE task_id = 't'"), 1);
    // Deleting a parent removes the link and not the subtask's own row. The full comparison also
    // shows that linking never changed the child's updatedAt; addSubtask touches the parent.
    EXPECT_EQ(run(inner->getTaskById("child")), taskRow("child"));
}

TEST_F(Repo, SubtaskLinksTouchTheParentAndCountOnlyLiveSubtasks) {
    auto done = taskRow("done");
    done.completedAt = DateTime(zyn::UtcDateTime(2025, 3, 3));
    auto gone = taskRow("gone");
    gone.archivedAt = DateTime(zyn::UtcDateTime(2025, 3, 3));
    store({taskRow("p"), taskRow("open"), done, gone});
    const DateTime later = zyn::UtcDateTime(2025, 3, 5);
    run(inner->updateTask("p", TaskRowUpdate{.sequenceId = 3}));
    // "rowless" has no task row, and the link is stored all the same. The four children are thus
    // one open, one completed, one archived and one without a row.
    for (const char* child : {"open", "done", "gone", "rowless"}) run(inner->addSubtask("p", child, std::nullopt, later));
    auto parent = *run(inner->getTaskById("p"));
    EXPECT_EQ(parent.sequenceId, 3);  // no sequence id given: unchanged
    EXPECT_EQ(parent.updatedAt, later);

    // The total of 2 is "open" and "done": the archived "gone" and the missing "rowless" are not
    // live. A parent that was asked for but has no subtasks still gets an entry, with 0.
    EXPECT_EQ(run(inner->getTotalSubtaskCountsByParentTaskIds({"p", "open"})).dataByTaskId,
              (std::map<QString, std::int64_t>{{"open", 0}, {"p", 2}}));
    EXPECT_EQ(run(inner->getCompletedSubtaskCountsByParentTaskIds({"p"})).dataByTaskId, (std::map<QString, std::int64_t>{{"p", 1}}));
    // Both counts in one read, for the parents that have live subtasks; the links of several
    // subtasks at once.
    const auto counts = inner->subtaskCounts({"p", "open", "lonely"});
    // Unlike the two calls above, subtaskCounts leaves out parents without live subtasks, so
    // "open" and "lonely" are absent and the size is 1.
    EXPECT_EQ(counts.size(), 1);
    EXPECT_EQ(counts.value("p").total, 2);
    EXPECT_EQ(counts.value("p").completed, 1);
    // Links are given as parent and subtask, whatever the subtask's state: archived "gone" is
    // included, while "lonely", which has no parent, adds nothing.
    EXPECT_EQ(inner->linksOfSubtasks({"done", "gone", "lonely"}),
              (std::vector<std::pair<QString, QString>>{{"p", "done"}, {"p", "gone"}}));
    // Sorting before comparing keeps the test from depending on the order in which subtask ids are
    // read.
    const auto sorted = [](QStringList ids) {
        ids.sort();
        return ids;
    };
    EXPECT_EQ(sorted(run(inner->getTaskSubtaskIds("p"))), (QStringList{"done", "open", "rowless"}));
    EXPECT_EQ(run(inner->getTaskIdsThatContainSubtask("gone")), QStringList{"p"});
    const auto parents = run(inner->getParentTasksBySubtaskIds({"open", "lonely"}));
    // A subtask without parents has an entry with an empty list; if the key were missing, at would
    // throw.
    EXPECT_EQ(parents.dataByTaskId.at("lonely").size(), 0u);
    EXPECT_EQ(parents.dataByTaskId.at("open"),
              (std::vector<TaskParentModel>{{DocumentIdentifier::task("p"), "T", std::nullopt}}));

    // Kept link, touched parent.
    run(inner->removeSubtask("p", "open", 9, zyn::UtcDateTime(2025, 3, 6), false));
    // The last argument decides whether the link goes. With false the three links stay, but the
    // parent still receives sequence id 9; with true, below, the link to "open" is removed.
    EXPECT_EQ(sorted(run(inner->getTaskSubtaskIds("p"))), (QStringList{"done", "open", "rowless"}));
    EXPECT_EQ(run(inner->getTaskById("p"))->sequenceId, 9);
    run(inner->removeSubtask("p", "open", std::nullopt, zyn::UtcDateTime(2025, 3, 6), true));
    EXPECT_EQ(sorted(run(inner->getTaskSubtaskIds("p"))), (QStringList{"done", "rowless"}));

    // A deletion instant stored by changeTaskDeletedAt finds its subtasks again.
    const DateTime deletedAt = zyn::UtcDateTime(2025, 3, 7, 1, 2, 3, 456);
    // The instant has a millisecond part because the lookup below finds the task by this exact
    // value. If storing it dropped the 456, the search would come back empty.
    run(inner->changeTaskDeletedAt({"done"}, deletedAt));
    EXPECT_EQ(run(inner->getSubtaskIdsByDeletedAt(deletedAt)), (SubtaskMap{{"p", {"done"}}}));
    // Archived does not mean deleted, so "gone" is listed, and so is "rowless", which has no row
    // that could hold a deletion instant. "done" is deleted at this point, and "open" lost its
    // link above.
    EXPECT_EQ(run(inner->getSubtaskIdsThatHaveNotBeenDeleted()), (SubtaskMap{{"p", {"gone", "rowless"}}}));
    run(inner->changeTaskDeletedAt({"done"}, std::nullopt));
    EXPECT_EQ(run(inner->getTaskById("done"))->deletedAt, std::nullopt);
}

TEST_F(Repo, LabelsAreSharedByTitleAndKeepTheirOrder) {
    auto deleted = taskRow("deleted");
    deleted.deletedAt = DateTime(zyn::UtcDateTime(2025, 3, 3));
    store({taskRow("a"), taskRow("b"), deleted});
    run(inner->addLabels({"work", "home"}, "a", 5, DateTime(zyn::UtcDateTime(2025, 3, 9))));
    // A title repeated within one call must give the task one label, and "work" must reuse the row
    // made for "a". The distinct titles are work, home and secret, hence 3 rows.
    run(inner->addLabels({"work", "work"}, "b", {}, {}));
    run(inner->addLabels({"secret"}, "deleted", {}, {}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM labels"), 3);
    EXPECT_EQ(run(inner->getLabelsForTaskId("a")).titles(), (QStringList{"work", "home"}));
    // The sequence id passed to addLabels is written to the task itself, not to the label.
    EXPECT_EQ(run(inner->getTaskById("a"))->sequenceId, 5);
    const auto bulk = run(inner->getLabelsForTaskIds({"a", "b", "none"}));
    // Tasks without a row or labels get no entry here, so "none" is missing from the map.
    EXPECT_EQ(bulk.dataByTaskId.size(), 2u);
    EXPECT_EQ(bulk.dataByTaskId.at("b").titles(), QStringList{"work"});
    // "secret" is left out because the one task carrying it is deleted. The titles come back as
    // home, work, although "work" was added first; for a single task the order of adding is kept
    // instead.
    EXPECT_EQ(run(inner->getAllUsedLabels()).titles(), (QStringList{"home", "work"}));
    run(inner->removeLabels({"work"}, "a", {}, {}));
    EXPECT_EQ(run(inner->getLabelsForTaskId("a")).titles(), QStringList{"home"});
    run(inner->clearLabels("a", {}, {}));
    EXPECT_TRUE(run(inner->getLabelsForTaskId("a")).empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM labels"), 3);  // label rows stay
}

TEST_F(Repo, AccessListsCheckTheirTaskAndMarkItComplete) {
    store({taskRow("t")});
    try {
        // The first entry is valid and the second names another task. The call must refuse the
        // list as a whole, so the count below is 0 and not 1.
        run(inner->setAccessList({{"t", "bob", TaskAccessorType::individual, 1}, {"other", "eve", TaskAccessorType::individual, 1}}, "t"));
        // Reached if nothing was thrown. The try block is used in place of EXPECT_THROW because
        // the message is compared too.
        ADD_FAILURE();
    } catch (const kit::ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Access list contains element with mismatched task id: expected t, got other"));
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM tasks_access"), 0);
    // An entry with a reference count of 0 means no access: "team" is not stored, and updateAccess
    // with 0 removes the existing row for "bob" further down.
    run(inner->setAccessList({{"t", "bob", TaskAccessorType::individual, 2}, {"t", "team", TaskAccessorType::team, 0}}, "t"));
    EXPECT_EQ(run(inner->getAccessList("t")), (std::vector<TaskAccess>{{"t", "bob", TaskAccessorType::individual, 2}}));
    // taskRow starts this flag as false, so true can only come from setAccessList.
    EXPECT_EQ(run(inner->getTaskById("t"))->hasCompleteAccessInformation, true);
    run(inner->updateAccess("t", "crew", TaskAccessorType::team, 1));
    run(inner->updateAccess("t", "bob", TaskAccessorType::individual, 0));
    EXPECT_EQ(run(inner->getAccessList("t")), (std::vector<TaskAccess>{{"t", "crew", TaskAccessorType::team, 1}}));

    // Declared before the subscription so that it outlives it, since the callback writes here. The
    // first pump delivers the current list and the second the changed one, which makes two in
    // total.
    std::vector<std::vector<TaskAccess>> seen;
    auto watch = inner->watchAccessList("t").listen([&](const std::vector<TaskAccess>& list) { seen.push_back(list); });
    pump();
    run(inner->updateAccess("t", "crew", TaskAccessorType::team, 3));
    pump();
    // ASSERT stops the test here, because seen[1] would be out of range if the second list had not
    // come.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].front().refCount, 3);
}

TEST_F(Repo, DueTodayWatchEndsAtTheNextLocalMidnight) {
    // The cases sit around the boundary for 31 March: "timed" at 23:59 local is in, "tomorrow" at
    // 00:00 on 1 April is out. "others" is long overdue but assigned to "bob", so it is not in the
    // list for "alice"; the two expected tasks have no assignee and are owned by her.
    auto dated = taskRow("dated");
    dated.dueDate = zyn::LocalDate(2025, 3, 31);
    auto timed = taskRow("timed");
    timed.dueDateWithTime = zyn::LocalDateTime(2025, 3, 31, 23, 59).toUtcDateTime();
    auto tomorrow = taskRow("tomorrow");
    tomorrow.dueDateWithTime = zyn::LocalDateTime(2025, 4, 1, 0, 0).toUtcDateTime();
    auto others = taskRow("others");
    others.dueDate = zyn::LocalDate(2025, 3, 1);
    others.assigneeId = QStringLiteral("bob");
    store({dated, timed, tomorrow, others});
    std::vector<QStringList> seen;
    auto watch = inner->watchIdsOfTasksDueTodayOrOverdue("alice", zyn::LocalDate(2025, 3, 31)).listen([&](const QStringList& ids) {
        seen.push_back(ids);
    });
    pump();
    ASSERT_EQ(seen.size(), 1u);
    QStringList ids = seen[0];
    // This watch is checked for its members alone; the order by due time is tested separately
    // below.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"dated", "timed"}));
}

// Today's ids come in the order of each due's moment: a day alone at its 09:00 local, a time as
// it stands; tasks of the same moment the newest first (many tasks share a few days).
TEST_F(Repo, DueTodayIdsByDueTimeComeInTheOrderOfTheirDuesMoments) {
    // Each task gets its own inception day, from 1 to 6, so that ties between equal due moments
    // have a definite answer.
    const auto task = [](const QString& id, int incepted) {
        Task t = taskRow(id);
        t.inceptionAt = zyn::UtcDateTime(2025, 3, incepted);
        return t;
    };
    auto a = task("a", 1);
    a.dueDate = zyn::LocalDate(2025, 3, 30);
    auto b = task("b", 2);
    b.dueDateWithTime = zyn::LocalDateTime(2025, 3, 30, 8, 0).toUtcDateTime();
    auto c = task("c", 3);
    c.dueDate = zyn::LocalDate(2025, 3, 31);
    auto d = task("d", 4);
    d.dueDate = zyn::LocalDate(2025, 3, 30);
    auto e = task("e", 5);
    e.dueDateWithTime = zyn::LocalDateTime(2025, 3, 31, 10, 0).toUtcDateTime();
    auto f = task("f", 6);
    f.dueDate = zyn::LocalDate(2025, 3, 31);
    store({a, b, c, d, e, f});
    std::vector<QStringList> seen;
    auto watch = inner->watchIdsOfTasksDueTodayOrOverdueByDueTime("alice", zyn::LocalDate(2025, 3, 31))
                     .listen([&](const QStringList& ids) { seen.push_back(ids); });
    pump();
    ASSERT_EQ(seen.size(), 1u);
    // On 30 March "b" is due at 08:00, then "d" and "a" share 09:00, where "d", incepted on the
    // 4th, precedes "a" from the 1st. On 31 March "f" and "c" share 09:00 in the same way, and "e"
    // follows at 10:00.
    EXPECT_EQ(seen[0], (QStringList{"b", "d", "a", "f", "c", "e"}));
}

// The watch of the tasks with reminders follows each change to what the full query reads, in its
// order (the newest incepted first, those incepted at once by id), reading again only the rows a
// change names, and tells nothing when a change leaves the list as it was.
TEST_F(Repo, TheNotifiableTasksFollowEachChangeToWhatTheFullQueryReads) {
    // Sets both a due date and a reminder offset, which put a task in the list. The day also fixes
    // the inception, so two tasks given the same day test the order by id.
    const auto notifiable = [](const QString& id, int day, std::int64_t minutes = 10) {
        Task t = taskRow(id, QStringLiteral("remind ") + id);
        t.inceptionAt = zyn::UtcDateTime(2025, 3, day);
        t.dueDate = zyn::LocalDate(2025, 4, day);
        t.reminderOffsetInMinutes = minutes;
        return t;
    };
    store({notifiable("a", 1), notifiable("b", 3), taskRow("plain"), notifiable("c", 3)});
    std::vector<std::vector<Task>> told;
    auto watch = inner->watchNotifiableTasks().listen([&](const std::vector<Task>& tasks) { told.push_back(tasks); });
    pump();
    // What the full query reads, in the list's order.
    const auto expected = [&] {
        // The inception is kept as the column's stored text, so the sort below compares strings,
        // newest first, and falls back to the id when they are equal.
        std::vector<std::pair<QString, Task>> rows;
        for (const kit::SqlRow& row : database.select(queries::notifiableTasks)) rows.emplace_back(row.text(QStringLiteral("inception_at")), Task::fromRow(row));
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && a.second.id < b.second.id); });
        std::vector<Task> tasks;
        for (auto& [inception, task] : rows) tasks.push_back(task);
        return tasks;
    };
    const auto ids = [](const std::vector<Task>& tasks) {
        QStringList list;
        for (const Task& t : tasks) list << t.id;
        return list;
    };
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(ids(told.back()), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(told.back(), expected());
    // The name is printed when a check fails, and tells says whether the step should produce one
    // more list.
    struct Step {
        const char* name;
        std::function<void()> change;
        bool tells;
    };
    // The steps share one database and run in order, so later ones rely on earlier ones: the raw
    // update at the end changes "d", which the second step added. Moving or removing a step can
    // alter what the others expect.
    const Step steps[] = {
        {"a task without a reminder added", [&] { store({taskRow("plain 2")}); }, false},
        {"a task with one added, the newest", [&] { store({notifiable("d", 9)}); }, true},
        {"one incepted with two others", [&] { store({notifiable("bb", 3)}); }, true},
        {"a title changed in the list", [&] { run(inner->updateTask("a", TaskRowUpdate{.title = QStringLiteral("new title")})); }, true},
        {"a title changed outside it", [&] { run(inner->updateTask("plain", TaskRowUpdate{.title = QStringLiteral("other")})); }, false},
        {"a reminder given to a task with a due", [&] {
             // The whole row is stored again, and taskRow would bring back the title "T".
             // Repeating "other" from the step before leaves the due date and the reminder as the
             // differences.
             Task t = taskRow("plain");
             t.title = QStringLiteral("other");
             t.dueDate = zyn::LocalDate(2025, 5, 1);
             t.reminderOffsetInMinutes = 5;
             store({t});
         }, true},
        {"one completed", [&] { run(inner->updateTask("b", TaskRowUpdate{.completedAt = DateTime(zyn::UtcDateTime(2025, 3, 5))})); }, true},
        {"one deleted", [&] { run(inner->deleteTask("c")); }, true},
        {"a change naming no rows", [&] {
             // The change notice gives the table and the kind but no row ids, so the watch cannot
             // limit itself to named rows and must still find the new title.
             database.sql().write(QStringLiteral("UPDATE tasks SET title = 'raw' WHERE id = 'd'"), {}, {{QStringLiteral("tasks"), kit::TableChangeKind::update}});
         }, true},
    };
    for (const Step& step : steps) {
        const std::size_t before = told.size();
        step.change();
        pump();
        // Exactly one more list is expected for a telling step, so reporting the same change twice
        // fails as well.
        EXPECT_EQ(told.size(), before + (step.tells ? 1 : 0)) << step.name;
        if (told.empty()) continue;
        // Checked after silent steps too: the last list told must still equal a fresh read, which
        // shows that staying silent was right.
        EXPECT_EQ(told.back(), expected()) << step.name << ": " << ids(told.back()).join(' ').toStdString();
    }
    // "b" was completed and "c" deleted, so both are gone. "a" and "plain" were both incepted on 1
    // March and are ordered by id.
    EXPECT_EQ(ids(told.back()), (QStringList{"d", "bb", "a", "plain"}));
    EXPECT_EQ(told.back()[0].title, "raw");
}

}  // namespace
}  // namespace quillane::testing
