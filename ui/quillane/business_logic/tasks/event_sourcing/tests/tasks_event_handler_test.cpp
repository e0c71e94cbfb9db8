// Applying task events to the real task and message stores over a database file.
#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_event_references_provider.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/tests/tasks_event_handler_fixture.h"

#include "kit/async/exception.h"

#include <functional>

namespace quillane::testing {
namespace {

using Handler = TasksEventHandlerFixture;

// Sorts a copy of the titles, so that label checks do not depend on the order the set returns them
// in.
QStringList sorted(const TitleSet& titles) {
    auto list = titles.titles();
    list.sort();
    return list;
}

// One event and the change it should make. The change is applied to a fresh stored row, so a case
// names only the columns that move and the comparison also proves that the others stayed.
struct RowCase {
    const char* name;
    TaskEvent event;
    // The stored row as the event leaves it.
    std::function<void(Task&)> expect;
};

// Runs each event against the same starting row and compares the whole task. Columns that a case
// does not mention must keep the values of storedTask, such as sequence id 5 and an update time of
// at(1).
TEST_F(Handler, EachCaseWritesItsColumnsOfTheStoredRow) {
    const ExternalSource slack{"slack", QStringLiteral("Thread"), std::nullopt, std::nullopt};
    const auto noon = zyn::UtcDateTime(2025, 3, 20, 12);
    const RowCase cases[] = {
        {"completed with a sequence id", TaskEvent::completed({.id = "t", .sequenceId = 7, .actorId = "bob", .timestamp = at(2)}),
         [](Task& t) {
             // Bob completed the task, yet the effect on the row is the same as for my own
             // completion: the actor is not stored.
             t.sequenceId = 7;
             t.completedAt = at(2);
             t.updatedAt = at(2);
         }},
        {"completed without one keeps it", TaskEvent::completed({.id = "t", .actorId = kMe, .timestamp = at(2)}),
         [](Task& t) {
             // The event carries no sequence id, so the stored 5 has to survive instead of being
             // overwritten with nothing.
             t.completedAt = at(2);
             t.updatedAt = at(2);
         }},
        {"a lower sequence id overwrites", TaskEvent::titleChanged({.id = "t", .sequenceId = 3, .timestamp = at(3), .title = "New"}),
         [](Task& t) {
             // The stored id is 5 and the event brings 3. The handler writes it without comparing,
             // so it does not itself protect a row from an older event.
             t.sequenceId = 3;
             t.title = QStringLiteral("New");
             t.updatedAt = at(3);
         }},
        {"uncompleted", TaskEvent::uncompleted({.id = "t", .timestamp = at(4)}), [](Task& t) { t.updatedAt = at(4); }},
        {"archived", TaskEvent::archived({.id = "t", .sequenceId = 6, .timestamp = at(4)}),
         [](Task& t) {
             t.sequenceId = 6;
             // Archiving moves only its own time: updatedAt stays at(1) although the event is
             // stamped at(4).
             t.archivedAt = at(4);
         }},
        {"unarchived", TaskEvent::unarchived({.id = "t"}), [](Task&) {}},
        {"deleted", TaskEvent::deleted({.id = "t", .timestamp = at(5)}), [](Task& t) { t.deletedAt = at(5); }},
        {"ownership", TaskEvent::ownershipChanged({.id = "t", .owner = Owner{"team1", OwnerType::team}}),
         [](Task& t) {
             // The event has no timestamp and is still accepted, so updatedAt does not move here.
             t.ownerId = QStringLiteral("team1");
             t.ownerType = OwnerType::team;
         }},
        {"assigned to me subscribes", TaskEvent::assigneeChanged({.id = "t", .timestamp = at(6), .assigneeId = kMe}),
         [](Task& t) {
             t.assigneeId = kMe;
             // Being assigned a task subscribes the signed-in account; the next case shows that
             // assigning someone else does not.
             t.subscribed = true;
             t.updatedAt = at(6);
         }},
        {"assigned to bob", TaskEvent::assigneeChanged({.id = "t", .timestamp = at(6), .assigneeId = "bob"}),
         [](Task& t) {
             // subscribed stays false, as the new assignee is not the signed-in account.
             t.assigneeId = QStringLiteral("bob");
             t.updatedAt = at(6);
         }},
        {"due date", TaskEvent::dueDateChanged({.id = "t", .timestamp = at(7), .due = TaskDue::date(zyn::LocalDate(2025, 4, 1))}),
         [](Task& t) {
             // A due value with a date alone fills only dueDate and leaves dueDateWithTime empty.
             t.dueDate = zyn::LocalDate(2025, 4, 1);
             t.updatedAt = at(7);
         }},
        {"due with time and the event's date",
         TaskEvent::dueDateChanged({.id = "t", .timestamp = at(7), .due = TaskDue::dateWithTime(noon),
                                    .repetition = TaskRepetition(DailyRepetition{2}), .dueDate = zyn::LocalDate(2025, 3, 20)}),
         [noon](Task& t) {
             // The time comes from due and the calendar date from the event's own dueDate, so both
             // columns are filled, each from its own field.
             t.dueDate = zyn::LocalDate(2025, 3, 20);
             t.dueDateWithTime = noon;
             t.repetition = TaskRepetition(DailyRepetition{2});
             t.updatedAt = at(7);
         }},
        {"my reminder of 2 days", TaskEvent::reminderChanged({.id = "t", .actorId = kMe, .timestamp = at(8),
                                                              .reminderOffset = ReminderOffset{ReminderOffsetType::day, 2}}),
         [](Task& t) {
             // Offsets are stored in minutes whatever their unit: 2 days are 2 * 24 * 60 = 2880.
             t.reminderOffsetInMinutes = 2880;
             t.updatedAt = at(8);
         }},
        {"my reminder of 1 week", TaskEvent::reminderChanged({.id = "t", .actorId = kMe, .timestamp = at(8),
                                                              .reminderOffset = ReminderOffset{ReminderOffsetType::week, 1}}),
         [](Task& t) {
             // One week is 7 * 24 * 60 = 10080 minutes.
             t.reminderOffsetInMinutes = 10080;
             t.updatedAt = at(8);
         }},
        {"my reminder cleared", TaskEvent::reminderChanged({.id = "t", .actorId = kMe, .timestamp = at(8)}),
         [](Task& t) {
             // An event of mine without an offset means no reminder, so the stored 30 is removed
             // rather than kept.
             t.reminderOffsetInMinutes.reset();
             t.updatedAt = at(8);
         }},
        {"bob's reminder leaves mine",
         TaskEvent::reminderChanged({.id = "t", .sequenceId = 9, .actorId = "bob", .timestamp = at(8),
                                     .reminderOffset = ReminderOffset{ReminderOffsetType::hour, 1}}),
         [](Task& t) {
             // Reminders are personal, so bob's hour must not replace my 30 minutes. The sequence
             // id and update time belong to the task as a whole and still move.
             t.sequenceId = 9;
             t.updatedAt = at(8);
         }},
        {"source", TaskEvent::sourceChanged({.id = "t", .timestamp = at(9), .source = slack}),
         [slack](Task& t) {
             t.externalSource = slack;
             // The source's app id is also kept in a column of its own, which has to change
             // together with the source.
             t.externalSourceSourceAppId = QStringLiteral("slack");
             t.updatedAt = at(9);
         }},
        {"source cleared", TaskEvent::sourceCleared({.id = "t", .timestamp = at(9)}), [](Task& t) { t.updatedAt = at(9); }},
        {"seen by me", TaskEvent::seen({.id = "t", .actorId = kMe}), [](Task& t) { t.isSeen = true; }},
        {"seen by bob", TaskEvent::seen({.id = "t", .sequenceId = 8, .actorId = "bob"}), [](Task& t) { t.sequenceId = 8; }},
        {"subscribed by me", TaskEvent::subscribed({.id = "t", .actorId = kMe}), [](Task& t) { t.subscribed = true; }},
        {"subscribed by bob", TaskEvent::subscribed({.id = "t", .actorId = "bob"}), [](Task&) {}},
        {"sequence id", TaskEvent::sequenceIdChanged({.id = "t", .sequenceId = 11}), [](Task& t) { t.sequenceId = 11; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left, so that no column can leak into this one. On the
        // first pass there is no row yet, and the delete has to accept that.
        run(tasks->deleteTask("t"));
        run(tasks->upsertTask(storedTask("t")));
        apply(c.event);
        auto expected = storedTask("t");
        c.expect(expected);
        // The left side is an optional, so a missing row fails the comparison too.
        EXPECT_EQ(task("t"), expected);
    }
    // Unsubscribing by me clears a subscription; undeleting clears the deletion.
    apply(TaskEvent::subscribed({.id = "t", .actorId = kMe}));
    // The stored row starts unsubscribed and not deleted, so both states are set first; otherwise
    // the checks below would pass even if the two clearing events did nothing.
    apply(TaskEvent::deleted({.id = "t", .timestamp = at(5)}));
    apply(TaskEvent::unsubscribed({.id = "t", .actorId = kMe}));
    apply(TaskEvent::undeleted({.id = "t"}));
    EXPECT_EQ(task("t")->subscribed, false);
    EXPECT_EQ(task("t")->deletedAt, std::nullopt);
}

// Each event lacks something its case needs, such as a timestamp, an actor or the sequence id
// itself. The handler must throw before its first write, because a half-applied event would leave
// the row with a new sequence id but old contents.
TEST_F(Handler, AMissingRequiredFieldFailsBeforeAnyWrite) {
    // All but the event that lacks the sequence id itself carry 9, while the row holds 5. A
    // handler that wrote the id before checking the other fields would show up as a changed row.
    const TaskEvent cases[] = {
        TaskEvent::completed({.id = "t", .sequenceId = 9}),
        TaskEvent::titleChanged({.id = "t", .sequenceId = 9, .title = "x"}),
        TaskEvent::labelAdded({.id = "t", .sequenceId = 9, .label = "work"}),
        TaskEvent::sequenceIdChanged({.id = "t"}),
        TaskEvent::created({.id = "t", .sequenceId = 9, .timestamp = at(2), .title = "no actor"}),
        TaskEvent::created({.id = "t", .sequenceId = 9, .actorId = kMe, .title = "no time"}),
        TaskEvent::messageCreated({.id = "t", .sequenceId = 9, .actorId = kMe, .messageId = "m"}),
        TaskEvent::interactiveDueDateMessageCreated({.id = "t", .sequenceId = 9, .timestamp = at(2), .messageId = "m",
                                                     .recipientUserId = kMe, .dueDateInSeconds = 60}),
    };
    run(tasks->upsertTask(storedTask("t")));
    for (const auto& event : cases) {
        SCOPED_TRACE(event.toString().toStdString());
        EXPECT_THROW(apply(event), kit::StateError);
        // The row is stored once, before the loop, so this also proves that no earlier case left a
        // trace.
        EXPECT_EQ(task("t"), storedTask("t"));
        // Messages and labels go to other tables than the task, so they are counted separately.
        EXPECT_EQ(count("SELECT count(*) FROM messages"), 0);
        EXPECT_EQ(count("SELECT count(*) FROM tasks_labels"), 0);
    }
    // Not for me, the suggestion needs no actor and still writes the sequence id.
    apply(TaskEvent::interactiveDueDateMessageCreated({.id = "t", .sequenceId = 9, .messageId = "m", .recipientUserId = "bob"}));
    // The suggestion is for bob, so no message is stored here and the missing actor and timestamp
    // do not matter. The id moves from 5 to 9 all the same.
    EXPECT_EQ(task("t")->sequenceId, 9);
    EXPECT_EQ(message("m"), std::nullopt);
}

// A created event replaces the row completely instead of updating it. The cases vary who made the
// task, who it is assigned to and which optional fields are given, as seen, subscribed, reminder
// and due date are derived from these.
TEST_F(Handler, CreatedWritesTheWholeRowAsItsCreatorMadeIt) {
    const auto noon = zyn::UtcDateTime(2025, 3, 20, 12);
    const ExternalSource slack{"slack", std::nullopt, std::nullopt, std::nullopt};
    struct Case {
        const char* name;
        TaskEvent::Created event;
        std::function<void(Task&)> expect;
    };
    // Starts from an empty Task and not from storedTask, so that anything surviving from the
    // replaced row, such as its title or its 30 minute reminder, fails the comparison.
    const auto base = [](Task& t) {
        t = Task();
        t.id = QStringLiteral("t");
        t.title = QStringLiteral("New");
        t.inceptionAt = at(2);
        t.updatedAt = at(2);
        t.hasCompleteAccessInformation = true;
    };
    const Case cases[] = {
        {"mine, seen missing", {.id = "t", .sequenceId = 1, .actorId = kMe, .timestamp = at(2), .title = "New",
                                .reminderOffset = ReminderOffset{ReminderOffsetType::hour, 2}, .externalSource = slack},
         [&](Task& t) {
             base(t);
             t.sequenceId = 1;
             // The event names only an actor, who becomes both owner and author.
             t.ownerId = t.authorId = kMe;
             t.reminderOffsetInMinutes = 120;
             t.externalSource = slack;
             t.externalSourceSourceAppId = QStringLiteral("slack");
             t.isSeen = true;
             t.subscribed = true;
         }},
        {"mine, seen false, due with time", {.id = "t", .actorId = kMe, .timestamp = at(2), .title = "New",
                                              .due = TaskDue::dateWithTime(noon), .seen = false},
         [&](Task& t) {
             base(t);
             t.ownerId = t.authorId = kMe;
             // The event has a due time but no dueDate of its own, and no date is derived from the
             // time: dueDate stays empty.
             t.dueDateWithTime = noon;
             // An explicit false wins over the default for my own tasks. This event has no
             // sequence id either, so the column ends up empty and does not keep the old 5.
             t.isSeen = false;
             t.subscribed = true;
         }},
        {"bob's: no reminder, not seen, not subscribed",
         {.id = "t", .actorId = "bob", .timestamp = at(2), .title = "New", .assigneeId = "carol",
          .due = TaskDue::date(zyn::LocalDate(2025, 4, 2)), .reminderOffset = ReminderOffset{ReminderOffsetType::hour, 2},
          .dueDate = zyn::LocalDate(2025, 4, 9)},
         [&](Task& t) {
             base(t);
             t.ownerId = t.authorId = QStringLiteral("bob");
             t.assigneeId = QStringLiteral("carol");
             // The event gives two dates, 2 April in due and 9 April in dueDate, and the one in
             // due wins.
             t.dueDate = zyn::LocalDate(2025, 4, 2);
             // Bob's two hour reminder is absent from the expected row as well, since reminders
             // are kept only for the signed-in account.
             t.isSeen = false;
             t.subscribed = false;
         }},
        {"bob's assigned to me", {.id = "t", .actorId = "bob", .timestamp = at(2), .title = "New", .assigneeId = kMe,
                                  .labels = QStringList{}, .dueDate = zyn::LocalDate(2025, 4, 9)},
         [&](Task& t) {
             base(t);
             t.ownerId = t.authorId = QStringLiteral("bob");
             t.assigneeId = kMe;
             // Without a due value, the event's own dueDate is used, here 9 April.
             t.dueDate = zyn::LocalDate(2025, 4, 9);
             t.isSeen = false;
             // Bob made the task, but being its assignee is enough to subscribe me. It still
             // counts as unseen.
             t.subscribed = true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A stored completion, deletion and archive are replaced with the rest of the row.
        auto stored = storedTask("t");
        // These three times are absent from the expected rows, so each case also checks that
        // creating clears them.
        stored.completedAt = stored.deletedAt = stored.archivedAt = at(1);
        run(tasks->upsertTask(stored));
        apply(TaskEvent::created(c.event));
        Task expected;
        c.expect(expected);
        EXPECT_EQ(task("t"), expected);
        // Neither a missing label list nor an empty one may leave label rows behind.
        EXPECT_EQ(count("SELECT count(*) FROM labels"), 0);
    }
    // Runs over the row of the last case, which had no labels, so both labels found below come
    // from this event.
    apply(TaskEvent::created({.id = "t", .actorId = kMe, .timestamp = at(2), .title = "L", .labels = QStringList{"work", "home"}}));
    EXPECT_EQ(sorted(run(tasks->getLabelsForTaskId("t"))), (QStringList{"home", "work"}));
    // Adding the labels belongs to the creation and must not push the update time past that of the
    // event.
    EXPECT_EQ(task("t")->updatedAt, at(2));
}

// Labels, subtasks and attachments live outside the task row, so each event has two effects to
// check: the link itself, and the sequence id and update time of the task it names.
TEST_F(Handler, LabelsSubtasksAndAttachmentsMoveWithTheirEvents) {
    run(tasks->upsertTask(storedTask("p")));
    run(tasks->upsertTask(storedTask("c")));
    apply(TaskEvent::labelAdded({.id = "p", .sequenceId = 6, .timestamp = at(2), .label = "work"}));
    apply(TaskEvent::labelAdded({.id = "p", .timestamp = at(3), .label = "home"}));
    EXPECT_EQ(sorted(run(tasks->getLabelsForTaskId("p"))), (QStringList{"home", "work"}));
    // The second label came without a sequence id, so the 6 of the first stays while updatedAt
    // moves on to at(3).
    EXPECT_EQ(task("p")->sequenceId, 6);
    EXPECT_EQ(task("p")->updatedAt, at(3));
    apply(TaskEvent::labelRemoved({.id = "p", .sequenceId = 7, .timestamp = at(4), .label = "work"}));
    // Only the named label goes; the other one has to stay.
    EXPECT_EQ(run(tasks->getLabelsForTaskId("p")), (TitleSet{"home"}));
    apply(TaskEvent::labelsCleared({.id = "p", .timestamp = at(5)}));
    EXPECT_TRUE(run(tasks->getLabelsForTaskId("p")).empty());
    // Clearing the labels brought no sequence id, so the 7 of the removal remains.
    EXPECT_EQ(task("p")->sequenceId, 7);
    EXPECT_EQ(task("p")->updatedAt, at(5));

    apply(TaskEvent::subtaskAdded({.id = "p", .sequenceId = 8, .timestamp = at(6), .subtaskId = "c"}));
    EXPECT_EQ(run(tasks->getTaskSubtaskIds("p")), QStringList{"c"});
    // Not removed locally: the link stays, the parent's sequence id and time move.
    apply(TaskEvent::subtaskRemoved({.id = "p", .sequenceId = 9, .timestamp = at(7), .subtaskId = "c", .removeRelationLocally = false}));
    EXPECT_EQ(run(tasks->getTaskSubtaskIds("p")), QStringList{"c"});
    EXPECT_EQ(task("p")->sequenceId, 9);
    EXPECT_EQ(task("p")->updatedAt, at(7));
    // Without the flag the link is removed, so keeping it has to be asked for, as the event before
    // this one does.
    apply(TaskEvent::subtaskRemoved({.id = "p", .timestamp = at(8), .subtaskId = "c"}));
    EXPECT_TRUE(run(tasks->getTaskSubtaskIds("p")).empty());

    apply(TaskEvent::attachmentAdded({.id = "p", .sequenceId = 10, .timestamp = at(9), .attachmentId = "a1"}));
    EXPECT_EQ(run(tasks->getTaskAttachmentIds("p")), QStringList{"a1"});
    // The attachment moves the parent's sequence id just as labels and subtasks do.
    EXPECT_EQ(task("p")->sequenceId, 10);
    apply(TaskEvent::attachmentRemoved({.id = "p", .timestamp = at(10), .attachmentId = "a1"}));
    EXPECT_TRUE(run(tasks->getTaskAttachmentIds("p")).empty());
    EXPECT_EQ(task("p")->updatedAt, at(10));
}

// Access is counted, as the same accessor may be granted it more than once. A count is kept for
// each pair of accessor and kind, and its row disappears when the count reaches zero.
TEST_F(Handler, AccessCountsRiseAndFallPerAccessorAndKind) {
    run(tasks->upsertTask(storedTask("t")));
    const auto list = [&] { return run(tasks->getAccessList("t")); };
    using A = TaskAccessorType;
    // Traced for individual x: two grants give 2, the team revoke of the same id touches nothing,
    // and one individual revoke leaves 1.
    apply(TaskEvent::individualAccessGranted({.id = "t", .sequenceId = 6, .userUuid = "x"}));
    apply(TaskEvent::individualAccessGranted({.id = "t", .userUuid = "x"}));
    apply(TaskEvent::teamAccessRevoked({.id = "t", .teamUuid = "x"}));  // another kind: nothing stored
    apply(TaskEvent::individualAccessRevoked({.id = "t", .sequenceId = 7, .userUuid = "x"}));
    // A single entry also shows that the team revoke did not create a row with a count of zero or
    // below.
    EXPECT_EQ(list(), (std::vector<TaskAccess>{{"t", "x", A::individual, 1}}));
    EXPECT_EQ(task("t")->sequenceId, 7);
    apply(TaskEvent::teamAccessGranted({.id = "t", .teamUuid = "x"}));
    // Takes the individual count from 1 to 0, which removes that row, while the team row with the
    // same id x stays at 1.
    apply(TaskEvent::individualAccessRevoked({.id = "t", .userUuid = "x"}));
    EXPECT_EQ(list(), (std::vector<TaskAccess>{{"t", "x", A::team, 1}}));
    apply(TaskEvent::teamAccessRevoked({.id = "t", .teamUuid = "x"}));
    apply(TaskEvent::individualAccessRevoked({.id = "nobody", .userUuid = "y"}));
    EXPECT_TRUE(list().empty());
    // Counts over all tasks, unlike the list for t, so a row wrongly made for the unknown task
    // would be found here.
    EXPECT_EQ(count("SELECT count(*) FROM tasks_access"), 0);
}

// Follows a few messages through their life in one task. Later steps use the messages of earlier
// ones, so their order matters: m1 must be unread before it is read, and m1 and m2 must both exist
// before one is deleted.
TEST_F(Handler, MessagesAreStoredReadDismissedAndDeleted) {
    run(tasks->upsertTask(storedTask("t")));
    // Bob's message mentioning me: unread, subscribes me; a second one of the same id keeps the first.
    apply(TaskEvent::messageCreated({.id = "t", .sequenceId = 6, .actorId = "bob", .timestamp = at(2), .messageId = "m1",
                                     .text = "hi @me", .attachmentId = "", .mentionedIds = QStringList{kMe}}));
    apply(TaskEvent::messageCreated({.id = "t", .sequenceId = 7, .actorId = "bob", .timestamp = at(3), .messageId = "m1", .text = "again"}));
    // Built from the first event only. The second one differs in time and text, so any overwrite
    // would show.
    Message first;
    first.uuid = QStringLiteral("m1");
    first.taskId = QStringLiteral("t");
    first.authorId = QStringLiteral("bob");
    first.createdAt = at(2);
    first.updatedAt = at(2);
    first.content = QStringLiteral("hi @me");
    // Unread because the author is not the signed-in account.
    first.read = false;
    first.attachmentId = QString();
    EXPECT_EQ(message("m1"), first);
    // The stored task starts unsubscribed, so the mention is what subscribed me.
    EXPECT_EQ(task("t")->subscribed, true);
    // The repeated message is not stored again, but its event still counts as applied and moves
    // the id from 6 to 7.
    EXPECT_EQ(task("t")->sequenceId, 7);
    EXPECT_TRUE(run(tasks->getTaskAttachmentIds("t")).empty());

    // My voice message: read, mine, its attachment linked.
    apply(TaskEvent::messageCreated({.id = "t", .actorId = kMe, .timestamp = at(4), .messageId = "m2", .attachmentId = "voice"}));
    const auto voice = *message("m2");
    // The event states no type: an attachment without text is what makes the message audio.
    EXPECT_EQ(voice.messageType, MessageType::audio);
    EXPECT_EQ(voice.content, QString());
    EXPECT_TRUE(voice.isAuthorCurrentUser);
    EXPECT_EQ(voice.read, true);
    EXPECT_EQ(run(tasks->getTaskAttachmentIds("t")), QStringList{"voice"});

    // Read and dismissed by bob change nothing but the sequence id; by me they write.
    apply(TaskEvent::messageRead({.id = "t", .sequenceId = 8, .actorId = "bob", .messageId = "m1"}));
    // Reading is tracked for the signed-in account alone, so bob having read the message says
    // nothing about me.
    EXPECT_EQ(message("m1")->read, false);
    EXPECT_EQ(task("t")->sequenceId, 8);
    apply(TaskEvent::messageRead({.id = "t", .actorId = kMe, .messageId = "m1"}));
    EXPECT_EQ(message("m1")->read, true);

    apply(TaskEvent::interactiveDueDateMessageCreated({.id = "t", .actorId = "bot", .timestamp = at(5), .messageId = "s1",
                                                       .recipientUserId = kMe, .dueDateInSeconds = 1742472000}));
    const auto suggestion = *message("s1");
    // The suggested due date has no column of its own; its seconds are stored as decimal text in
    // the content.
    EXPECT_EQ(suggestion.content, QStringLiteral("1742472000"));
    EXPECT_EQ(suggestion.messageType, MessageType::dueDateChangeSuggested);
    EXPECT_EQ(suggestion.read, false);
    // True although the actor is the bot, so for a suggestion this flag does not follow from the
    // event's actor.
    EXPECT_TRUE(suggestion.isAuthorCurrentUser);
    apply(TaskEvent::interactiveMessageDismissed({.id = "t", .actorId = "bob", .messageId = "s1", .choice = "accept"}));
    // Only a dismissal by me may record the choice, or bob's answer would close my suggestion.
    EXPECT_EQ(message("s1")->dismissChoice, std::nullopt);
    apply(TaskEvent::interactiveMessageDismissed({.id = "t", .sequenceId = 12, .actorId = kMe, .messageId = "s1", .choice = "accept"}));
    EXPECT_EQ(message("s1")->dismissChoice, QStringLiteral("accept"));
    EXPECT_EQ(task("t")->sequenceId, 12);

    // Deleting a message takes its feed entries, not the task's others.
    storeFeedEntry("u1", "t", "m1");
    storeFeedEntry("u2", "t", "m2");
    // Gives the feed entry a remembered sequence id, so that the check below can tell forgetting
    // it from never having had one.
    updateChecker->setLastSequenceId("u1", 1);
    apply(TaskEvent::messageDeleted({.id = "t", .sequenceId = 13, .messageId = "m1"}));
    EXPECT_EQ(message("m1"), std::nullopt);
    EXPECT_EQ(count("SELECT count(*) FROM updates WHERE id = 'u2'"), 1);
    // Together with the count above this proves that u1 went: u2 is there, and it is the only
    // entry left.
    EXPECT_EQ(count("SELECT count(*) FROM updates"), 1);
    EXPECT_EQ(updateChecker->lastSequenceId("u1"), std::nullopt);
    EXPECT_EQ(task("t")->sequenceId, 13);
}

// Tells the two kinds of deletion apart. An ordinary one keeps the task row, stamps deletedAt and
// drops the feed entries; a permanent one removes the row, its messages, its notes and the
// remembered sequence id too. A second task checks that neither reaches beyond its own id.
TEST_F(Handler, DeletionsTakeFeedEntriesAndPermanentDeletionTakesEverything) {
    run(tasks->upsertTask(storedTask("t")));
    run(tasks->upsertTask(storedTask("other")));
    storeFeedEntry("u1", "t", "m1");
    storeFeedEntry("u9", "other", "m9");
    apply(TaskEvent::deleted({.id = "t", .timestamp = at(3)}));
    EXPECT_EQ(task("t")->deletedAt, at(3));
    EXPECT_EQ(count("SELECT count(*) FROM updates WHERE id = 'u1'"), 0);
    apply(TaskEvent::undeleted({.id = "t"}));
    // Undeleting brings the task back but not its feed entries, as those were really removed.
    EXPECT_EQ(count("SELECT count(*) FROM updates WHERE id = 'u1'"), 0);

    apply(TaskEvent::messageCreated({.id = "t", .actorId = kMe, .timestamp = at(4), .messageId = "m1", .text = "x"}));
    apply(TaskEvent::attachmentAdded({.id = "t", .timestamp = at(4), .attachmentId = "a1"}));
    // The first feed entry is already gone, so a new one is needed for the permanent deletion to
    // have something to remove.
    storeFeedEntry("u2", "t", "m1");
    storeNotes("t");
    storeNotes("other");
    // Seeds the task checker, as otherwise the empty result after the deletion would prove
    // nothing.
    taskChecker->setLastSequenceId("t", 5);
    apply(TaskEvent::permanentlyDeleted({.id = "t", .sequenceId = 20}));
    // The row is gone, so the event's sequence id 20 has nowhere to be written, and that must not
    // be an error.
    EXPECT_EQ(task("t"), std::nullopt);
    EXPECT_EQ(count("SELECT count(*) FROM messages"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM delta_documents WHERE parent_id = 't'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM updates WHERE json_extract(type, '$.taskId') = 't'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tasks_attachments WHERE task_id = 't'"), 1);
    EXPECT_EQ(taskChecker->lastSequenceId("t"), std::nullopt);
    // The other task keeps all of its own.
    EXPECT_TRUE(task("other").has_value());
    EXPECT_EQ(count("SELECT count(*) FROM delta_documents"), 1);
    // The remaining entry is u9 of the other task, as those of t were counted as zero above.
    EXPECT_EQ(count("SELECT count(*) FROM updates"), 1);

    // A task that is not stored: every step runs, nothing fails.
    taskChecker->setLastSequenceId("ghost", 3);
    apply(TaskEvent::permanentlyDeleted({.id = "ghost"}));
    // The remembered id is dropped even though there was no row, so the cleanup does not depend on
    // finding the task.
    EXPECT_EQ(taskChecker->lastSequenceId("ghost"), std::nullopt);
}

// Events may name a task this database does not hold. They must then neither throw nor create a
// partial row from the few fields they carry.
TEST_F(Handler, EventsOfATaskThatIsNotStoredChangeNoRowAndFailNothing) {
    const TaskEvent cases[] = {
        TaskEvent::completed({.id = "ghost", .sequenceId = 2, .timestamp = at(2)}),
        TaskEvent::seen({.id = "ghost", .actorId = kMe}),
        TaskEvent::sequenceIdChanged({.id = "ghost", .sequenceId = 3}),
        TaskEvent::individualAccessRevoked({.id = "ghost", .userUuid = "x"}),
    };
    for (const auto& event : cases) {
        SCOPED_TRACE(event.toString().toStdString());
        EXPECT_NO_THROW(apply(event));
        // Checked after each event, since an update that inserted a missing row would show as a
        // count of 1.
        EXPECT_EQ(count("SELECT count(*) FROM tasks"), 0);
    }
}

// Without an account the handler cannot tell whether an actor is me, and it throws instead of
// treating everybody as someone else.
TEST_F(Handler, SignedOutFailsTheComparisonsThatNeedTheAccount) {
    run(tasks->upsertTask(storedTask("t")));
    // SetUp has signed in already, so the account is removed again after the row is stored.
    run(account->clear());
    EXPECT_THROW(apply(TaskEvent::seen({.id = "t", .sequenceId = 9, .actorId = kMe})), kit::StateError);
    // The failed event carried 9 and the row still has 5, so the comparison comes before the write
    // of the sequence id.
    EXPECT_EQ(task("t"), storedTask("t"));
    // A case that compares nothing still applies.
    apply(TaskEvent::sequenceIdChanged({.id = "t", .sequenceId = 9}));
    EXPECT_EQ(task("t")->sequenceId, 9);
}

// A reference pairs a task with the last sequence id stored for it. A task without one has nothing
// to refer to and is left out, instead of being listed with an empty id.
TEST_F(Handler, ReferencesListTheStoredTasksThatCarryASequenceId) {
    auto unnumbered = storedTask("b");
    unnumbered.sequenceId.reset();
    run(tasks->upsertTask(storedTask("a")));
    run(tasks->upsertTask(unnumbered));
    TasksEventReferencesProvider provider(tasks);
    // Both tasks are stored, but only a has a number, the 5 of storedTask.
    EXPECT_EQ(run(provider.getReferences()), (std::vector<EventReference>{{"a", 5}}));
}

}  // namespace
}  // namespace quillane::testing
