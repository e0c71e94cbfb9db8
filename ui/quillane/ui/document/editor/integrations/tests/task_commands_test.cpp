/*
 * Runs task line requests through the editor of a TaskLineRig and checks what each leaves behind.
 * A test builds a rig from a few lines, executes requests, then compares three things: the line or
 * document text, the calls recorded in rig.calls, and the events of the last transaction. The rigs
 * here get no reactions, so a recorded call comes from the commands themselves and not from
 * something that watches their events. Line ids such as n1 appear in events, while handler calls
 * carry the task id, task-n1.
 */
#include "ui/quillane/ui/document/editor/integrations/tests/task_line_rig.h"
#include "ui/zyn_utils/local_date.h"

#include <gtest/gtest.h>

namespace quillane {
namespace task_commands_test {

using namespace task_line_testing;

// A due date in March 2026 with no second part: dueOn(9) prints as 2026-03-09 in fields().
DueDate dueOn(int day) { return DueDate{TaskDue::date(zyn::LocalDate(2026, 3, day)), std::nullopt}; }

// The fields a field command may touch, as text.
QString fields(const TaskItemNode& l) {
    // Unset optionals print as "-" and labels are joined by commas, so a duplicate stays visible:
    // home, work, home gives labels=[home,work,home]. Title and updatedAt are left out, and the
    // tests check those separately.
    const auto& f = l.fields();
    return QStringLiteral("assignee=%1 completed=%2 due=%3 reminder=%4 labels=[%5] seen=%6 popover=%7 draft=%8")
        .arg(f.assigneeId.value_or("-"), f.completedAt ? QStringLiteral("yes") : QStringLiteral("no"),
             f.dueDate ? f.dueDate->due.asLocalDate().toString() : QStringLiteral("-"), f.reminderOffset ? f.reminderOffset->toString() : "-",
             f.labels.join(QLatin1Char(',')), f.seen ? "yes" : "no", f.isPopoverOpen ? "yes" : "no", f.draft ? "yes" : "no");
}

// One row of the field table. The start line and the requests are held as functions, so a row
// builds its own nodes and requests only when the loop reaches it.
struct FieldCase {
    const char* name;
    std::function<NodePtr()> start;
    std::function<EditRequests()> requests;
    const char* fields;
    // The exact handler calls in order over all requests of the row; an empty list means the
    // handler must hear nothing.
    QStringList calls;
    // True when updatedAt must move to the clock's time, false when it must keep the value line()
    // gave it.
    bool stamped;
};

TEST(TaskCommandsTest, FieldCommandsCopyTheLineTellTheHandlerAndLogOneNodeChangeEach) {
    // Only id and title are given, so the task id becomes task-n1 and the line starts as no draft.
    auto plain = [] { return line({"n1", "Buy milk"}); };
    auto withDueAndReminder = [] {
        // LineSpec has no due date or reminder, so the fields are copied from an ordinary line and
        // extended. The copy keeps the task id, the author and the old updatedAt, which the checks
        // below depend on.
        TaskItemFields f = std::static_pointer_cast<const TaskItemNode>(line({"n1", "Buy milk"}))->fields();
        f.dueDate = DueDate{TaskDue::date(zyn::LocalDate(2026, 3, 1)), std::nullopt};
        // Sixty minutes come back in the expected text as one hour: ReminderOffset(type: hour,
        // value: 1).
        f.reminderOffset = ReminderOffset::fromMinutes(60);
        // A line is seen unless told otherwise. Starting from unseen shows that the due date and
        // reminder commands leave this flag as they found it.
        f.seen = false;
        return std::make_shared<TaskItemNode>(QStringLiteral("n1"), f, AttributedText(QStringLiteral("Buy milk")));
    };
    // The request lambdas capture this by reference, which holds because they run inside this
    // test, before id goes out of scope.
    const QString id = QStringLiteral("n1");
    const std::vector<FieldCase> cases = {
        {"assignee set", plain, [&] { return EditRequests{std::make_shared<ChangeTaskAssigneeRequest>(id, QStringLiteral("bob"))}; },
         "assignee=bob completed=no due=- reminder=- labels=[] seen=yes popover=no draft=no", {"assignee task-n1 bob"}, true},
        {"completed, then reopened", plain,
         [&] {
             // The line ends as open as it began, so the final fields alone could not tell that
             // anything ran. The two recorded calls, true and then false, show that both steps
             // took effect.
             return EditRequests{std::make_shared<ChangeTaskCompletedAtRequest>(id, at(kLater)),
                                 std::make_shared<ChangeTaskCompletedAtRequest>(id, std::nullopt)};
         },
         "assignee=- completed=no due=- reminder=- labels=[] seen=yes popover=no draft=no",
         {"completed task-n1 true", "completed task-n1 false"}, true},
        {"due date cleared keeps the reminder", withDueAndReminder,
         [&] { return EditRequests{std::make_shared<ChangeTaskDueDateRequest>(id, std::nullopt)}; },
         "assignee=- completed=no due=- reminder=ReminderOffset(type: hour, value: 1) labels=[] seen=no popover=no draft=no",
         {"due task-n1 none"}, true},
        {"due date set", plain, [&] { return EditRequests{std::make_shared<ChangeTaskDueDateRequest>(id, dueOn(9))}; },
         "assignee=- completed=no due=2026-03-09 reminder=- labels=[] seen=yes popover=no draft=no",
         {"due task-n1 " + dueOn(9).toString()}, true},
        {"reminder cleared", withDueAndReminder, [&] { return EditRequests{std::make_shared<ChangeTaskReminderRequest>(id, std::nullopt)}; },
         "assignee=- completed=no due=2026-03-01 reminder=- labels=[] seen=no popover=no draft=no", {"reminder task-n1 none"}, true},
        {"a label added twice stays twice, one removal takes both", plain,
         [&] {
             // The labels go from home to home,work to home,work,home, and the single removal then
             // leaves work. The handler hears of the second home as well, so it gets four calls
             // for four requests.
             return EditRequests{std::make_shared<AddLabelToTaskRequest>(id, QStringLiteral("home")),
                                 std::make_shared<AddLabelToTaskRequest>(id, QStringLiteral("work")),
                                 std::make_shared<AddLabelToTaskRequest>(id, QStringLiteral("home")),
                                 std::make_shared<RemoveLabelFromTaskRequest>(id, QStringLiteral("home"))};
         },
         "assignee=- completed=no due=- reminder=- labels=[work] seen=yes popover=no draft=no",
         {"label+ task-n1 home", "label+ task-n1 work", "label+ task-n1 home", "label- task-n1 home"}, true},
        {"labels cleared", plain,
         [&] {
             // The label is added first so that clearing has something to remove; the handler gets
             // one call for the clearing, without label names.
             return EditRequests{std::make_shared<AddLabelToTaskRequest>(id, QStringLiteral("home")),
                                 std::make_shared<ClearLabelsFromTaskRequest>(id)};
         },
         "assignee=- completed=no due=- reminder=- labels=[] seen=yes popover=no draft=no", {"label+ task-n1 home", "labels cleared task-n1"},
         true},
        {"seen on a seen line still tells the handler, and stamps nothing", plain,
         [&] { return EditRequests{std::make_shared<MarkTaskAsSeenRequest>(id)}; },
         "assignee=- completed=no due=- reminder=- labels=[] seen=yes popover=no draft=no", {"seen task-n1 true"}, false},
        {"popover open, no handler", plain, [&] { return EditRequests{std::make_shared<ChangePopoverOpenRequest>(id, true)}; },
         "assignee=- completed=no due=- reminder=- labels=[] seen=yes popover=yes draft=no", {}, false},
        {"draft cleared whatever the request carries", [] { return line({"n1", "Buy milk", nullptr, true}); },
         [&] { return EditRequests{std::make_shared<ChangeTaskDraftStateRequest>(id, true)}; },
         "assignee=- completed=no due=- reminder=- labels=[] seen=yes popover=no draft=no", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TaskLineRig rig({c.start(), paragraph("p", "notes")});
        // The clock moves after the rig is built and before the first request, so a stamped line
        // reads kLater and can't be confused with a time taken during set-up.
        rig.clock.setNowMicros(kLater);
        const auto requests = c.requests();
        for (const auto& request : requests) {
            // Requests run one at a time because lastEvents() shows just the latest transaction;
            // run together, the one event of each could not be checked.
            rig.execute(request);
            // The expected origin tag is derived from the request's printed form.
            // ChangeTaskDueDateRequest{...} is cut at the brace and becomes
            // ChangeTaskDueDateCommand, so a command must keep its request's name apart from that
            // ending for this check to hold.
            const QString command = QString(request->describe()).section(QLatin1Char('{'), 0, 0).replace(QStringLiteral("Request"), QStringLiteral("Command"));
            EXPECT_EQ(rig.lastEvents(), QStringList{QStringLiteral("NC n1 <%1>").arg(command)});
        }
        const auto result = rig.taskLine("n1");
        EXPECT_EQ(fields(*result), QString::fromUtf8(c.fields));
        EXPECT_EQ(rig.calls->list, c.calls);
        // Without a stamp the time stays where line() put it, 1'000'000 microseconds, or one
        // second, before kStart.
        EXPECT_EQ(result->updatedAt(), at(c.stamped ? kLater : kStart - 1'000'000));
        EXPECT_EQ(result->text().text(), QStringLiteral("Buy milk"));
    }
}

// The requests name a paragraph, an id that is not in the document, or, for the new task, no
// neighbouring line at all. Each must pass without an edit, a handler call or an event.
TEST(TaskCommandsTest, RequestsNamingAnotherKindOfLineChangeNothing) {
    // The caret stands in p, so the split request names the caret's own line, and what rules it
    // out is that p is a paragraph.
    TaskLineRig rig({paragraph("p", "notes"), line({"n1", "Buy milk"})}, caret("p", 1));
    const QString before = rig.document();
    for (EditRequestPtr request : EditRequests{
             std::make_shared<ChangeTaskAssigneeRequest>(QStringLiteral("p"), QStringLiteral("bob")),
             std::make_shared<MarkTaskAsSeenRequest>(QStringLiteral("p")), std::make_shared<DeleteTaskRequest>(QStringLiteral("p"), "x"),
             std::make_shared<RemoveTaskItemNodeRequest>(QStringLiteral("gone")),
             std::make_shared<MoveTaskToAnotherDocumentRequest>(QStringLiteral("p"), QStringLiteral("list-2")),
             std::make_shared<SplitExistingTaskItemNodeRequest>(QStringLiteral("p"), 1),
             std::make_shared<AddNewTaskRequest>(QStringLiteral("new"), std::nullopt, std::nullopt)})
        rig.execute(request);
    EXPECT_EQ(rig.document(), before);
    EXPECT_TRUE(rig.calls->list.isEmpty());
    // Looks at every transaction and not just the last, since an earlier request's events would be
    // hidden behind a later empty one.
    for (const auto& transaction : rig.fixture.transactions) EXPECT_TRUE(transaction.empty());
}

// The task carries another title than the line, "Buy oat milk" against "Buy milk", so the title
// check can tell a kept text from a copied one.
TEST(TaskCommandsTest, BatchUpdateTakesTheTasksFieldsButNotItsTitle) {
    TaskLineRig rig({line({"n1", "Buy milk"})});
    TaskItemModel task;
    task.id = QStringLiteral("task-n1");
    task.title = QStringLiteral("Buy oat milk");
    task.authorId = QStringLiteral("bob");
    // Five microseconds after kStart is neither the clock's time nor the line's old stamp, so
    // finding it on the line proves that it came from the task.
    task.updatedAt = at(kStart + 5);
    task.assigneeId = QStringLiteral("carol");
    task.due = TaskDue::date(zyn::LocalDate(2026, 3, 9));
    task.labels = {QStringLiteral("home")};
    // Some values land under other names on the line: hasDescription is read back as hasContent,
    // and unreadMessages as newMessagesCount.
    task.hasDescription = true;
    task.unreadMessages = 2;
    task.subtasksCount = 3;
    task.completedSubtasksCount = 1;
    // Differs from the seen=yes of a fresh line, so seen=no below shows that the flag was copied.
    task.isSeen = false;
    task.externalSource = ExternalSource{QStringLiteral("slack"), std::nullopt, QStringLiteral("https://slack.example/m/1"), std::nullopt};
    task.externalSourceIconUrl = QStringLiteral("https://slack.example/icon.png");
    rig.execute(std::make_shared<BatchTaskUpdateRequest>(QStringLiteral("n1"), task));
    const auto l = rig.taskLine("n1");
    EXPECT_EQ(l->text().text(), QStringLiteral("Buy milk"));
    EXPECT_EQ(l->taskId(), QStringLiteral("task-n1"));
    EXPECT_EQ(fields(*l), QStringLiteral("assignee=carol completed=no due=2026-03-09 reminder=- labels=[home] seen=no popover=no draft=no"));
    EXPECT_EQ(l->authorId(), QStringLiteral("bob"));
    EXPECT_EQ(l->updatedAt(), at(kStart + 5));
    EXPECT_TRUE(l->hasContent());
    EXPECT_EQ(l->newMessagesCount(), 2);
    EXPECT_EQ(l->subtasksCount(), 3);
    EXPECT_EQ(l->completedSubtasksCount(), 1);
    EXPECT_EQ(l->externalSourceUrl(), QStringLiteral("https://slack.example/m/1"));
    // Unlike the single field commands, the batch update makes no handler call, although it
    // changes the assignee, the due date and the labels.
    EXPECT_TRUE(rig.calls->list.isEmpty());
    EXPECT_EQ(rig.lastEvents(), QStringList{"NC n1 <BatchTaskUpdateCommand>"});
}

// The second argument names the line to insert below and the third the line to insert above.
// Starting from n1, p, the first request gives n1, n2, p and the second n0, n1, n2, p.
TEST(TaskCommandsTest, AddNewTaskInsertsAnEmptyLineOfTheSignedInUserAndCreatesItsTask) {
    TaskLineRig rig({line({"n1", "Buy milk"}), paragraph("p", "")});
    rig.execute(std::make_shared<AddNewTaskRequest>(QStringLiteral("n2"), QStringLiteral("n1")));
    rig.execute(std::make_shared<AddNewTaskRequest>(QStringLiteral("n0"), std::nullopt, QStringLiteral("n1")));
    ASSERT_EQ(rig.fixture.document->nodeCount(), 4);
    EXPECT_EQ(rig.fixture.document->nodeAt(0)->id(), QStringLiteral("n0"));
    EXPECT_EQ(rig.fixture.document->nodeAt(2)->id(), QStringLiteral("n2"));
    const auto added = rig.taskLine("n2");
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->text().text().isEmpty());
    // The author is what the page's currentUserId returns, and the time is kStart because this
    // test leaves the clock alone.
    EXPECT_EQ(added->authorId(), QStringLiteral("me"));
    EXPECT_EQ(added->updatedAt(), at(kStart));
    EXPECT_FALSE(added->taskId().isEmpty());
    // Each new line gets a task id of its own, separate from the node id passed in the request.
    EXPECT_NE(added->taskId(), rig.taskLine("n0")->taskId());
    // The events cover the second request only, while the call list below spans both.
    EXPECT_EQ(rig.lastEvents(), QStringList{"NI n0@0 <AddNewTaskCommand>"});
    EXPECT_EQ(rig.calls->list, (QStringList{"created n2", "created n0"}));
}

TEST(TaskCommandsTest, SplitGivesTheRestOfTheTitleToANewTaskBelowWithTheCaretAtItsStartAndShortensTheOldTasksTitle) {
    struct Case {
        int offset;
        const char* kept;
        const char* moved;  // none: nothing happens
    };
    // The title has eight characters, so offsets 0 to 8 are valid, both ends included. At 8 the
    // new line is empty, at 0 the old one is; 9 and -1 lie outside and must change nothing.
    for (const Case c : {Case{4, "abcd", "efgh"}, Case{8, "abcdefgh", ""}, Case{0, "", "abcdefgh"}, Case{9, "abcdefgh", nullptr},
                         Case{-1, "abcdefgh", nullptr}}) {
        SCOPED_TRACE(c.offset);
        // The caret stays at 4 while the offset varies, which shows that the cut follows the
        // request and not the caret.
        TaskLineRig rig({line({"n1", "abcdefgh"}), paragraph("p", "")}, caret("n1", 4));
        rig.execute(std::make_shared<SplitExistingTaskItemNodeRequest>(QStringLiteral("n1"), c.offset));
        EXPECT_EQ(rig.taskLine("n1")->text().text(), QString::fromUtf8(c.kept));
        if (!c.moved) {
            EXPECT_EQ(rig.fixture.document->nodeCount(), 2);
            EXPECT_TRUE(rig.calls->list.isEmpty());
            continue;
        }
        ASSERT_EQ(rig.fixture.document->nodeCount(), 3);
        // The cast gives null if the inserted node is not a task line, hence the assertion before
        // it is used.
        const auto below = std::dynamic_pointer_cast<const TaskItemNode>(rig.fixture.document->nodeAt(1));
        ASSERT_TRUE(below);
        EXPECT_EQ(below->text().text(), QString::fromUtf8(c.moved));
        EXPECT_NE(below->taskId(), QStringLiteral("task-n1"));
        EXPECT_EQ(below->authorId(), QStringLiteral("me"));
        EXPECT_EQ(rig.fixture.composer->selection(), DocumentSelection::collapsed(textPosition(below->id(), 0)));
        // The new line's id is made during the split, so the expected events and calls are put
        // together from the id found in the document.
        const QString id = below->id();
        // The order counts: the old line is shortened, the new one goes in at index 1, and only
        // then can the caret be placed in it. The intention pair encloses the whole split.
        EXPECT_EQ(rig.lastEvents(),
                  (QStringList{"Intention(splitTask, start)", "NC n1 <SplitExistingTaskItemNodeCommand>",
                               QStringLiteral("NI %1@1 <SplitExistingTaskItemNodeCommand>").arg(id),
                               QStringLiteral("SC pushCaret caret(%1:0)").arg(id), "CR none", "Intention(splitTask, end)"}));
        // The old task takes the title its line kept, unless the split took nothing from it.
        QStringList calls{QStringLiteral("created ") + id};
        // At offset 8 the old title is unchanged and no title call is expected. At offset 0 the
        // kept title is empty, so the expected call ends right after "title task-n1 ".
        if (c.offset < 8) calls << QStringLiteral("title task-n1 ") + QString::fromUtf8(c.kept);
        EXPECT_EQ(rig.calls->list, calls);
    }
    // A draft line has no task yet: only the new line's task is created.
    TaskLineRig draft({line({"n1", "abcdefgh", nullptr, true}), paragraph("p", "")}, caret("n1", 4));
    draft.execute(std::make_shared<SplitExistingTaskItemNodeRequest>(QStringLiteral("n1"), 4));
    ASSERT_EQ(draft.fixture.document->nodeCount(), 3);
    EXPECT_EQ(draft.taskLine("n1")->text().text(), QStringLiteral("abcd"));
    EXPECT_EQ(draft.calls->list, QStringList{QStringLiteral("created ") + draft.fixture.document->nodeAt(1)->id()});
}

// Offset 4 is valid for this title, so the selection alone decides: one rig has a selection from 1
// to 5 inside the line, the other a caret in the paragraph.
TEST(TaskCommandsTest, SplitNeedsACollapsedCaretInATaskLine) {
    TaskLineRig expanded({line({"n1", "abcdefgh"}), paragraph("p", "x")}, selection("n1", 1, "n1", 5));
    expanded.execute(std::make_shared<SplitExistingTaskItemNodeRequest>(QStringLiteral("n1"), 4));
    TaskLineRig inParagraph({line({"n1", "abcdefgh"}), paragraph("p", "x")}, caret("p", 1));
    inParagraph.execute(std::make_shared<SplitExistingTaskItemNodeRequest>(QStringLiteral("n1"), 4));
    // The rigs are listed by address, since a braced list of the rigs themselves would have to
    // copy them.
    for (const TaskLineRig* rig : {&expanded, &inParagraph}) {
        EXPECT_EQ(rig->fixture.document->nodeCount(), 2);
        EXPECT_EQ(rig->taskLine("n1")->text().text(), QStringLiteral("abcdefgh"));
    }
}

TEST(TaskCommandsTest, DeleteRemovesTheLineOrLeavesTheOnlyLineAsAnEmptyParagraph) {
    TaskLineRig two({line({"n1", "Buy milk"}), paragraph("p", "")});
    two.execute(std::make_shared<DeleteTaskRequest>(QStringLiteral("n1"), QStringLiteral("menu")));
    EXPECT_EQ(two.document(), QStringLiteral("P p ''"));
    EXPECT_EQ(two.lastEvents(), QStringList{"TaskDeletedEvent{nodeId: n1, origin: menu} <DeleteTaskCommand>"});

    // With a single line the node stays under its id and loses its text, so the document never
    // runs out of lines. The event is then a conversion, which carries the task id and the draft
    // flag, neither of which is left on the paragraph.
    TaskLineRig only({line({"n1", "Buy milk", nullptr, true})});
    only.execute(std::make_shared<DeleteTaskRequest>(QStringLiteral("n1"), QStringLiteral("menu")));
    EXPECT_EQ(only.document(), QStringLiteral("P n1 ''"));
    EXPECT_EQ(only.lastEvents(), (QStringList{"TaskConvertedToNodeEvent{nodeId: n1, taskId: task-n1, draft: true, origin: menu} <DeleteTaskCommand>",
                                              "NC n1 <DeleteTaskCommand>"}));
}

TEST(TaskCommandsTest, RemoveAndMoveClearTheSelectionAndLogTheirEvents) {
    TaskLineRig removed({paragraph("p", "a"), line({"n1", "Buy milk"})}, caret("n1", 2));
    removed.execute(std::make_shared<RemoveTaskItemNodeRequest>(QStringLiteral("n1")));
    EXPECT_EQ(removed.document(), QStringLiteral("P p 'a'"));
    EXPECT_FALSE(removed.fixture.composer->selection());
    // Checked with contains because clearing the selection may add events of its own to the
    // transaction.
    EXPECT_TRUE(removed.lastEvents().contains("TaskRemovedEvent{nodeId: n1, taskId: task-n1} <RemoveTaskItemNodeCommand>"));

    TaskLineRig moved({paragraph("p", "a"), line({"n1", "Buy milk"})}, caret("n1", 2));
    moved.execute(std::make_shared<MoveTaskToAnotherDocumentRequest>(QStringLiteral("n1"), QStringLiteral("list-2")));
    // The move command leaves the line in the document and logs the target; removing the line is
    // not part of it.
    EXPECT_EQ(moved.fixture.document->nodeCount(), 2);
    EXPECT_FALSE(moved.fixture.composer->selection());
    EXPECT_TRUE(moved.lastEvents().contains(
        "TaskMovedToAnotherDocumentEvent{nodeId: n1, taskId: task-n1, targetDocumentId: list-2} <MoveTaskToAnotherDocumentCommand>"));
}

}  // namespace task_commands_test
}  // namespace quillane
