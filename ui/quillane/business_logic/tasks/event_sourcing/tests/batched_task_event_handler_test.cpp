// The first sync into an empty tasks table: applied in memory, committed in one transaction.
#include "ui/quillane/business_logic/tasks/event_sourcing/batched_task_event_handler.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/tests/tasks_event_handler_fixture.h"

#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"

namespace quillane::testing {
namespace {

// Adds the batched path to the handler fixture: a test has the factory create a handler, hands it
// one whole list of events and then reads the tables through SQL or the fixture's own readers. The
// checks therefore see the committed rows and not what the handler holds in memory. Once a list
// has stored a task, the same test cannot apply a second one this way.
class Batched : public TasksEventHandlerFixture {
protected:
    // Declared before `factory`, whose initializer reads it: members are initialized in the order
    // of their declaration.
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    BatchedTaskEventHandlerFactory factory{&database, errors, deleter, account, updates};

    // Gives null when the tasks table holds a row. Tests that dereference the result without a
    // check do so while the table is still empty.
    std::shared_ptr<BatchedEventHandler<TaskEvent>> create() { return run(factory.create()); }
    // When the assertion fails it leaves only this helper; the calling test goes on to its own
    // checks with nothing applied.
    void applyBatched(const std::vector<TaskEvent>& events) {
        auto handler = create();
        ASSERT_TRUE(handler);
        run(handler->call(events));
    }
    // Turns the rows into texts so that a query's whole result compares with a literal list. An
    // integer 1 and a text "1" both come out as "1", and a value that is neither integer nor text,
    // NULL included, comes out as "null".
    std::vector<std::vector<QString>> rows(const QString& sql) {
        std::vector<std::vector<QString>> out;
        for (const auto& row : database.sql().select(sql)) {
            std::vector<QString> values;
            for (const auto& v : row.values()) {
                if (const auto* i = std::get_if<std::int64_t>(&v)) {
                    values.push_back(QString::number(*i));
                } else if (const auto* t = std::get_if<QString>(&v)) {
                    values.push_back(*t);
                } else {
                    values.push_back(QStringLiteral("null"));
                }
            }
            out.push_back(values);
        }
        return out;
    }
    // Creates at time 2, so that later events of a test, at 3 and beyond, show up as a newer
    // `updatedAt`.
    static TaskEvent created(const QString& id, std::int64_t seq) {
        return TaskEvent::created({.id = id, .sequenceId = seq, .actorId = kMe, .timestamp = at(2), .title = "Made"});
    }
};

using Rows = std::vector<std::vector<QString>>;

// The tasks table alone decides: a stored label leaves the batched way open, the first stored task
// closes it.
TEST_F(Batched, TakenExactlyWhileTheTasksTableIsEmpty) {
    database.sql().execute(QStringLiteral("INSERT INTO labels (title) VALUES ('work')"));
    EXPECT_TRUE(create());
    run(tasks->upsertTask(storedTask("t")));
    EXPECT_FALSE(create());
}

// The events build on each other: the creation gives the title "Made" at time 2, the second event
// makes it "Final" at 3, the third completes the task at 4. The one stored row carries the end of
// that chain, so its sequence id is 3 and `updatedAt` equals the completion time.
TEST_F(Batched, ThreeEventsOfOneTaskCommitOneFinalRow) {
    applyBatched({created("a", 1), TaskEvent::titleChanged({.id = "a", .sequenceId = 2, .timestamp = at(3), .title = "Final"}),
                  TaskEvent::completed({.id = "a", .sequenceId = 3, .timestamp = at(4)})});
    auto expected = *task("a");
    EXPECT_EQ(expected.title, QStringLiteral("Final"));
    EXPECT_EQ(expected.completedAt, at(4));
    EXPECT_EQ(expected.sequenceId, 3);
    EXPECT_EQ(expected.updatedAt, at(4));
    EXPECT_EQ(count("SELECT count(*) FROM tasks"), 1);
    // Once a task is stored, later lists take the regular way.
    EXPECT_FALSE(create());
}

TEST_F(Batched, LabelsLinksAccessAndSubtasksAreCommittedAsTheyEndedUp) {
    // Sequence ids run per task, so a, b and c each start at 1 and count up for themselves within
    // the one list.
    applyBatched({
        created("a", 1), created("b", 1), created("c", 1),
        TaskEvent::labelAdded({.id = "a", .sequenceId = 2, .timestamp = at(3), .label = "work"}),
        TaskEvent::labelAdded({.id = "b", .sequenceId = 2, .timestamp = at(3), .label = "work"}),
        TaskEvent::labelAdded({.id = "b", .sequenceId = 3, .timestamp = at(3), .label = "home"}),
        TaskEvent::teamAccessGranted({.id = "a", .sequenceId = 3, .teamUuid = "team"}),
        TaskEvent::teamAccessGranted({.id = "a", .sequenceId = 4, .teamUuid = "team"}),
        TaskEvent::teamAccessRevoked({.id = "a", .sequenceId = 5, .teamUuid = "team"}),
        TaskEvent::individualAccessGranted({.id = "b", .sequenceId = 4, .userUuid = "bob"}),
        TaskEvent::individualAccessRevoked({.id = "b", .sequenceId = 5, .userUuid = "bob"}),
        TaskEvent::subtaskAdded({.id = "c", .sequenceId = 2, .timestamp = at(3), .subtaskId = "a"}),
        TaskEvent::subtaskRemoved({.id = "c", .sequenceId = 3, .timestamp = at(5), .subtaskId = "a", .removeRelationLocally = false}),
        TaskEvent::attachmentAdded({.id = "c", .sequenceId = 4, .timestamp = at(5), .attachmentId = "file"}),
    });
    // Labels get their ids in the order of first use: "work" comes up first for a and becomes 1, b
    // shares that row, and "home" becomes 2.
    EXPECT_EQ(rows("SELECT id, title FROM labels ORDER BY id"), (Rows{{"1", "work"}, {"2", "home"}}));
    EXPECT_EQ(rows("SELECT task_id, label_id FROM tasks_labels ORDER BY id"), (Rows{{"a", "1"}, {"b", "1"}, {"b", "2"}}));
    // Grants are counted per task and accessor. The team on a goes 1, 2, 1 and keeps its row with
    // a count of 1; bob on b goes 1, 0 and has no row in the end.
    EXPECT_EQ(rows("SELECT task_id, accessor_id, accessor_type, ref_count FROM tasks_access"), (Rows{{"a", "team", "team", "1"}}));
    // The link from c to a outlives its removal because that event carries `removeRelationLocally`
    // as false.
    EXPECT_EQ(rows("SELECT task_id, subtask_id FROM tasks_subtasks"), (Rows{{"c", "a"}}));
    EXPECT_EQ(rows("SELECT task_id, attachment_id FROM tasks_attachments"), (Rows{{"c", "file"}}));
    EXPECT_EQ(task("c")->sequenceId, 4);
    EXPECT_EQ(task("c")->updatedAt, at(5));
    // The last event of b is the revocation: it leaves no access row behind, yet it still moves
    // the sequence id on to 5.
    EXPECT_EQ(task("b")->sequenceId, 5);
}

// The handler starts from an empty table, so an event for x has nothing to build on unless the
// list created x before it. The error ends the whole call, and the creation of a that follows is
// not stored either.
TEST_F(Batched, AnEventOfATaskTheListDidNotCreateFailsAndWritesNothing) {
    auto handler = create();
    try {
        run(handler->call({TaskEvent::completed({.id = "x", .sequenceId = 4, .timestamp = at(2)}), created("a", 1)}));
        FAIL();
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Task x not found (sequenceId: 4)"));
    }
    EXPECT_EQ(count("SELECT count(*) FROM tasks"), 0);
    // The failed list stored no task, so the factory gives a handler again. An event that carries
    // no sequence id fails with the same type of error.
    EXPECT_THROW(run(create()->call({TaskEvent::seen({.id = "y"})})), kit::StateError);
}

TEST_F(Batched, AReadOfAMessageThatIsNotHeldIsAWarningAndTheListGoesOn) {
    applyBatched({created("a", 1), TaskEvent::messageRead({.id = "a", .sequenceId = 2, .actorId = kMe, .messageId = "m"}),
                  TaskEvent::titleChanged({.id = "a", .sequenceId = 3, .timestamp = at(3), .title = "After"})});
    // Asserted rather than expected, because the next lines index the first warning.
    ASSERT_EQ(errors->warnings.size(), 1u);
    EXPECT_EQ(errors->warnings[0].first, QStringLiteral("Message m not found (taskId: a, sequenceId: 2)"));
    EXPECT_EQ(errors->warnings[0].second, (QStringList{"BatchedTaskRepository", "message not found"}));
    EXPECT_EQ(task("a")->title, QStringLiteral("After"));
}

// The deletion has to take back everything the list built up for "gone", including the link that
// belongs to "kept" and names "gone" as its subtask. A leftover in one of the four tables would
// refer to a task without a row.
TEST_F(Batched, ATaskCreatedAndPermanentlyDeletedInOneListLeavesNothing) {
    applyBatched({
        created("gone", 1), created("kept", 1),
        TaskEvent::labelAdded({.id = "gone", .sequenceId = 2, .timestamp = at(3), .label = "work"}),
        TaskEvent::subtaskAdded({.id = "kept", .sequenceId = 2, .timestamp = at(3), .subtaskId = "gone"}),
        TaskEvent::individualAccessGranted({.id = "gone", .sequenceId = 3, .userUuid = "bob"}),
        TaskEvent::messageCreated({.id = "gone", .sequenceId = 4, .actorId = kMe, .timestamp = at(3), .messageId = "m", .text = "x"}),
        TaskEvent::permanentlyDeleted({.id = "gone", .sequenceId = 5}),
    });
    EXPECT_EQ(rows("SELECT id FROM tasks"), (Rows{{"kept"}}));
    for (const char* table : {"tasks_labels", "tasks_subtasks", "tasks_access", "messages"}) {
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    }
}

// The access counts of the tasks beside one deleted for good go on from where they were, both
// for tasks that got theirs before it and after it.
TEST_F(Batched, AccessCountsOfOtherTasksGoOnAfterATaskIsDeletedForGood) {
    // For a, bob goes 1, 0 and drops out, while carol enters with 1 after the deletion. For b, the
    // team stands at 1 before the deletion and 2 after it; a count restarted by the removal of
    // "gone" would end at 1.
    applyBatched({
        created("a", 1), created("gone", 1), created("b", 1),
        TaskEvent::individualAccessGranted({.id = "a", .sequenceId = 2, .userUuid = "bob"}),
        TaskEvent::individualAccessGranted({.id = "gone", .sequenceId = 2, .userUuid = "bob"}),
        TaskEvent::teamAccessGranted({.id = "b", .sequenceId = 2, .teamUuid = "team"}),
        TaskEvent::permanentlyDeleted({.id = "gone", .sequenceId = 3}),
        TaskEvent::teamAccessGranted({.id = "b", .sequenceId = 3, .teamUuid = "team"}),
        TaskEvent::individualAccessRevoked({.id = "a", .sequenceId = 3, .userUuid = "bob"}),
        TaskEvent::individualAccessGranted({.id = "a", .sequenceId = 4, .userUuid = "carol"}),
    });
    EXPECT_EQ(rows("SELECT task_id, accessor_id, accessor_type, ref_count FROM tasks_access ORDER BY task_id"),
              (Rows{{"a", "carol", "individual", "1"}, {"b", "team", "team", "2"}}));
}

TEST_F(Batched, StoredLabelsAndMessagesWithoutTasksDoNotFailTheCommit) {
    database.sql().execute(QStringLiteral("INSERT INTO labels (id, title) VALUES (1, 'old'), (7, 'work')"));
    run(ZynDatabaseMessagesStore(&database).insertMessage([] {
        Message m;
        m.uuid = QStringLiteral("m");
        m.taskId = QStringLiteral("a");
        m.authorId = QStringLiteral("bob");
        m.content = QStringLiteral("stored");
        return m;
    }()));
    applyBatched({created("a", 1), TaskEvent::labelAdded({.id = "a", .sequenceId = 2, .timestamp = at(3), .label = "home"}),
                  TaskEvent::labelAdded({.id = "a", .sequenceId = 3, .timestamp = at(3), .label = "work"}),
                  TaskEvent::messageCreated({.id = "a", .sequenceId = 4, .actorId = kMe, .timestamp = at(3), .messageId = "m", .text = "new"})});
    // "work" is found among the stored labels and keeps its id 7; "home" is new and gets 8, one
    // past the highest stored id. With the unused "old" that makes three labels.
    EXPECT_EQ(rows("SELECT l.title, tl.label_id FROM tasks_labels tl JOIN labels l ON l.id = tl.label_id ORDER BY l.title"),
              (Rows{{"home", "8"}, {"work", "7"}}));
    EXPECT_EQ(count("SELECT count(*) FROM labels"), 3);
    // The message id is already taken, so the stored text stays and "new" is not written over it.
    // The event still counts for the task, whose sequence id reaches 4.
    EXPECT_EQ(message("m")->content, QStringLiteral("stored"));
    EXPECT_EQ(task("a")->sequenceId, 4);
}

TEST_F(Batched, TheRepositoryRefusesWhatTheHandlerNeverCalls) {
    BatchedTaskRepository repository(&database, errors);
    // The two watch methods are called without `run`, so they have to throw at the call itself and
    // not later through a stream.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"getTaskById", [&] { run(repository.getTaskById("a")); }},
        {"getTasksByIds", [&] { run(repository.getTasksByIds({})); }},
        {"deleteTask", [&] { run(repository.deleteTask("a")); }},
        {"getAllTasksReferences", [&] { run(repository.getAllTasksReferences()); }},
        {"getTaskSubtaskIds", [&] { run(repository.getTaskSubtaskIds("a")); }},
        {"watchEvents", [&] { repository.watchEvents(); }},
        {"watchAccessList", [&] { repository.watchAccessList("a"); }},
        {"setAccessList", [&] { run(repository.setAccessList({}, "a")); }},
        {"getAllUsedLabels", [&] { run(repository.getAllUsedLabels()); }},
    };
    for (const auto& [name, call] : cases) {
        try {
            call();
            // Notes the failure without leaving the test, so the remaining methods are still
            // tried.
            ADD_FAILURE() << name;
        } catch (const kit::UnsupportedError& e) {
            EXPECT_EQ(e.message(), QLatin1String(name) + QStringLiteral(" is not supported for batched repository"));
        }
    }
}

}  // namespace
}  // namespace quillane::testing
