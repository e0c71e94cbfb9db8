/*
 * Checks the mapping between TaskEvent and its protobuf message in both directions. Small helpers
 * turn events into JSON text and JSON text into messages, so the tables can state wire forms as
 * plain strings. Writing leaves out some values, such as the origin, and the timestamp is read
 * from the message's ulid, which toProto does not set. A round trip therefore has to add a ulid
 * first, and it compares written forms instead of events. Further tests cover number ranges, texts
 * shared across a stream, and input that must fail.
 */
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event_mapper.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/tests/task_event_samples.h"

#include "ui/zyn_proto/proto/tasks/events.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <gtest/gtest.h>

#include <set>

namespace quillane {
namespace {

using E = TaskEvent;

// 2016-07-30T23:54:10.259Z in its first ten characters.
constexpr char kUlid[] = "01ARZ3NDEKTSV4RRFFQ69G5FAV";
const auto kUlidTime = DateTime(zyn::UtcDateTime(2016, 7, 30, 23, 54, 10, 259));

// The result is compared as exact text, so the order of keys and the presence of empty values
// count too.
std::string wireOf(const TaskEvent& event) { return zyn::Proto3Json::writeText(TaskEventMapper::toProto(event)); }

// Merges into a fresh message, so a field the JSON leaves out stays unset and shows how the mapper
// treats absence.
tasks::TaskEvent wire(const char* json) {
    tasks::TaskEvent message;
    zyn::Proto3Json::mergeText(json, message, zyn::JsonReadMode::Lenient);
    return message;
}

TEST(TaskEventMapper, WritesTheWireForm) {
    struct Case {
        TaskEvent event;
        const char* wire;
    };
    // The last member must not reach the wire: the expected source holds only uuid and title.
    const ExternalSource source{"app", "Mail", std::nullopt, "someone"};
    // sequenceIdChanged goes out without a payload and without its actor, and the origin and
    // timestamp of the first row leave no trace. A repetition is written only beside a due value,
    // so the rows with a repetition alone lose it. A dueDate goes out as due.date. Reminder
    // offsets become minutes: 24 hours is 24 * 60 = 1440, and minus one week is -7 * 1440 =
    // -10080. An absent seen becomes UNSPECIFIED, which stays distinct from UNSEEN for false.
    const Case cases[] = {
        {E::completed({.id = "t", .origin = "o", .sequenceId = 3, .actorId = "u", .timestamp = kUlidTime}),
         R"({"uuid":"t","sequenceId":3,"actorUuid":"u","taskCompleted":{}})"},
        {E::sequenceIdChanged({.id = "t", .sequenceId = 5, .actorId = "u"}), R"({"uuid":"t","sequenceId":5})"},
        {E::created({.id = "t", .title = "", .dueDate = zyn::LocalDate(2024, 3, 5)}),
         R"({"uuid":"t","taskCreated":{"title":"","due":{"date":"2024-03-05"},"seen":"UNSPECIFIED"}})"},
        {E::created({.id = "t", .title = "x", .repetition = TaskRepetition(DailyRepetition{2}), .seen = true}),
         R"({"uuid":"t","taskCreated":{"title":"x","seen":"SEEN"}})"},
        {E::created({.id = "t",
                     .title = "x",
                     .assigneeId = "a",
                     .due = TaskDue::dateWithTime(zyn::UtcDateTime(2024, 3, 5, 10)),
                     .reminderOffset = ReminderOffset{ReminderOffsetType::hour, 24},
                     .repetition = TaskRepetition(MonthlyRepetition{1, 31}),
                     .labels = QStringList{"b", "a"},
                     .boxId = "box",
                     .externalSource = source,
                     .scope = "inbox",
                     .seen = false}),
         R"({"uuid":"t","taskCreated":{"title":"x","assigneeUuid":"a","labels":["b","a"],"boxId":"box",)"
         R"("source":{"uuid":"app","title":"Mail"},"scope":"inbox","repetition":{"monthly":{"every":1,"day":31}},)"
         R"("due":{"dateWithTime":"2024-03-05T10:00:00.000Z"},"reminderOffsetInMinutes":1440,"seen":"UNSEEN"}})"},
        {E::ownershipChanged({.id = "t", .owner = {"team-1", OwnerType::team}}),
         R"({"uuid":"t","ownershipChanged":{"ownerUuid":"team-1","ownerType":"TEAM"}})"},
        {E::ownershipChanged({.id = "t", .owner = {"me", OwnerType::account}}),
         R"({"uuid":"t","ownershipChanged":{"ownerUuid":"me","ownerType":"ACCOUNT"}})"},
        {E::deleted({.id = "t", .cascade = CascadeOptions{}}), R"({"uuid":"t","taskDeleted":{"cascadeOptions":{}}})"},
        {E::deleted({.id = "t"}), R"({"uuid":"t","taskDeleted":{}})"},
        {E::dueDateChanged({.id = "t", .repetition = TaskRepetition(DailyRepetition{1})}), R"({"uuid":"t","taskDueDateChanged":{}})"},
        {E::dueDateChanged({.id = "t", .repetition = TaskRepetition(DaysOfWeekRepetition{{1, 5}}), .dueDate = zyn::LocalDate(2024, 1, 2)}),
         R"({"uuid":"t","taskDueDateChanged":{"repetition":{"daysOfWeek":{"daysOfWeek":[1,5]}},"due":{"date":"2024-01-02"}}})"},
        {E::reminderChanged({.id = "t"}), R"({"uuid":"t","reminderChanged":{}})"},
        {E::reminderChanged({.id = "t", .reminderOffset = ReminderOffset{ReminderOffsetType::week, -1}}),
         R"({"uuid":"t","reminderChanged":{"offsetInMinutes":-10080}})"},
        {E::assigneeChanged({.id = "t"}), R"({"uuid":"t","taskAssigneeChanged":{}})"},
        {E::sourceChanged({.id = "t", .source = source}), R"({"uuid":"t","taskSourceChanged":{"source":{"uuid":"app","title":"Mail"}}})"},
        {E::subtaskRemoved({.id = "t", .subtaskId = "s", .removeRelationLocally = false}),
         R"({"uuid":"t","subtaskRemoved":{"subtaskUuid":"s"}})"},
        {E::messageCreated({.id = "t", .messageId = "m"}), R"({"uuid":"t","messageCreated":{"uuid":"m"}})"},
        {E::messageCreated({.id = "t", .messageId = "m", .text = "hi", .attachmentId = "a", .mentionedIds = QStringList{"u"}}),
         R"({"uuid":"t","messageCreated":{"uuid":"m","text":"hi","attachmentUuid":"a","mentionedUuids":["u"]}})"},
        {E::interactiveDueDateMessageCreated({.id = "t", .messageId = "m", .recipientUserId = "r", .dueDateInSeconds = 86400}),
         R"({"uuid":"t","interactiveMessageCreated":{"uuid":"m","recipientUserUuid":"r","dueDateChangedSuggested":{"dueDateOffset":86400}}})"},
        {E::individualAccessGranted({.id = "t", .userUuid = "b"}), R"({"uuid":"t","taskAccessGranted":{"userUuid":"b"}})"},
        {E::teamAccessRevoked({.id = "t", .teamUuid = "x"}), R"({"uuid":"t","teamAccessRevoked":{"teamUuid":"x"}})"},
        {E::sourceCleared({.id = "t"}), R"({"uuid":"t","taskSourceRemoved":{}})"},
    };
    for (const auto& c : cases) EXPECT_EQ(wireOf(c.event), c.wire) << c.event.toString().toStdString();
}

TEST(TaskEventMapper, EveryCaseHasItsOwnPayload) {
    // A set keeps each payload number once, so two cases mapped to the same member would leave
    // fewer than 35 entries.
    std::set<int> members;
    for (const auto& e : testing::taskEventsOfEveryCase(true)) {
        const auto m = TaskEventMapper::toProto(e);
        // The full samples carry a timestamp, yet no ulid may be made from it.
        EXPECT_FALSE(m.has_ulid());
        EXPECT_EQ(m.uuid(), "task-1");
        members.insert(m.payload_case());
    }
    EXPECT_EQ(members.size(), 35u);  // 34 payload members and none for sequenceIdChanged
    EXPECT_TRUE(members.contains(tasks::TaskEvent::PAYLOAD_NOT_SET));
}

TEST(TaskEventMapper, RefusesNumbersItsWireFieldsCannotHold) {
    // The sequence ids -1 and 4294967296 (2^32) lie just outside an unsigned 32-bit range, and
    // 2147483648 (2^31) minutes is one past the signed one. 2^60 weeks times 10080 minutes is a
    // multiple of 2^64, so wrapping arithmetic would give 0 and pass a range check made after the
    // multiplication. The weekly row has a due date because a repetition alone is not written, and
    // its number would then never be looked at.
    const TaskEvent cases[] = {
        E::completed({.id = "t", .sequenceId = 4294967296}),
        E::completed({.id = "t", .sequenceId = -1}),
        E::sequenceIdChanged({.id = "t", .sequenceId = -1}),
        E::reminderChanged({.id = "t", .reminderOffset = ReminderOffset{ReminderOffsetType::minute, 2147483648}}),
        E::reminderChanged({.id = "t", .reminderOffset = ReminderOffset{ReminderOffsetType::week, std::int64_t(1) << 60}}),
        E::interactiveDueDateMessageCreated({.id = "t", .messageId = "m", .recipientUserId = "r", .dueDateInSeconds = -1}),
        E::dueDateChanged({.id = "t", .due = TaskDue::date(zyn::LocalDate(2024, 1, 1)),
                           .repetition = TaskRepetition(WeeklyRepetition{1, 4294967296})}),
    };
    for (const auto& e : cases) EXPECT_THROW(TaskEventMapper::toProto(e), kit::ArgumentError) << e.toString().toStdString();
    // 2^32 - 1 is the largest sequence id that fits, so the limit itself is accepted.
    EXPECT_NO_THROW(TaskEventMapper::toProto(E::completed({.id = "t", .sequenceId = 4294967295})));
}

TEST(TaskEventMapper, ReadsTheWireForm) {
    struct Case {
        const char* wire;
        TaskEvent expected;
    };
    // Sets the common fields to what ENVELOPE below carries, so that a row names only the fields
    // of its own case.
    const auto common = [](auto c) {
        c.id = "t";
        c.sequenceId = 9;
        c.actorId = "u";
        c.timestamp = kUlidTime;
        return TaskEvent(c);
    };
// A macro because only literals join when placed side by side; a variable would not. It ends in a
// comma, so a payload has to follow. processedAt says 2030 while the expected time is the ulid's
// 2016, which shows which of the two is read.
#define ENVELOPE R"("uuid":"t","ulid":"01ARZ3NDEKTSV4RRFFQ69G5FAV","sequenceId":9,"actorUuid":"u","processedAt":"2030-01-01T00:00:00Z",)"
    // Absence reads differently by field: a missing sequenceId becomes 0, a missing actor an empty
    // text on an event with a payload, missing labels an empty list, and a missing ownerType
    // account. A message with no payload, or with messageTextChanged or addedToBox, reads as
    // sequenceIdChanged. dueDate serves when due is absent and keeps only its date, so
    // 2024-03-05T10:00:00Z gives 5 March; when both are present, due wins. A repetition without a
    // due value is dropped, as on writing. cascade alone yields no CascadeOptions.
    const Case cases[] = {
        {R"({"uuid":"t","sequenceId":4})", E::sequenceIdChanged({.id = "t", .sequenceId = 4})},
        {R"({"uuid":"t"})", E::sequenceIdChanged({.id = "t", .sequenceId = 0})},
        {R"({"uuid":"t","sequenceId":4,"messageTextChanged":{"uuid":"m"}})", E::sequenceIdChanged({.id = "t", .sequenceId = 4})},
        {R"({"uuid":"t","sequenceId":4,"addedToBox":{"boxId":"b"}})", E::sequenceIdChanged({.id = "t", .sequenceId = 4})},
        {R"({"uuid":"t","ulid":"01ARZ3NDEKTSV4RRFFQ69G5FAV","taskCompleted":{}})",
         E::completed({.id = "t", .sequenceId = 0, .actorId = "", .timestamp = kUlidTime})},
        {"{" ENVELOPE R"("taskCreated":{"title":"x"}})", common(E::Created{.title = "x", .labels = QStringList{}})},
        {"{" ENVELOPE R"("taskCreated":{"title":"x","dueDate":"2024-03-05T10:00:00Z","repetition":{"daily":{"every":2}},)"
                      R"("seen":"UNSEEN","reminderOffsetInMinutes":90,"source":{"uuid":"s","url":"https://x","userUuid":"p"}}})",
         common(E::Created{.title = "x",
                           .due = TaskDue::date(zyn::LocalDate(2024, 3, 5)),
                           .reminderOffset = ReminderOffset{ReminderOffsetType::minute, 90},
                           .repetition = TaskRepetition(DailyRepetition{2}),
                           .labels = QStringList{},
                           .externalSource = ExternalSource{"s", std::nullopt, "https://x", std::nullopt},
                           .seen = false})},
        {"{" ENVELOPE R"("taskCreated":{"title":"x","repetition":{"daily":{"every":2}},"seen":"UNSPECIFIED","labels":["a"]}})",
         common(E::Created{.title = "x", .labels = QStringList{"a"}})},
        {"{" ENVELOPE R"("reminderChanged":{"offsetInMinutes":1440}})",
         common(E::ReminderChanged{.reminderOffset = ReminderOffset{ReminderOffsetType::day, 1}})},
        {"{" ENVELOPE R"("reminderChanged":{"offsetInMinutes":0}})",
         common(E::ReminderChanged{.reminderOffset = ReminderOffset{ReminderOffsetType::week, 0}})},
        {"{" ENVELOPE R"("reminderChanged":{}})", common(E::ReminderChanged{})},
        {"{" ENVELOPE R"("taskDueDateChanged":{"due":{"dateWithTime":"2024-03-05T10:00:00Z"},"dueDate":"2020-01-01"}})",
         common(E::DueDateChanged{.due = TaskDue::dateWithTime(zyn::UtcDateTime(2024, 3, 5, 10))})},
        {"{" ENVELOPE R"("messageCreated":{"uuid":"m"}})", common(E::MessageCreated{.messageId = "m", .text = "", .attachmentId = "",
                                                                                 .mentionedIds = QStringList{}})},
        {"{" ENVELOPE R"("subtaskRemoved":{"subtaskUuid":"s"}})", common(E::SubtaskRemoved{.subtaskId = "s", .removeRelationLocally = true})},
        {"{" ENVELOPE R"("ownershipChanged":{"ownerUuid":"o"}})", common(E::OwnershipChanged{.owner = {"o", OwnerType::account}})},
        {"{" ENVELOPE R"("ownershipChanged":{"ownerUuid":"o","ownerType":"TEAM"}})", common(E::OwnershipChanged{.owner = {"o", OwnerType::team}})},
        {"{" ENVELOPE R"("interactiveMessageCreated":{"uuid":"m","recipientUserUuid":"r"}})",
         common(E::InteractiveDueDateMessageCreated{.messageId = "m", .recipientUserId = "r", .dueDateInSeconds = 0})},
        {"{" ENVELOPE R"("taskDeleted":{"cascade":true,"cascadeOptions":{}}})", common(E::Deleted{.cascade = CascadeOptions{}})},
        {"{" ENVELOPE R"("taskDeleted":{"cascade":true}})", common(E::Deleted{})},
        {"{" ENVELOPE R"("taskSourceChanged":{}})", common(E::SourceChanged{.source = ExternalSource{}})},
        {"{" ENVELOPE R"("taskAccessRevoked":{"userUuid":"b","refCounter":2}})", common(E::IndividualAccessRevoked{.userUuid = "b"})},
        {"{" ENVELOPE R"("teamAccessGranted":{"teamUuid":"x"}})", common(E::TeamAccessGranted{.teamUuid = "x"})},
    };
#undef ENVELOPE
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire);
        const auto read = TaskEventMapper::fromProto(wire(c.wire));
        EXPECT_EQ(read, c.expected) << read.toString().toStdString();
        EXPECT_EQ(read.origin(), std::nullopt);
    }
}

