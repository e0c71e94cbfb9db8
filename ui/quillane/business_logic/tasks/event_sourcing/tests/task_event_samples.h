/*
 * Builds sample events that the mapper and event tests share, one for each case, in a fixed order.
 * One flag decides whether optional values are present; required fields of a case have the same
 * value either way. Each entry is made as a plain case struct, and a local helper adds the common
 * fields and wraps it in a TaskEvent. Tests compare the list by position and by size, so a new
 * case needs an entry here at its place in the table.
 */
#pragma once

#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"

#include <vector>

namespace quillane::testing {

// One event of every case, in table order: with every optional field absent, or with every one
// present (`full`).
inline std::vector<TaskEvent> taskEventsOfEveryCase(bool full) {
    using E = TaskEvent;
    // Takes the case struct by value and sets the common fields on the copy. Only the id is set in
    // both modes; the other four stay absent unless the list is full.
    const auto fill = [full](auto c) {
        c.id = QStringLiteral("task-1");
        if (full) {
            c.origin = QStringLiteral("inbox");
            c.sequenceId = 41;
            c.actorId = QStringLiteral("user-1");
            // The extra 17 microseconds check that a timestamp keeps more than milliseconds when
            // it goes through JSON.
            c.timestamp = DateTime(zyn::UtcDateTime(2024, 3, 5, 10, 0, 0, 250, 17));
        }
        return TaskEvent(c);
    };
    // Both branches give the same optional type, so one initialiser serves the full and the sparse
    // list.
    const auto opt = [full](auto value) { return full ? std::optional(value) : std::nullopt; };
    const auto due = opt(TaskDue::dateWithTime(zyn::UtcDateTime(2024, 3, 6, 9, 30)));
    const auto repetition = opt(TaskRepetition(WeeklyRepetition{2, 5}));
    // Negative, so that the sign of an offset is also carried through each conversion.
    const auto reminder = opt(ReminderOffset{ReminderOffsetType::hour, -2});
    // Left as a plain value because SourceChanged needs a source in both modes; Created wraps it
    // in opt itself.
    const auto source = ExternalSource{QStringLiteral("app-1"), QStringLiteral("Mail"), QStringLiteral("https://m.example/1"),
                                       QStringLiteral("u-9")};
    // The order has to match the names array in the event tests, which looks names up by index.
    // Some values are chosen against defaults: seen is present but false, which differs from
    // absent, and removeRelationLocally is false in the full list because a missing key reads as
    // true. The full Created and DueDateChanged entries set due as well as dueDate, and having a
    // due value also lets their repetition reach the wire.
    return {
        fill(E::SequenceIdChanged{}),
        fill(E::Created{.title = QStringLiteral("Write the report"),
                        .assigneeId = opt(QStringLiteral("user-2")),
                        .due = due,
                        .reminderOffset = reminder,
                        .repetition = repetition,
                        .labels = opt(QStringList{QStringLiteral("work"), QStringLiteral("urgent")}),
                        .boxId = opt(QStringLiteral("box-1")),
                        .externalSource = opt(source),
                        .scope = opt(QStringLiteral("quickCommandButton")),
                        .dueDate = opt(zyn::LocalDate(2024, 3, 7)),
                        .seen = opt(false)}),
        fill(E::OwnershipChanged{.owner = Owner{QStringLiteral("team-1"), OwnerType::team}}),
        fill(E::Archived{}),
        fill(E::Unarchived{}),
        fill(E::Deleted{.cascade = opt(CascadeOptions{{QStringLiteral("parent-1"), QStringLiteral("list-1")}})}),
        fill(E::PermanentlyDeleted{}),
        fill(E::Undeleted{}),
        fill(E::Completed{}),
        fill(E::Uncompleted{}),
        fill(E::TitleChanged{.title = QStringLiteral("Renamed")}),
        fill(E::AssigneeChanged{.assigneeId = opt(QStringLiteral("user-3"))}),
        fill(E::DueDateChanged{.due = opt(TaskDue::date(zyn::LocalDate(2024, 4, 1))),
                               .repetition = opt(TaskRepetition(DaysOfWeekRepetition{{1, 3, 5}})),
                               .dueDate = opt(zyn::LocalDate(2024, 4, 2))}),
        fill(E::ReminderChanged{.reminderOffset = reminder}),
        fill(E::LabelAdded{.label = QStringLiteral("home")}),
        fill(E::LabelRemoved{.label = QStringLiteral("home")}),
        fill(E::LabelsCleared{}),
        fill(E::SourceChanged{.source = source}),
        fill(E::SourceCleared{}),
        fill(E::SubtaskAdded{.subtaskId = QStringLiteral("task-2")}),
        fill(E::SubtaskRemoved{.subtaskId = QStringLiteral("task-2"), .removeRelationLocally = !full}),
        fill(E::Seen{}),
        fill(E::Subscribed{}),
        fill(E::Unsubscribed{}),
        fill(E::AttachmentAdded{.attachmentId = QStringLiteral("att-1")}),
        fill(E::AttachmentRemoved{.attachmentId = QStringLiteral("att-1")}),
        fill(E::MessageCreated{.messageId = QStringLiteral("msg-1"),
                               .text = opt(QStringLiteral("Hello @b")),
                               .attachmentId = opt(QStringLiteral("att-2")),
                               .mentionedIds = opt(QStringList{QStringLiteral("user-2")})}),
        fill(E::MessageRead{.messageId = QStringLiteral("msg-1")}),
        fill(E::MessageDeleted{.messageId = QStringLiteral("msg-1")}),
        fill(E::InteractiveDueDateMessageCreated{
            .messageId = QStringLiteral("msg-2"), .recipientUserId = QStringLiteral("user-2"), .dueDateInSeconds = 86400}),
        fill(E::InteractiveMessageDismissed{.messageId = QStringLiteral("msg-2"), .choice = QStringLiteral("later")}),
        fill(E::IndividualAccessGranted{.userUuid = QStringLiteral("user-4")}),
        fill(E::IndividualAccessRevoked{.userUuid = QStringLiteral("user-4")}),
        fill(E::TeamAccessGranted{.teamUuid = QStringLiteral("team-2")}),
        fill(E::TeamAccessRevoked{.teamUuid = QStringLiteral("team-2")}),
    };
}

}  // namespace quillane::testing
