/*
 * Checks TaskEvent itself: its JSON form, equality and hash, text form, copying and dispatch by
 * case. The shared samples run each case through writing and reading, while tables of JSON texts
 * fix how odd input is read or refused. Reading picks the case by runtimeType and reports an
 * unknown one with an exception that names the union. Absent values are kept apart from empty or
 * false ones throughout, and timestamps keep whether they are UTC or local.
 */
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/tests/task_event_samples.h"

#include "kit/json/checked_from_json_exception.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillane {
namespace {

using testing::taskEventsOfEveryCase;

kit::Json parse(const char* text) { return kit::parseJson(std::string_view(text)); }

TEST(TaskEvent, EveryCaseReadsBackWhatItWrites) {
    // Must follow the order of taskEventsOfEveryCase, since event i is checked against names[i].
    const char* const names[] = {"sequenceIdChanged", "created", "ownershipChanged", "archived", "unarchived", "deleted",
                                 "permanentlyDeleted", "undeleted", "completed", "uncompleted", "titleChanged",
                                 "assigneeChanged", "dueDateChanged", "reminderChanged", "labelAdded", "labelRemoved",
                                 "labelsCleared", "sourceChanged", "sourceCleared", "subtaskAdded", "subtaskRemoved",
                                 "seen", "subscribed", "unsubscribed", "attachmentAdded", "attachmentRemoved",
                                 "messageCreated", "messageRead", "messageDeleted", "interactiveDueDateMessageCreated",
                                 "interactiveMessageDismissed", "individualAccessGranted", "individualAccessRevoked",
                                 "teamAccessGranted", "teamAccessRevoked"};
    for (bool full : {false, true}) {
        const auto events = taskEventsOfEveryCase(full);
        // An ASSERT, because the loop below would read past the end of names if there were more
        // events than names.
        ASSERT_EQ(events.size(), std::size(names));
        for (std::size_t i = 0; i < events.size(); ++i) {
            const auto& e = events[i];
            const auto json = e.toJson();
            SCOPED_TRACE(kit::dumpJson(json));
            EXPECT_EQ(e.caseName(), QString::fromLatin1(names[i]));
            // The key order is fixed: id comes first and runtimeType last. A JSON object that
            // sorted its keys would fail here, as actorId comes before id in the alphabet.
            EXPECT_EQ(json.begin().key(), "id");
            EXPECT_EQ((--json.end()).key(), "runtimeType");
            EXPECT_EQ(json["runtimeType"], names[i]);
            // Goes through text, not just the JSON value, so number and string formatting is
            // covered as well.
            const auto back = TaskEvent::fromJson(kit::parseJson(kit::dumpJson(json)));
            EXPECT_EQ(back, e);
            EXPECT_EQ(back.hashCode(), e.hashCode());
            EXPECT_EQ(back.toJson(), json);
            EXPECT_EQ(TaskEvent::baseName(), QStringLiteral("TaskEvent"));
        }
    }
}

TEST(TaskEvent, WritesEveryKeyWithAbsentValuesAsNull) {
    const auto created = TaskEvent::created({.id = "t1", .title = "T"}).toJson();
    // Five common keys, eleven of the case's own and runtimeType make 17. Only id, title and
    // runtimeType have values, which leaves 14 nulls.
    EXPECT_EQ(created.size(), 17u);
    EXPECT_EQ(std::count_if(created.begin(), created.end(), [](const kit::Json& v) { return v.is_null(); }), 14);
    EXPECT_EQ(kit::dumpJson(TaskEvent::completed({.id = "t1"}).toJson()),
              R"({"id":"t1","origin":null,"sequenceId":null,"actorId":null,"timestamp":null,"runtimeType":"completed"})");
    EXPECT_EQ(kit::dumpJson(TaskEvent::labelAdded({.id = "t1", .sequenceId = 3, .label = "x"}).toJson()),
              R"({"id":"t1","origin":null,"sequenceId":3,"actorId":null,"timestamp":null,"label":"x","runtimeType":"labelAdded"})");
}

TEST(TaskEvent, ReadingRules) {
    struct Case {
        const char* json;
        TaskEvent expected;
    };
    // Fractions are cut towards zero: 12.7 reads as 12 and -5.9 as -5, not -6. A null key reads
    // like a missing one, and for removeRelationLocally both mean true. Keys that the case does
    // not have are ignored. A timestamp with an offset turns into UTC, so 11:00+01:00 is 10:00Z,
    // while one without a mark stays local. Checks after the loop refer to rows 8, 9 and 10 by
    // index, so a row added above them shifts those checks.
    const Case cases[] = {
        {R"({"id":"t","sequenceId":12.0,"runtimeType":"completed"})", TaskEvent::completed({.id = "t", .sequenceId = 12})},
        {R"({"id":"t","sequenceId":12.7,"runtimeType":"completed"})", TaskEvent::completed({.id = "t", .sequenceId = 12})},
        {R"({"id":"t","sequenceId":-5.9,"runtimeType":"completed"})", TaskEvent::completed({.id = "t", .sequenceId = -5})},
        {R"({"id":"t","sequenceId":null,"origin":null,"runtimeType":"completed"})", TaskEvent::completed({.id = "t"})},
        {R"({"id":"t","messageId":"m","recipientUserId":"u","dueDateInSeconds":86400.5,"runtimeType":"interactiveDueDateMessageCreated"})",
         TaskEvent::interactiveDueDateMessageCreated({.id = "t", .messageId = "m", .recipientUserId = "u", .dueDateInSeconds = 86400})},
        {R"({"id":"t","subtaskId":"s","runtimeType":"subtaskRemoved"})",
         TaskEvent::subtaskRemoved({.id = "t", .subtaskId = "s", .removeRelationLocally = true})},
        {R"({"id":"t","subtaskId":"s","removeRelationLocally":null,"runtimeType":"subtaskRemoved"})",
         TaskEvent::subtaskRemoved({.id = "t", .subtaskId = "s", .removeRelationLocally = true})},
        {R"({"id":"t","subtaskId":"s","removeRelationLocally":false,"runtimeType":"subtaskRemoved"})",
         TaskEvent::subtaskRemoved({.id = "t", .subtaskId = "s", .removeRelationLocally = false})},
        {R"({"id":"t","title":"x","runtimeType":"created"})", TaskEvent::created({.id = "t", .title = "x"})},
        {R"({"id":"t","title":"x","labels":[],"seen":true,"runtimeType":"created"})",
         TaskEvent::created({.id = "t", .title = "x", .labels = QStringList{}, .seen = true})},
        {R"({"id":"t","label":"a","subtaskId":"extra","runtimeType":"labelAdded"})", TaskEvent::labelAdded({.id = "t", .label = "a"})},
        {R"({"id":"t","timestamp":"2024-03-05T11:00:00+01:00","runtimeType":"seen"})",
         TaskEvent::seen({.id = "t", .timestamp = DateTime(zyn::UtcDateTime(2024, 3, 5, 10))})},
        {R"({"id":"t","timestamp":"2024-03-05T10:00:00.000","runtimeType":"seen"})",
         TaskEvent::seen({.id = "t", .timestamp = DateTime(zyn::LocalDateTime(2024, 3, 5, 10))})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto read = TaskEvent::fromJson(parse(c.json));
        EXPECT_EQ(read, c.expected);
        // The written form is compared too, because equal events may still be written differently:
        // one hour equals 60 minutes as a reminder offset.
        EXPECT_EQ(read.toJson(), c.expected.toJson());
    }
    // An empty list stays a list, an absent one stays absent, and both write back as they read.
    EXPECT_EQ(TaskEvent::fromJson(parse(cases[9].json)).toJson()["labels"], kit::Json::array());
    EXPECT_TRUE(TaskEvent::fromJson(parse(cases[8].json)).toJson()["labels"].is_null());
    EXPECT_TRUE(TaskEvent::fromJson(parse(cases[8].json)).toJson()["seen"].is_null());
    // An ignored key is gone after reading and is not written back.
    EXPECT_FALSE(TaskEvent::fromJson(parse(cases[10].json)).toJson().contains("subtaskId"));
}

TEST(TaskEvent, TimestampsKeepTheirMark) {
    const auto utc = TaskEvent::seen({.id = "t", .timestamp = DateTime(zyn::UtcDateTime(2024, 3, 5, 10))});
    const auto local = TaskEvent::seen({.id = "t", .timestamp = DateTime(zyn::LocalDateTime(2024, 3, 5, 10))});
    const auto micros = TaskEvent::seen({.id = "t", .timestamp = DateTime(zyn::UtcDateTime(2024, 3, 5, 10, 0, 0, 1, 2))});
    // Three decimals are the normal form; six appear only when there are microseconds. The
    // trailing Z marks UTC and is missing on local times.
    EXPECT_EQ(utc.toJson()["timestamp"], "2024-03-05T10:00:00.000Z");
    EXPECT_EQ(local.toJson()["timestamp"], "2024-03-05T10:00:00.000");
    EXPECT_EQ(micros.toJson()["timestamp"], "2024-03-05T10:00:00.001002Z");
    // On a machine whose zone is UTC both are the same instant, so this holds there only because
    // equality looks at the mark.
    EXPECT_NE(utc, local);
    for (const auto& e : {utc, local, micros}) EXPECT_EQ(TaskEvent::fromJson(e.toJson()), e);
    // The sync core sees a UTC instant either way.
    EXPECT_EQ(utc.timestamp(), zyn::UtcDateTime(2024, 3, 5, 10));
    EXPECT_EQ(local.timestamp(), zyn::LocalDateTime(2024, 3, 5, 10).toUtcDateTime());
}

TEST(TaskEvent, ReadingFailures) {
    struct Case {
        const char* json;
        const char* message;  // the union's own message, or nullptr for any type or format error
    };
    // A missing runtimeType and a null one give the same message, and names are case-sensitive.
    // Sequence ids are not parsed from strings, and numbers beyond 64-bit signed range fail
    // instead of being cut: 1e30, and 18446744073709551615, which is 2^64 - 1. A list with one
    // element of the wrong type fails as a whole.
    const Case cases[] = {
        {R"({"id":"t"})", "Invalid union type \"null\"!"},
        {R"({"id":"t","runtimeType":null})", "Invalid union type \"null\"!"},
        {R"({"id":"t","runtimeType":"Completed"})", "Invalid union type \"Completed\"!"},
        {R"({"id":1,"runtimeType":"completed"})", nullptr},
        {R"({"runtimeType":"completed"})", nullptr},
        {R"({"id":"t","origin":5,"runtimeType":"completed"})", nullptr},
        {R"({"id":"t","sequenceId":"5","runtimeType":"completed"})", nullptr},
        {R"({"id":"t","sequenceId":1e30,"runtimeType":"completed"})", nullptr},
        {R"({"id":"t","sequenceId":18446744073709551615,"runtimeType":"completed"})", nullptr},
        {R"({"id":"t","runtimeType":"titleChanged"})", nullptr},
        {R"({"id":"t","title":"x","labels":["a",1],"runtimeType":"created"})", nullptr},
        {R"({"id":"t","title":"x","due":"2024-03-05","runtimeType":"created"})", nullptr},
        {R"({"id":"t","seen":"yes","title":"x","runtimeType":"created"})", nullptr},
        {R"({"id":"t","timestamp":"yesterday","runtimeType":"seen"})", nullptr},
        {R"({"id":"t","title":"x","dueDate":"soon","runtimeType":"created"})", nullptr},
        {R"({"id":"t","owner":{"id":"o","type":"robot"},"runtimeType":"ownershipChanged"})", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            TaskEvent::fromJson(parse(c.json));
            ADD_FAILURE() << "read without failing";
        } catch (const kit::CheckedFromJsonException& e) {
            if (c.message) {
                EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
                EXPECT_EQ(e.key(), QStringLiteral("runtimeType"));
                EXPECT_EQ(e.className(), QStringLiteral("TaskEvent"));
            }
        } catch (const kit::Exception& e) {
            // A row that expects the union's message has to end in the handler above; arriving
            // here with one is a failure.
            EXPECT_EQ(c.message, nullptr) << e.message().toStdString();
        }
    }
    // A nested union's own unknown case passes through with its own name.
    try {
        TaskEvent::fromJson(parse(R"({"id":"t","title":"x","due":{"runtimeType":"someday"},"runtimeType":"created"})"));
        ADD_FAILURE();
    } catch (const kit::CheckedFromJsonException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid union type \"someday\"!"));
        // The class name tells which union was at fault, here the inner one and not TaskEvent.
        EXPECT_EQ(e.className(), QStringLiteral("TaskDue"));
    }
}

