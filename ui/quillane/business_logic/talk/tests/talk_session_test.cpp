// One dictation's nodes as the backend builds them, and how they are written: into a list or a
// task's notes at the position the dialog was opened at (or last), into Today with its due rules,
// into the Inbox; the notes of dictated tasks; and a whole session over a loopback voice backend
// into a real database file, with its finalisation failure.
#include "ui/quillane/business_logic/talk/talk_session.h"

#include "kit/async/fake_clock.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/boxes/box_use_cases.h"
#include "ui/quillane/business_logic/boxes/box_values.h"
#include "ui/quillane/business_logic/boxes/testing/applying_box_engine.h"
#include "ui/quillane/business_logic/document/testing/recording_documents_sync_engine.h"
#include "ui/quillane/business_logic/boxes/boxes_repository.h"
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/tests/list_bodies_fixture.h"
#include "ui/quillane/business_logic/drag_and_drop/drag_and_drop_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/talk/talk_breadcrumbs.h"
#include "ui/quillane/business_logic/talk/talk_failures.h"
#include "ui/quillane/business_logic/talk/talk_settings.h"
#include "ui/quillane/business_logic/talk/testing/voice_backend.h"
#include "ui/quillane/business_logic/tasks/testing/recording_task_sync_engine.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_seen_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/create_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_by_id_use_case.h"
#include "ui/zyn_proto/proto/zynpowers/talk/v1/talk.pb.h"
#include "ui/zyn_utils/local_date_time.h"

#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

namespace quillane::talk {
namespace {

using N = DeltaDocumentNode;
using D = DocumentIdentifier;

// The expected side of each body comparison: the nodes are inserted one after the other into a
// single delta, so a body only matches with the same nodes in the same order.
kit::Delta bodyOfNodes(const std::vector<DeltaDocumentNode>& nodes) {
    kit::Delta delta;
    for (const auto& node : nodes)
        node.insertTo(delta);
    return delta;
}

// Takes the content before the task id, other than StreamedNode's own field order, so that a node
// without a task needs just three arguments.
StreamedNode streamed(QString id, TalkNodeType type, QString content, std::optional<QString> taskId = std::nullopt,
                      std::optional<TaskDue> due = std::nullopt, QList<TalkNode> nodes = {}) {
    return StreamedNode{std::move(id), type, std::move(taskId), std::move(content), std::move(due), std::move(nodes)};
}
// A task node's own id is its task id, so the one string goes in twice; it is copied both times
// and not moved.
StreamedNode task(QString taskId, QString title, std::optional<TaskDue> due = std::nullopt, QList<TalkNode> nodes = {}) {
    return streamed(taskId, TalkNodeType::task, std::move(title), taskId, std::move(due), std::move(nodes));
}

// List L holds four paragraphs; task P's notes one. The task engine stores what it is sent so the
// created tasks can be placed in documents; a title "fail" is refused.
class TalkWriting : public testing::ListBodiesFixture {
protected:
    // The member initialisers below have run by now, so `boxes` can already be used. The list, the
    // task and the inbox box must exist before a test writes to them.
    TalkWriting() {
        storeList(QStringLiteral("L"));
        storeTask(QStringLiteral("P"));
        store(D::document("L"), bodyL());
        store(D::task("P"), bodyOf({N::paragraph("p", "Steps")}));
        await(boxes->insertOrReplace(BoxIdentifier::inbox, 1));
    }
    // Built anew for each call, since tests with several cases store it again to undo what the
    // case before wrote.
    static kit::Delta bodyL() {
        return bodyOf({N::paragraph("a", "A"), N::paragraph("b", "B"), N::paragraph("c", "C"), N::paragraph("d", "D")});
    }