TEST(TaskEventMapper, EveryAppCaseComesBackFromTheWire) {
    for (const auto& e : testing::taskEventsOfEveryCase(true)) {
        auto m = TaskEventMapper::toProto(e);
        // toProto sets no ulid, and reading an event that has a payload fails without one.
        m.set_ulid(kUlid);
        const auto back = TaskEventMapper::fromProto(m);
        // The events are not compared as a whole, because some values do change: the origin is
        // gone, the time is now the ulid's, and a removeRelationLocally of false comes back as
        // true.
        EXPECT_EQ(back.caseName(), e.caseName());
        EXPECT_EQ(back.id(), e.id());
        EXPECT_EQ(back.sequenceId(), e.sequenceId());
        // This case is written without its actor, so there is none to compare.
        if (e.kind() != E::Case::sequenceIdChanged) {
            EXPECT_EQ(back.actorId(), e.actorId());
        }
        // Written again, the wire form is the same: nothing is lost on the way back.
        EXPECT_EQ(zyn::Proto3Json::writeText(TaskEventMapper::toProto(back)),
                  zyn::Proto3Json::writeText(TaskEventMapper::toProto(e)))
            << e.toString().toStdString();
    }
}

// A stream's events read with shared texts are the events read one by one: a repeat shares the
// text read before (the same task's next event, the actor, a label met among the last eight),
// and a text that changes is never taken from an earlier event.
TEST(TaskEventMapper, AStreamsEventsShareTheirRepeatedTextsAndReadTheSame) {
    std::vector<tasks::TaskEvent> stream;
    for (int i = 0; i < 24; ++i) {
        // Tasks of two events each, then a run that alternates between two tasks; labels cycle
        // through ten titles, more than are kept.
        const std::string task = i < 12 ? "t" + std::to_string(i / 2) : (i % 2 ? "a" : "b");
        // Events 4, 9, 14 and 19 have another actor, so the actor read last has to give way and
        // then return.
        const std::string actor = i % 5 == 4 ? "other" : "u";
        // Events whose index divides by three are creations; the others add the label L followed
        // by i % 10. L1 thus comes at 1 and 11, while L2 comes at 2 and 22 with nine other titles
        // in between, more than the eight that are kept.
        const std::string payload = i % 3 == 0 ? R"("taskCreated":{"title":"x"})"
                                                : R"("taskLabelAdded":{"label":"L)" + std::to_string(i % 10) + R"("})";
        stream.push_back(wire(("{\"uuid\":\"" + task + R"(","ulid":"01ARZ3NDEKTSV4RRFFQ69G5FAV","sequenceId":)" + std::to_string(i + 1) +
                               R"(,"actorUuid":")" + actor + "\"," + payload + "}").c_str()));
    }
    // With no actor of its own, this event must not take over the one read before it.
    stream.push_back(wire(R"({"uuid":"b","sequenceId":40})"));
    WireTexts texts;
    std::vector<TaskEvent> shared;
    // The whole stream is read before the comparison starts, so a later read that altered a text
    // still held by an earlier event would show below.
    for (const auto& m : stream) shared.push_back(TaskEventMapper::fromProto(m, texts));
    for (std::size_t i = 0; i < stream.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shared[i], TaskEventMapper::fromProto(stream[i])) << shared[i].toString().toStdString();
    }
    // t0's two events hold one id; a run of "u" is one text; L1, read again at event 11 after six
    // other titles, is still among the last eight and shares its text.
    EXPECT_EQ(shared[0].id().constData(), shared[1].id().constData());
    // Equal constData pointers mean that two QStrings share one buffer, which comparing their
    // texts could not tell. Events 0 to 3 have the actor "u".
    EXPECT_EQ(shared[0].actorId()->constData(), shared[3].actorId()->constData());
    EXPECT_NE(shared[1].id().constData(), shared[2].id().constData());
    // Use this only with label events, because the result of as is dereferenced unchecked.
    // Returning by value keeps the buffer, since copies of a QString share it.
    const auto label = [&](std::size_t i) { return shared[i].as<E::LabelAdded>()->label; };
    EXPECT_EQ(label(1), QStringLiteral("L1"));
    EXPECT_EQ(label(1).constData(), label(11).constData());
}