TEST(TaskEvent, EqualityAndHashFollowTheFieldKinds) {
    using E = TaskEvent;
    struct Case {
        TaskEvent a, b;
        bool equal;
    };
    const QStringList ab{"a", "b"}, ba{"b", "a"};
    // Lists compare in order, and an absent list differs from an empty one. Reminder offsets
    // compare by length, so one hour equals 60 minutes. Two cases with the same fields, such as
    // archived and unarchived, are still different events.
    const Case cases[] = {
        {E::created({.id = "t", .title = "x", .labels = ab}), E::created({.id = "t", .title = "x", .labels = ab}), true},
        {E::created({.id = "t", .title = "x", .labels = ab}), E::created({.id = "t", .title = "x", .labels = ba}), false},
        {E::created({.id = "t", .title = "x"}), E::created({.id = "t", .title = "x", .labels = QStringList{}}), false},
        {E::messageCreated({.id = "t", .messageId = "m"}), E::messageCreated({.id = "t", .messageId = "m", .mentionedIds = QStringList{}}),
         false},
        {E::reminderChanged({.id = "t", .reminderOffset = ReminderOffset{ReminderOffsetType::hour, 1}}),
         E::reminderChanged({.id = "t", .reminderOffset = ReminderOffset{ReminderOffsetType::minute, 60}}), true},
        {E::completed({.id = "t", .timestamp = DateTime(zyn::UtcDateTime(2024, 1, 1))}),
         E::completed({.id = "t", .timestamp = DateTime(zyn::UtcDateTime(2024, 1, 2))}), false},
        {E::completed({.id = "t", .sequenceId = 1}), E::completed({.id = "t"}), false},
        {E::completed({.id = "t"}), E::uncompleted({.id = "t"}), false},
        {E::archived({.id = "t"}), E::unarchived({.id = "t"}), false},
        {E::labelAdded({.id = "t", .label = "x"}), E::labelRemoved({.id = "t", .label = "x"}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.toString().toStdString() + " vs " + c.b.toString().toStdString());
        EXPECT_EQ(c.a == c.b, c.equal);
        // Only equal events owe each other an equal hash; unequal ones may collide, so nothing is
        // asked of them here.
        if (c.equal) {
            EXPECT_EQ(c.a.hashCode(), c.b.hashCode());
        }
    }
    // Cases without own fields still hash apart by case.
    EXPECT_NE(E::archived({.id = "t"}).hashCode(), E::unarchived({.id = "t"}).hashCode());
}

TEST(TaskEvent, TextForm) {
    using E = TaskEvent;
    EXPECT_EQ(E::completed({.id = "t1", .sequenceId = 7, .actorId = "u1"}).toString(),
              QStringLiteral("TaskEvent.completed(id: t1, origin: null, sequenceId: 7, actorId: u1, timestamp: null)"));
    EXPECT_EQ(E::labelAdded({.id = "t1", .sequenceId = 7, .actorId = "u1", .label = "urgent"}).toString(),
              QStringLiteral("TaskEvent.labelAdded(id: t1, origin: null, sequenceId: 7, actorId: u1, timestamp: null, label: urgent)"));
    // The commas on both sides make sure that the whole value is matched, with nothing before or
    // after it in the field.
    EXPECT_TRUE(E::created({.id = "t", .title = "x", .labels = QStringList{"a", "b"}}).toString().contains(", labels: [a, b], "));
    EXPECT_TRUE(E::created({.id = "t", .title = "x"}).toString().contains(", labels: null, "));
    for (const auto& e : taskEventsOfEveryCase(true)) {
        EXPECT_TRUE(e.toString().startsWith(QStringLiteral("TaskEvent.") + e.caseName() + QStringLiteral("(id: task-1, ")))
            << e.toString().toStdString();
    }
}

TEST(TaskEvent, CopyWithReplacesOnlyActorAndTime) {
    const auto at = DateTime(zyn::UtcDateTime(2024, 3, 5, 10));
    const auto e = TaskEvent::labelAdded({.id = "t", .origin = "o", .sequenceId = 2, .actorId = "u", .timestamp = at, .label = "x"});
    // A bare nullopt keeps the present value.
    const auto same = e.copyWith(std::nullopt, std::nullopt);
    EXPECT_EQ(same, e);
    EXPECT_EQ(same.hashCode(), e.hashCode());
    // An optional that is itself empty is a value to store, so it clears the field. Swapping it
    // for a bare nullopt would compile and keep the old actor and time instead.
    const auto cleared = e.copyWith(std::optional<QString>(), std::optional<DateTime>());
    EXPECT_EQ(cleared.actorId(), std::nullopt);
    EXPECT_EQ(cleared.timestampValue(), std::nullopt);
    EXPECT_EQ(cleared.as<TaskEvent::LabelAdded>()->label, QStringLiteral("x"));
    EXPECT_EQ(cleared.origin(), QStringLiteral("o"));
    EXPECT_EQ(cleared.sequenceId(), 2);
    const auto stamped = e.copyWith(std::optional<QString>(QStringLiteral("v")), std::nullopt);
    EXPECT_EQ(stamped.actorId(), QStringLiteral("v"));
    EXPECT_EQ(stamped.timestampValue(), at);
    EXPECT_EQ(stamped.caseName(), QStringLiteral("labelAdded"));
}

// Names the handler that ran, for every case of the table.
class HandlerName final : public TaskEventMap<QString> {
public:
// QUILLANE_TEST_NONE expands to nothing and the handler macro never uses FIELDS, so the class gets
// methods but no fields from the table.
#define QUILLANE_TEST_NONE(type, name)
#define QUILLANE_TEST_HANDLER(name, Type, FIELDS) \
    QString name(const TaskEvent::Type&) const override { return QStringLiteral(#name); }
    // Generates one override for each row of the case table, so a new case gets its handler
    // without a change here. The override keyword makes the compiler reject a row that has no
    // matching virtual method.
    QUILLANE_TASK_EVENT_CASES(QUILLANE_TEST_HANDLER, QUILLANE_TEST_NONE)
#undef QUILLANE_TEST_HANDLER
#undef QUILLANE_TEST_NONE
};

TEST(TaskEvent, MapCallsTheHandlerOfItsCase) {
    // Each handler returns its own name from the table, so a case sent to the wrong handler gives
    // a name that differs from caseName.
    for (const auto& e : taskEventsOfEveryCase(false)) EXPECT_EQ(e.map(HandlerName{}), e.caseName());
}

TEST(TaskEvent, MessageType) {
    // Fixes the number behind the enumerator, which would change if another were inserted before
    // it.
    EXPECT_EQ(static_cast<int>(MessageType::dueDateChangeSuggested), 2);
    EXPECT_EQ(toString(MessageType::dueDateChangeSuggested), QStringLiteral("MessageType.dueDateChangeSuggested"));
    EXPECT_EQ(toString(MessageType::audio), QStringLiteral("MessageType.audio"));
}

}  // namespace
}  // namespace quillane