    // Each call makes new use cases over the same engines and counters, so ids go on counting from
    // one session to the next within a test.
    TalkWriters writers() {
        // Ids from this generator go to the lines that place a task in a document. They are named
        // "line1", "line2" and so on, which tells them apart in an expected body from the "id1"
        // ids of the other generator.
        TaskMoveSteps steps{IdGenerator([this] { return QStringLiteral("line%1").arg(++lines); }),
                            std::make_shared<GetTaskByIdUseCase>(tasks),
                            std::make_shared<AddNodeToDocumentUseCase>(realtime),
                            std::make_shared<AddTaskIdsToDocumentUseCase>(documentsEngine),
                            std::make_shared<AddSubtaskIdsToTaskUseCase>(taskEngine),
                            std::make_shared<DocumentContainsTaskByIdUseCase>(documents, tasks),
                            errors};
        // The "id" generator names nodes and tasks that come without an id of their own. The
        // divider maker gives fixed values besides the id, so an expected divider can be written
        // out as N::divider(2, id, 5).
        return TalkWriters{[this] { return QStringLiteral("id%1").arg(++ids); },
                           [](const QString& id) { return N::divider(2, id, 5); },
                           std::make_shared<CreateTaskUseCase>(taskEngine, realtime),
                           std::make_shared<AddTaskToBoxUseCase>(boxes, boxEngine, errors),
                           std::make_shared<AddTaskToDocumentUseCase>(std::move(steps)),
                           std::make_shared<AddNodeToDocumentUseCase>(realtime)};
    }
    // The finaliser is a local and has to live until its coroutine has ended, which is why the
    // task is awaited here and not handed back to the test.
    void finalize(TalkTargetIdentifier target, QList<StreamedNode> nodes) {
        SessionFinalizer finalizer(writers());
        await(finalizer.finalize(std::move(target), std::move(nodes)));
        pump();
    }
    // "<id> <title> <due or null> <scope> seen=<seen>" of every task created, in order.
    QStringList createdTasks;
    // The repository answers with the reason a task is in the box; no reason means that it isn't
    // there.
    bool inInbox(const QString& id) { return await(boxes->getReasonTaskInBox(BoxIdentifier::inbox, id)).has_value(); }