TEST(TaskEventMapper, ReadingFailures) {
    struct Case {
        const char* wire;
        const char* message;
    };
    // A null message accepts any kit exception. The ulid rows try an empty one, none, one of 25
    // characters instead of 26, and one that begins with 8. A ULID has 128 bits while 26
    // characters of five bits hold 130, so its first character can be at most 7. The other rows
    // have a valid ulid, so what fails there is the due value or the empty repetition.
    const Case cases[] = {
        {R"({"uuid":"t","ulid":"","taskCompleted":{}})", nullptr},
        {R"({"uuid":"t","taskCompleted":{}})", nullptr},
        {R"({"uuid":"t","ulid":"01ARZ3NDEKTSV4RRFFQ69G5FA","taskCompleted":{}})", nullptr},
        {R"({"uuid":"t","ulid":"81ARZ3NDEKTSV4RRFFQ69G5FAV","taskCompleted":{}})", nullptr},
        {R"({"uuid":"t","ulid":"01ARZ3NDEKTSV4RRFFQ69G5FAV","taskCreated":{"title":"x","due":{}}})",
         "TaskDue must have either date or date with time"},
        {R"({"uuid":"t","ulid":"01ARZ3NDEKTSV4RRFFQ69G5FAV","taskCreated":{"title":"x","due":{"date":"2024-03-05T10:00:00Z"}}})",
         "Expected format 'yyyy-mm-dd'"},
        {R"({"uuid":"t","ulid":"01ARZ3NDEKTSV4RRFFQ69G5FAV","taskDueDateChanged":{"due":{"dateWithTime":"2024-03-05"}}})",
         "Expected UTC ISO-8601 format"},
        {R"({"uuid":"t","ulid":"01ARZ3NDEKTSV4RRFFQ69G5FAV","taskDueDateChanged":{"dueDate":"someday"}})", "Invalid date format."},
        {R"({"uuid":"t","ulid":"01ARZ3NDEKTSV4RRFFQ69G5FAV","taskCreated":{"dueDate":"2024-01-01","repetition":{}}})", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire);
        try {
            TaskEventMapper::fromProto(wire(c.wire));
            ADD_FAILURE() << "read without failing";
        } catch (const kit::Exception& e) {
            if (c.message) {
                EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.message))) << e.message().toStdString();
            }
        }
    }
    // Set through the message itself, because 7 is not a named owner type. The valid ulid keeps
    // the failure from being about the time.
    tasks::TaskEvent badOwner;
    badOwner.set_ulid(kUlid);
    badOwner.mutable_ownership_changed()->set_owner_type(static_cast<tasks::OwnershipChanged::OwnerType>(7));
    try {
        TaskEventMapper::fromProto(badOwner);
        ADD_FAILURE();
    } catch (const kit::ArgumentError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Unknown owner type"))) << e.message().toStdString();
    }
}

}  // namespace
}  // namespace quillane