    // Raised before use, so the first id is "id1". A test that writes more than once has to count
    // on from the earlier writes.
    int ids = 0;
    // Counts apart from `ids`: a task dictated with its own id takes a line id but no "id" one.
    int lines = 0;
    std::shared_ptr<testing::RecordingDocumentsSyncEngine> documentsEngine = std::make_shared<testing::RecordingDocumentsSyncEngine>();
    // Built by a lambda because the hook has to be set on the engine before anyone shares it. The
    // hook holds `this`, so the engine may only be sent events while the fixture lives.
    std::shared_ptr<testing::RecordingTaskSyncEngine> taskEngine = [this] {
        auto engine = std::make_shared<testing::RecordingTaskSyncEngine>();
        // Being a coroutine, the hook keeps a thrown exception in its task, and whoever awaits the
        // task gets it, as with an engine that fails later on.
        engine->apply = [this](const TaskEvent& e) -> QCoro::Task<> {
            // Events other than a creation pass without touching the database or the list.
            if (const auto* created = e.as<TaskEvent::Created>()) {
                // Refused before anything is stored, so a refused task leaves neither a row nor an
                // entry in `createdTasks`.
                if (created->title == QStringLiteral("fail"))
                    throw kit::StateError(QStringLiteral("refused"));
                // storeTask is given only the id, so the title follows in an update. The row has
                // to be there first, or the update would match nothing.
                storeTask(e.id());
                database->sql().execute(QStringLiteral("UPDATE tasks SET title = ?1 WHERE id = ?2"), {created->title, e.id()});
                // `seen` has three states, and "null" stands for one that was not sent at all. A
                // task without a due reads "t1 Buy milk null talk seen=false".
                createdTasks.append(QStringLiteral("%1 %2 %3 %4 seen=%5")
                                        .arg(e.id(), created->title, created->due ? created->due->toString() : QStringLiteral("null"),
                                             created->scope.value_or(QStringLiteral("null")),
                                             created->seen ? (*created->seen ? QStringLiteral("true") : QStringLiteral("false"))
                                                           : QStringLiteral("null")));
            }
            co_return;
        };
        return engine;
    }();
    // Must stay above `boxEngine`, which is built from it: members are initialised in the order
    // they are declared.
    std::shared_ptr<ZynDatabaseBoxesRepository> boxes = std::make_shared<ZynDatabaseBoxesRepository>(*database);
    std::shared_ptr<testing::ApplyingBoxEngine> boxEngine = std::make_shared<testing::ApplyingBoxEngine>(boxes);
    std::shared_ptr<testing::RecordingErrorReportingService> errors = std::make_shared<testing::RecordingErrorReportingService>();
};

// A paragraph, a task and a heading into list L: from the dialog's position on, one after the
// other, or all at the end; into P's notes likewise.
TEST_F(TalkWriting, IntoAListOrTaskNotesInOrderFromTheIndex) {
    // `body` is the whole body expected in `document`, old nodes included, so a node at the wrong
    // place or written twice shows up too.
    struct Case {
        const char* name;
        TalkTargetIdentifier target;
        D document;
        std::vector<N> body;
    };
    const N paragraph = N::paragraph("n1", "Groceries");
    // The line's id comes from the line generator, the task's id and title from the dictation.
    const N taskLine = N::task("line1", "t1", "Buy milk");
    const N heading = N::header1("n2", "Later");
    // The index counts nodes. With 3, the paragraph goes in behind a, b and c, the task follows at
    // 4 and the heading at 5, which moves d to 6. Were the index not raised after each node, the
    // three would come out in reverse.
    const std::vector<Case> cases = {
        {"list at index 3", ListTargetIdentifier{"L", 3}, D::document("L"),
         {N::paragraph("a", "A"), N::paragraph("b", "B"), N::paragraph("c", "C"), paragraph, taskLine, heading, N::paragraph("d", "D")}},
        {"list without index: at the end", ListTargetIdentifier{"L", std::nullopt}, D::document("L"),
         {N::paragraph("a", "A"), N::paragraph("b", "B"), N::paragraph("c", "C"), N::paragraph("d", "D"), paragraph, taskLine, heading}},
        {"task notes at index 0", TaskTargetIdentifier{"P", 0}, D::task("P"), {paragraph, taskLine, heading, N::paragraph("p", "Steps")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both bodies are put back for each case, whichever of them the case writes to, so no case
        // sees the nodes of the one before.
        store(D::document("L"), bodyL());
        store(D::task("P"), bodyOf({N::paragraph("p", "Steps")}));
        // Every case creates t1 again, so the row of the case before has to go first.
        database->sql().execute(QStringLiteral("DELETE FROM tasks WHERE id = 't1'"));
        // Back to zero so that `taskLine`, shared by the cases, can expect "line1" in each. `ids`
        // needs no reset, as no generated "id" is part of these bodies.
        lines = 0;
        createdTasks.clear();
        finalize(c.target, {streamed("n1", TalkNodeType::paragraph, "Groceries"), task("t1", "Buy milk"),
                            streamed("n2", TalkNodeType::heading1, "Later")});
        EXPECT_EQ(body(c.document), bodyOfNodes(c.body));
        EXPECT_EQ(createdTasks, QStringList({"t1 Buy milk null talk seen=false"}));
    }
}

// A dictated task's notes land in that task's notes, appended in order: a task among them is a
// second task with a new id and no due, a divider keeps none of its text.
TEST_F(TalkWriting, ATasksNotesGoIntoItsNotes) {
    // Given to the outer task only, to show that a task in its notes doesn't inherit it.
    const TaskDue due = TaskDue::date(zyn::LocalDate(2025, 5, 2));
    finalize(ListTargetIdentifier{"L", std::nullopt},
             {task("t1", "Plan trip", due,
                   {TalkNode{TalkNodeType::paragraph, "Book flights"}, TalkNode{TalkNodeType::task, "Pack"},
                    TalkNode{TalkNodeType::divider, "ignored"}, TalkNode{TalkNodeType::bulletList, "Passport"}})});
    // The second task is named from the generator: the paragraph before it took id1, so it becomes
    // id2.
    EXPECT_EQ(createdTasks, QStringList({"t1 Plan trip " + due.toString() + " talk seen=false", "id2 Pack null talk seen=false"}));
    // Nothing was stored as t1's notes beforehand, so the body holds just what the finaliser
    // wrote.
    const kit::Delta notes = body(D::task("t1"));
    // Each note draws one id in turn, from id1 to id4. The inner task uses its id2 as task id,
    // while its line takes line2; line1 went to the outer task's line in the list.
    const kit::Delta expectedTail = bodyOfNodes({N::paragraph("id1", "Book flights"), N::task("line2", "id2", "Pack"),
                                                 N::divider(2, "id3", 5), N::unorderedListItem("id4", "Passport")});
    EXPECT_EQ(notes, expectedTail) << notes.toString().toStdString();
    // The list gets a line for the outer task alone. "Pack" shows up in t1's notes and not here.
    EXPECT_EQ(body(D::document("L")), bodyOfNodes({N::paragraph("a", "A"), N::paragraph("b", "B"), N::paragraph("c", "C"),
                                                   N::paragraph("d", "D"), N::task("line1", "t1", "Plan trip")}));
}

// Today takes only tasks: a time stays only when it falls on today, every other due (and none)
// becomes today's date. The Inbox takes only tasks and boxes each; other nodes are skipped and
// the tasks around them still written.
TEST_F(TalkWriting, TodayAndInboxTakeOnlyTasks) {
    // Noon of a fixed local day, so that "today" cannot change while the test runs.
    kit::FakeClock clock(zyn::LocalDateTime(2025, 3, 10, 12).toUtcDateTime().microsecondsSinceEpoch());
    // Has to stay in scope to the end of the test, as the finaliser asks for today's date as well.
    // The timers are passed on as they were; only the clock is replaced.
    const kit::ClockScope scope(clock, kit::currentTimers());
    const zyn::LocalDate today = zyn::LocalDate::today();
    // Stops the test if the fake clock isn't the one being read, since every due below is reckoned
    // from this day.
    ASSERT_EQ(today, zyn::LocalDate(2025, 3, 10));
    // Made from local parts and then turned into UTC, so it falls on today in whatever zone the
    // test runs. At the fake noon this time has passed, and the task keeps it all the same.
    const TaskDue todayAtTen = TaskDue::dateWithTime(zyn::LocalDateTime(today.year(), today.month(), today.day(), 10).toUtcDateTime());
    const zyn::LocalDate tomorrow = today.addDays(1);
    const TaskDue tomorrowAtTen =
        TaskDue::dateWithTime(zyn::LocalDateTime(tomorrow.year(), tomorrow.month(), tomorrow.day(), 10).toUtcDateTime());
    const QString todayDate = TaskDue::date(today).toString();

    // One task for each kind of due: a time on another day, a time today, none, and a date on
    // another day. The paragraph stands between them to show that the tasks after it are still
    // written.
    finalize(TodayTargetIdentifier{}, {task("t1", "Tomorrow at ten", tomorrowAtTen), task("t2", "Today at ten", todayAtTen),
                                       streamed("n1", TalkNodeType::paragraph, "Not a task"), task("t3", "No due"),
                                       task("t4", "In three days", TaskDue::date(today.addDays(3)))});
    // Only t2 keeps its time. For t1 the hour is dropped along with the day: tomorrow at ten
    // becomes today's plain date, not today at ten.
    EXPECT_EQ(createdTasks, QStringList({"t1 Tomorrow at ten " + todayDate + " talk seen=false",
                                         "t2 Today at ten " + todayAtTen.toString() + " talk seen=false",
                                         "t3 No due " + todayDate + " talk seen=false",
                                         "t4 In three days " + todayDate + " talk seen=false"}));

    // The list only grows, so the four tasks for Today have to go before the Inbox tasks are
    // compared.
    createdTasks.clear();
    // The same due that Today replaced is kept whole in the Inbox, and a task without a due stays
    // without one.
    finalize(InboxTargetIdentifier{}, {task("i1", "First", tomorrowAtTen), streamed("n2", TalkNodeType::heading1, "Skipped"),
                                       task("i2", "Second")});
    EXPECT_EQ(createdTasks, QStringList({"i1 First " + tomorrowAtTen.toString() + " talk seen=false", "i2 Second null talk seen=false"}));
    EXPECT_TRUE(inInbox("i1"));
    EXPECT_TRUE(inInbox("i2"));
    // A task dictated into Today must not end up in the Inbox as well.
    EXPECT_FALSE(inInbox("t1"));
}

// The backend's requests build the streamed nodes; malformed ones are ignored and the rest goes on.
TEST_F(TalkWriting, StreamedNodesFollowTheBackendsRequests) {
    // The session is never started here, so the two null collaborators aren't needed: the calls
    // below only change its list of nodes.
    TalkSession session(TalkSession::Collaborators{errors, std::make_shared<TalkBreadcrumbLogger>(*errors), nullptr, nullptr, writers()});
    const TaskDue due = TaskDue::date(zyn::LocalDate(2025, 5, 2));
    // There is no node yet, so the text is dropped and not kept for the next node, which ends up
    // as "Hello world".
    session.append("nothing to add to");
    session.createNode(TalkNodeType::paragraph, std::nullopt);
    session.append("Hello ");
    session.append("world");
    // An ignored request uses up no id either: the divider further down is still given id2.
    session.createNode(TalkNodeType::task, std::nullopt);  // a task needs its id
    session.createNode(TalkNodeType::task, QStringLiteral("t1"));
    session.createNode(TalkNodeType::task, QStringLiteral("t1"));  // already there
    // Found by its task id; the title, due and notes all arrive in this one update.
    session.updateTask(UpdateTask{"t1", "Buy milk", due, {TalkNode{TalkNodeType::paragraph, "two liters"}}});
    session.updateTask(UpdateTask{"unknown", "x", std::nullopt, {}});
    // Text goes to the last node whatever its type, so the divider holds this content until it is
    // written.
    session.createNode(TalkNodeType::divider, std::nullopt);
    session.append("after a divider");
    session.createNode(TalkNodeType::task, QStringLiteral("t2"));
    session.updateTask(UpdateTask{"t2", "Gone", std::nullopt, {}});
    // An id that no node has is passed over, and the others in the list are still removed.
    session.removeTasks({"t2", "never"});

    const QList<StreamedNode> expected = {
        streamed("id1", TalkNodeType::paragraph, "Hello world"),
        task("t1", "Buy milk", due, {TalkNode{TalkNodeType::paragraph, "two liters"}}),
        streamed("id2", TalkNodeType::divider, "after a divider"),
    };
    // Compares whole nodes, so a wrong id, due or note fails as much as a missing node.
    EXPECT_EQ(session.nodes(), expected);
    EXPECT_EQ(expected[1].toString(),
              "StreamedNode{id: t1, type: task, taskId: t1, content: Buy milk, due: " + due.toString() + ", nodes: [" +
                  toString(TalkNode{TalkNodeType::paragraph, "two liters"}) + "]}");
}

namespace wire = zynpowers::talk::v1;
using testing::VoiceBackend;

// One dictation end to end: the start carries the device and the trace id, audio is forwarded
// (empty fragments not), the end names the target current then, and the backend's nodes land in
// the target current at done; a failing write is reported and told as a finalisation failure,
// what was written before it staying.
TEST_F(TalkWriting, ADictationOverTheVoiceBackend) {
    // The device service looks for the machine's product name below this directory, so the test
    // doesn't depend on the one of the machine it runs on.
    QTemporaryDir root;
    auto device = std::make_shared<DeviceInfoPlusService>(root.path());
    struct Case {
        const char* name;
        QString secondTitle;
        bool finalized;
    };
    // The fixture's task engine refuses the title "fail", which makes the write of the second node
    // throw while the first is already in the list.
    const Case cases[] = {{"written", "Buy milk", true}, {"second node refused", "fail", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // t9 needs no such cleaning up: the first case creates it, and the second is refused
        // before it stores anything.
        store(D::document("L"), bodyL());
        // One backend for each case, so `received` starts empty and its indexes hold for both.
        VoiceBackend backend;
        // The answers are given in the order in which the session has to handle them: the text
        // belongs to the node before it, the title to a task already created, and `done` comes
        // last because it starts the writing.
        backend.answer([](wire::ServerMessage& m) { m.mutable_create_node()->set_node_type(wire::ServerMessage::NODE_TYPE_PARAGRAPH); });
        backend.answer([](wire::ServerMessage& m) { m.mutable_append()->set_content("Shopping"); });
        backend.answer([](wire::ServerMessage& m) {
            m.mutable_create_node()->set_node_type(wire::ServerMessage::NODE_TYPE_TASK);
            m.mutable_create_node()->set_task_uuid("t9");
        });
        backend.answer([&](wire::ServerMessage& m) {
            m.mutable_update_task()->set_task_uuid("t9");
            m.mutable_update_task()->set_title(c.secondTitle.toStdString());
        });
        // `done` has no content; asking for the mutable field is enough to mark it as set.
        backend.answer([](wire::ServerMessage& m) { m.mutable_done(); });

        const auto session = testing::sessionTalkingTo(backend.url(), errors,
                                                       std::make_shared<GetTalkDeviceInfoUseCase>(QStringLiteral("4.2.0"), device), writers());
        // Read through a reference by `getTarget`, so a later change reaches the session at its
        // next question.
        TalkTargetIdentifier current = InboxTargetIdentifier{};
        // All three callbacks write into this one list. Comparing it with a single entry therefore
        // also shows that none of the others was called.
        QStringList told;
        const auto getTarget = [&current] { return current; };
        const auto onError = [&told](std::exception_ptr e, QString) { told.append(kit::describeException(e)); };
        const auto onFinalized = [&told] { told.append(QStringLiteral("finalized")); };
        const auto onTargetSet = [&told](const TalkTargetIdentifier& t) { told.append(toString(t)); };
        kit::testing::awaitNetwork(session->start(getTarget, QStringLiteral("de"), onError, onFinalized, onTargetSet, 60));
        // The start message has to be in before audio is sent, since the checks below go by
        // position.
        ASSERT_TRUE(kit::testing::networkUntil([&] { return backend.received.size() == 1; }));
        ASSERT_TRUE(backend.received[0].has_start());
        EXPECT_EQ(backend.received[0].start().device_info().at("app_version"), "4.2.0");

        // Must leave no message behind; otherwise the count of three below, for start, audio and
        // end, would be four.
        session->writeAudioFragment(QByteArray());
        session->writeAudioFragment(QByteArray(4096, 'a'));
        // Changed between start and end: the session began with the Inbox, yet the end message and
        // the writing both have to name list L.
        current = ListTargetIdentifier{"L", 1};
        session->end();
        // Waits for whichever callback comes first, so that a failure ends the wait as well as a
        // success.
        ASSERT_TRUE(kit::testing::networkUntil([&] { return !told.isEmpty(); }));
        pump();

        ASSERT_EQ(backend.received.size(), 3);
        EXPECT_EQ(backend.received[1].audio().audio_fragment().size(), 4096u);
        EXPECT_EQ(backend.received[2].end().context_location(), wire::ClientMessage::CONTEXT_LOCATION_LIST);
        EXPECT_EQ(backend.received[2].end().context_uuid(), "L");
        if (c.finalized) {
            EXPECT_EQ(told, QStringList({"finalized"}));
            // Index 1 puts the paragraph behind A and the task behind the paragraph. The paragraph
            // is id2 because the session drew one other id before it.
            EXPECT_EQ(body(D::document("L")), bodyOfNodes({N::paragraph("a", "A"), N::paragraph("id2", "Shopping"),
                                                           N::task("line1", "t9", "Buy milk"), N::paragraph("b", "B"),
                                                           N::paragraph("c", "C"), N::paragraph("d", "D")}));
        } else {
            // Just the error: a session that failed to write must not report itself finalised too.
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].startsWith("TalkFinalizationFailedException: ")) << told[0].toStdString();
            // Has to hold before back() is called, which is undefined on an empty container.
            ASSERT_FALSE(errors->reports.empty());
            EXPECT_EQ(errors->reports.back().fingerprint, QStringList({"TalkSession", "finalization"}));
            // The paragraph before the refused task stays written.
            EXPECT_EQ(body(D::document("L")), bodyOfNodes({N::paragraph("a", "A"), N::paragraph("id4", "Shopping"),
                                                           N::paragraph("b", "B"), N::paragraph("c", "C"), N::paragraph("d", "D")}));
        }
    }
}

}  // namespace
}  // namespace quillane::talk
