// The feed's values: the stored JSON of its events and kinds, the wire mapping and the shown entry.
#include "ui/quillane/business_logic/updates/tests/updates_test_support.h"
#include "ui/quillane/business_logic/updates/update_event.h"
#include "ui/quillane/business_logic/updates/update_event_mapper.h"
#include "ui/quillane/business_logic/updates/update_model.h"

#include "kit/async/exception.h"
#include "kit/json/checked_from_json_exception.h"
#include "ui/quillane/utils/ulid.h"
#include "ui/zyn_proto/proto/updates/events.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <gtest/gtest.h>

#include <string_view>

namespace quillane::testing {
namespace {

kit::Json parse(std::string_view json) { return kit::parseJson(json); }

// Given with milliseconds and a "Z", just as `toJson` writes it, so the cases can compare whole
// texts.
const zyn::UtcDateTime kWhen = zyn::UtcDateTime::fromIso8601String("2026-12-17T08:30:00.000Z");

// Pins the exact stored text. Empty fields are written as null and not left out, and `runtimeType`
// comes last, after the `type` of a creation. Changing a key, its place or the form of a time
// breaks a case here.
TEST(UpdateEventTest, EveryCaseWritesEveryKeyInOrderAndReadsBackEqual) {
    const UpdateType message = updateTypeOf(R"({"runtimeType":"UpdateNewMessage","taskId":"t","actorId":"a","text":"hi","messageId":"m"})");
    const struct {
        UpdateEvent event;
        std::string_view json;
    } cases[] = {
        {UpdateEvent(UpdateEvent::Read{}, "u1"), R"({"id":"u1","origin":null,"sequenceId":null,"timestamp":null,"runtimeType":"read"})"},
        {UpdateEvent(UpdateEvent::Created{message}, "u2", 3, kWhen, QStringLiteral("x")),
         R"({"id":"u2","origin":"x","sequenceId":3,"timestamp":"2026-12-17T08:30:00.000Z","type":{"runtimeType":"UpdateNewMessage","taskId":"t","actorId":"a","text":"hi","messageId":"m"},"runtimeType":"created"})"},
        {UpdateEvent(UpdateEvent::SequenceIdChanged{}, "u3", 7),
         R"({"id":"u3","origin":null,"sequenceId":7,"timestamp":null,"runtimeType":"sequenceIdChanged"})"},
        {UpdateEvent(UpdateEvent::Unread{}, "u4", std::nullopt, kWhen),
         R"({"id":"u4","origin":null,"sequenceId":null,"timestamp":"2026-12-17T08:30:00.000Z","runtimeType":"unread"})"},
        {UpdateEvent(UpdateEvent::DeletedPermanently{}, "u5"),
         R"({"id":"u5","origin":null,"sequenceId":null,"timestamp":null,"runtimeType":"deletedPermanently"})"},
    };
    // Each case is taken both ways, written to text and read back from it. The hash is compared as
    // well, because two equal events must not hash apart.
    for (const auto& c : cases) {
        EXPECT_EQ(kit::dumpJson(c.event.toJson()), std::string(c.json));
        const UpdateEvent back = UpdateEvent::fromJson(parse(c.json));
        EXPECT_EQ(back, c.event) << back.toString().toStdString();
        EXPECT_EQ(back.hash(), c.event.hash());
        // The same name for each case, whereas `toString` also names the case, as in
        // "UpdateEvent.created" below.
        EXPECT_EQ(back.baseName(), "UpdateEvent");
    }
    // The message id "m" is part of the stored JSON but is left out of this text.
    EXPECT_EQ(cases[1].event.toString(),
              "UpdateEvent.created(id: u2, origin: x, sequenceId: 3, timestamp: 2026-12-17T08:30:00.000Z, type: "
              "UpdateNewMessage{taskId: t, text: hi, actorId: a})");
    // A fraction of the sequence id is dropped.
    EXPECT_EQ(UpdateEvent::fromJson(parse(R"({"id":"u","sequenceId":7.9,"runtimeType":"read"})")).sequenceId(), 7);
}

TEST(UpdateEventTest, BadTagsKeysAndIncompleteCreationsDoNotRead) {
    // Caught by hand because the message must name the bad tag. The `FAIL` after the call also
    // covers the case that nothing is thrown.
    try {
        UpdateEvent::fromJson(parse(R"({"id":"u","runtimeType":"archived"})"));
        FAIL();
    } catch (const kit::CheckedFromJsonException& e) {
        EXPECT_TRUE(e.message().contains("Invalid union type \"archived\"!")) << e.message().toStdString();
    }
    // A missing tag is refused with the same exception type as an unknown one.
    EXPECT_THROW(UpdateEvent::fromJson(parse(R"({"id":"u"})")), kit::CheckedFromJsonException);
    // Each text has a single fault and is otherwise readable: a wrong type for the id, origin,
    // sequence id or time, then a creation without its sequence id, without its time, or with a
    // string as its type. Which exception comes is left open.
    const std::string_view bad[] = {
        R"({"id":1,"runtimeType":"read"})",
        R"({"id":"u","origin":2,"runtimeType":"read"})",
        R"({"id":"u","sequenceId":"1","runtimeType":"read"})",
        R"({"id":"u","timestamp":5,"runtimeType":"read"})",
        // created needs its sequence id, time and an object as type
        R"({"id":"u","timestamp":"2026-12-17T08:30:00.000Z","type":{"runtimeType":"UpdateTaskCompleted","taskId":"t","actorId":"a"},"runtimeType":"created"})",
        R"({"id":"u","sequenceId":1,"type":{"runtimeType":"UpdateTaskCompleted","taskId":"t","actorId":"a"},"runtimeType":"created"})",
        R"({"id":"u","sequenceId":1,"timestamp":"2026-12-17T08:30:00.000Z","type":"x","runtimeType":"created"})",
    };
    for (auto json : bad) EXPECT_ANY_THROW(UpdateEvent::fromJson(parse(json))) << json;
    // Here the event's own tag is good and the kind inside it is unknown. The error then names the
    // inner kind in a wording of its own, not that of the union tag above.
    try {
        UpdateEvent::fromJson(parse(
            R"({"id":"u","sequenceId":1,"timestamp":"2026-12-17T08:30:00.000Z","type":{"runtimeType":"UpdateLiked"},"runtimeType":"created"})"));
        FAIL();
    } catch (const kit::Exception& e) {
        EXPECT_EQ(e.message(), "Unknown runtimeType: UpdateLiked");
    }
}

TEST(UpdateEventTest, ACopyClearsOptionalFieldsButACreationKeepsItsRequiredOnes) {
    const UpdateEvent read(UpdateEvent::Read{}, "u", 4, kWhen);
    // A field given as an empty optional means "clear it", while a field left out means "keep it".
    // So the first copy loses its sequence id, and the second still has 4.
    EXPECT_EQ(read.copyWith({.sequenceId = std::optional<std::int64_t>()}).sequenceId(), std::nullopt);
    EXPECT_EQ(read.copyWith({}).sequenceId(), 4);
    // A creation cannot be without its sequence id and time. Asked to clear both, the copy keeps 4
    // and `kWhen` and so equals the original, without an error.
    const UpdateEvent created(UpdateEvent::Created{updateTypeOf(R"({"runtimeType":"UpdateJoinedList","listId":"l","actorId":"a"})")}, "u", 4, kWhen);
    const auto copy = created.copyWith({.sequenceId = std::optional<std::int64_t>(), .timestamp = std::optional<zyn::UtcDateTime>()});
    EXPECT_EQ(copy, created);
}

TEST(UpdateTypeTest, KindsGroupCompareAndShowAsTheFeedNeeds) {
    // This kind and the next differ in their message id alone. They count as equal and must hash
    // alike, or a hashed container would keep both.
    const UpdateType a = updateTypeOf(R"({"runtimeType":"UpdateNewMessage","taskId":"t","actorId":"x","text":"hi","messageId":"m1"})");
    const UpdateType b = updateTypeOf(R"({"runtimeType":"UpdateNewMessage","taskId":"t","actorId":"x","text":"hi","messageId":"m2"})");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    // The text makes the difference, "ho" against "hi". The missing message id plays no part, as
    // equality passes over it.
    EXPECT_NE(a, updateTypeOf(R"({"runtimeType":"UpdateNewMessage","taskId":"t","actorId":"x","text":"ho"})"));
    const UpdateType mention = updateTypeOf(R"({"runtimeType":"UpdateNewMention","taskId":"t","text":"@you","actorId":"x"})");
    // The mention was read without a message id, yet the key is written, with null, in its fixed
    // place at the end.
    EXPECT_EQ(kit::dumpJson(mention.toJson()),
              R"({"runtimeType":"UpdateNewMention","taskId":"t","text":"@you","actorId":"x","messageId":null})");
    EXPECT_EQ(mention.messageId(), std::nullopt);
    // Left out of equality and of `toString`, the message id can still be read from the type.
    EXPECT_EQ(a.messageId(), "m1");
    EXPECT_EQ(mention.toString(), "UpdateNewMention{taskId: t, text: @you, actorId: x}");

    const UpdateType reminder = updateTypeOf(R"({"runtimeType":"UpdateTaskReminderChanged","taskId":"t","reminderOffset":{"type":"hour","value":2}})");
    EXPECT_EQ(reminder.toString(), "UpdateTaskReminderChanged{taskId: t, reminderOffset: ReminderOffset(type: hour, value: 2)}");
    const UpdateType list = updateTypeOf(R"({"runtimeType":"UpdateNewListInvite","listId":"l","actorId":"x"})");
    const UpdateType team = updateTypeOf(R"({"runtimeType":"UpdateInvitedToTeam","teamId":"g","actorId":"x"})");
    EXPECT_EQ(team.toString(), "UpdateInvitedToTeam{teamId: g, actorId: x}");
    // The groupings by what an entry points at.
    EXPECT_EQ(reminder.taskId(), "t");
    // Asking a kind for an id it does not have gives an empty optional and does not throw, so
    // callers may ask without checking the kind first.
    EXPECT_EQ(reminder.messageId(), std::nullopt);
    EXPECT_EQ(list.taskId(), std::nullopt);
    EXPECT_EQ(list.listId(), "l");
    // An invitation to a team has neither a task nor a list; its team id is the one thing left to
    // group it by.
    EXPECT_EQ(team.taskId(), std::nullopt);
    EXPECT_EQ(team.listId(), std::nullopt);
    EXPECT_EQ(team.teamId(), "g");
    EXPECT_EQ(updateTypeOf(R"({"runtimeType":"UpdateTaskCompleted","taskId":"t","actorId":"x"})").messageId(), std::nullopt);
}

TEST(UpdateTypeTest, EachKindIsSeenThroughTheGroupingsOfWhatItPointsAt) {
    // `withMessage` is kept apart from `message` because a message kind may lack its id. The
    // second row has the grouping with an empty id, while an assignment does not have the grouping
    // at all.
    const struct {
        std::string_view json;
        std::optional<QString> task;
        std::optional<QString> list;
        bool withMessage;
        std::optional<QString> message;
    } cases[] = {
        {R"({"runtimeType":"UpdateNewMessage","taskId":"t","actorId":"x","text":"hi","messageId":"m"})", "t", {}, true, "m"},
        {R"({"runtimeType":"UpdateNewMessage","taskId":"t","actorId":"x","text":"hi"})", "t", {}, true, {}},
        {R"({"runtimeType":"UpdateNewMention","taskId":"t","text":"@you","actorId":"x","messageId":"m"})", "t", {}, true, "m"},
        {R"({"runtimeType":"UpdateNewAssignment","taskId":"t","actorId":"x"})", "t", {}, false, {}},
        {R"({"runtimeType":"UpdateTaskCompleted","taskId":"t","actorId":"x"})", "t", {}, false, {}},
        {R"({"runtimeType":"UpdateTaskReminderChanged","taskId":"t","reminderOffset":{"type":"day","value":1}})", "t", {}, false, {}},
        {R"({"runtimeType":"UpdateNewListInvite","listId":"l","actorId":"x"})", {}, "l", false, {}},
        {R"({"runtimeType":"UpdateJoinedList","listId":"l","actorId":"x"})", {}, "l", false, {}},
        {R"({"runtimeType":"UpdateInvitedToTeam","teamId":"g","actorId":"x"})", {}, {}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.json));
        const UpdateType t = updateTypeOf(c.json);
        // The groupings overlap: a message or a mention is seen both as having a task and as
        // having a message. A team invitation fits none of the three, and each `as` comes back
        // empty for it.
        const auto withTask = t.as<UpdateTypeWithTask>();
        const auto withList = t.as<UpdateTypeWithList>();
        const auto withMessage = t.as<UpdateTypeWithMessage>();
        // These must hold before going on: the blocks below read `*c.task` and `*c.list` once the
        // grouping is there, which is allowed only if the case names a value too.
        ASSERT_EQ(withTask.has_value(), c.task.has_value());
        ASSERT_EQ(withList.has_value(), c.list.has_value());
        ASSERT_EQ(withMessage.has_value(), c.withMessage);
        if (withTask) {
            EXPECT_EQ(withTask->taskId(), *c.task);
        }
        if (withList) {
            EXPECT_EQ(withList->listId(), *c.list);
        }
        // The id itself may be empty here, so the optionals are compared as they are and not
        // dereferenced.
        if (withMessage) {
            EXPECT_EQ(withMessage->messageId(), c.message);
        }
        // The type's own getters agree with its groupings.
        EXPECT_EQ(t.taskId(), c.task);
        EXPECT_EQ(t.listId(), c.list);
        EXPECT_EQ(t.messageId(), c.message);
        // A grouping is the very type it was taken from: same kind and stored form.
        const auto isTheType = [&](const UpdateTypeGrouping& seen) {
            EXPECT_EQ(seen.kind(), t.kind());
            EXPECT_EQ(seen.type(), t);
            // Equality passes over the message id, so a grouping that lost it would pass the line
            // above. Comparing the stored text catches that.
            EXPECT_EQ(kit::dumpJson(seen.type().toJson()), kit::dumpJson(t.toJson()));
        };
        if (withTask) isTheType(*withTask);
        if (withList) isTheType(*withList);
        if (withMessage) isTheType(*withMessage);
    }
    // Groupings compare as their types: the message kinds leave the message's id out.
    const auto a = updateTypeOf(R"({"runtimeType":"UpdateNewMessage","taskId":"t","actorId":"x","text":"hi","messageId":"m1"})");
    const auto b = updateTypeOf(R"({"runtimeType":"UpdateNewMessage","taskId":"t","actorId":"x","text":"hi","messageId":"m2"})");
    EXPECT_EQ(a.as<UpdateTypeWithMessage>(), b.as<UpdateTypeWithMessage>());
    EXPECT_NE(a.as<UpdateTypeWithMessage>()->messageId(), b.as<UpdateTypeWithMessage>()->messageId());
    // Task, actor and text are the same on both sides. Only the kind differs, message against
    // mention, and that is enough to keep them apart.
    EXPECT_NE(a.as<UpdateTypeWithTask>(), updateTypeOf(R"({"runtimeType":"UpdateNewMention","taskId":"t","text":"hi","actorId":"x"})").as<UpdateTypeWithTask>());
}

TEST(UpdateTypeTest, EachKindsValueMakesItsStoredFormAndIsReadBackFromIt) {
    // The offset of a reminder is held as plain JSON in the kind's value and must come out in the
    // stored form unchanged.
    const kit::Json twoHours{{"type", "hour"}, {"value", 2}};
    // Mind the order of the braced values: a message takes task, actor, text, message id, while a
    // mention takes task, text, actor, message id, as their stored keys do. All are strings, so a
    // swap compiles and only these texts show it.
    const struct {
        UpdateType made;
        std::string_view json;
    } cases[] = {
        {UpdateType(UpdateNewMessage{"t", "x", "hi", "m"}),
         R"({"runtimeType":"UpdateNewMessage","taskId":"t","actorId":"x","text":"hi","messageId":"m"})"},
        {UpdateType(UpdateNewMessage{"t", "x", "hi", std::nullopt}),
         R"({"runtimeType":"UpdateNewMessage","taskId":"t","actorId":"x","text":"hi","messageId":null})"},
        {UpdateType(UpdateNewMention{"t", "@you", "x", "m"}),
         R"({"runtimeType":"UpdateNewMention","taskId":"t","text":"@you","actorId":"x","messageId":"m"})"},
        {UpdateType(UpdateNewAssignment{"t", "x"}), R"({"runtimeType":"UpdateNewAssignment","taskId":"t","actorId":"x"})"},
        {UpdateType(UpdateTaskCompleted{"t", "x"}), R"({"runtimeType":"UpdateTaskCompleted","taskId":"t","actorId":"x"})"},
        {UpdateType(UpdateTaskReminderChanged{"t", twoHours}),
         R"({"runtimeType":"UpdateTaskReminderChanged","taskId":"t","reminderOffset":{"type":"hour","value":2}})"},
        {UpdateType(UpdateNewListInvite{"l", "x"}), R"({"runtimeType":"UpdateNewListInvite","listId":"l","actorId":"x"})"},
        {UpdateType(UpdateJoinedList{"l", "x"}), R"({"runtimeType":"UpdateJoinedList","listId":"l","actorId":"x"})"},
        {UpdateType(UpdateInvitedToTeam{"g", "x"}), R"({"runtimeType":"UpdateInvitedToTeam","teamId":"g","actorId":"x"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.json));
        // Comparing text and not parsed JSON also fixes the order of the keys, and that a message
        // without an id stores null.
        EXPECT_EQ(kit::dumpJson(c.made.toJson()), c.json);
        // Equality alone would let a wrong message id through; the text comparison above covers
        // that part.
        EXPECT_EQ(c.made, updateTypeOf(c.json));
        // The column holds the same text, and reads back as the same kind.
        const QString column = UpdateTypeTypeConverter::toSql(c.made);
        EXPECT_EQ(column, QString::fromUtf8(c.json.data(), qsizetype(c.json.size())));
        // Reading the column must give back the kind; the JSON converter's round trip below
        // compares the whole type.
        EXPECT_EQ(UpdateTypeTypeConverter::fromSql(column).kind(), c.made.kind());
        EXPECT_EQ(UpdateTypeJsonConverter::fromJson(UpdateTypeJsonConverter::toJson(c.made)), c.made);
    }

    const UpdateType mention = updateTypeOf(R"({"runtimeType":"UpdateNewMention","taskId":"t","text":"@you","actorId":"x","messageId":"m"})");
    // Asking for the exact kind gives its value with named fields, or nothing when the type is of
    // another kind.
    const auto read = mention.as<UpdateNewMention>();
    // Asserted, since the lines below dereference the result.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->taskId, "t");
    // Text and actor are checked by name, which would show up a reader that takes the two in the
    // order a message has them.
    EXPECT_EQ(read->text, "@you");
    EXPECT_EQ(read->actorId, "x");
    EXPECT_EQ(read->messageId, "m");
    // A message has the same four fields as a mention, yet the mention does not read as one: the
    // kind decides, not the shape.
    EXPECT_FALSE(mention.as<UpdateNewMessage>());
    // Kinds of one shape stay apart.
    EXPECT_FALSE(updateTypeOf(R"({"runtimeType":"UpdateTaskCompleted","taskId":"t","actorId":"x"})").as<UpdateNewAssignment>());
    // The parentheses around the braced value keep its comma from splitting the macro's arguments.
    EXPECT_EQ(updateTypeOf(R"({"runtimeType":"UpdateJoinedList","listId":"l","actorId":"x"})").as<UpdateJoinedList>(),
              (UpdateJoinedList{"l", "x"}));
    // The offset comes back as the same JSON that was put in, so the check made on building does
    // not rewrite it.
    EXPECT_EQ(UpdateType(UpdateTaskReminderChanged{"t", twoHours}).as<UpdateTaskReminderChanged>()->reminderOffset, twoHours);
    // A message kind's value compares as the type does, without its message id.
    EXPECT_EQ((UpdateNewMessage{"t", "x", "hi", "m1"}), (UpdateNewMessage{"t", "x", "hi", "m2"}));
    // Only the actor differs, "x" against "y", so the fields other than the message id do count.
    EXPECT_NE((UpdateNewMessage{"t", "x", "hi", "m1"}), (UpdateNewMessage{"t", "y", "hi", "m1"}));

    // A kind's value is checked as its stored form is.
    EXPECT_THROW(UpdateType(UpdateTaskReminderChanged{"t", kit::Json{{"type", "year"}, {"value", 2}}}), kit::StateError);
    // The failures stay distinguishable: an unknown offset unit gives a state error as the type is
    // built, text that is not JSON a format error, and an unknown kind an error naming it.
    EXPECT_THROW(UpdateTypeTypeConverter::fromSql(QStringLiteral("{not json")), kit::FormatException);
    try {
        UpdateTypeTypeConverter::fromSql(QStringLiteral(R"({"runtimeType":"UpdateLiked"})"));
        ADD_FAILURE() << "an unknown kind was read";
    } catch (const kit::Exception& e) {
        EXPECT_EQ(e.message(), "Unknown runtimeType: UpdateLiked");
    }
}

TEST(UpdateTypeTest, EqualityComparesKindAndEveryFieldButTheMessageId) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // Most pairs differ in one respect: a missing message id, which does not count, then the
    // actor, the kind, the list or the offset's value, which do. The last but one holds the same
    // reminder with its keys in another order and is equal, as the order of keys in the input has
    // no meaning.
    const Case cases[] = {
        {R"({"runtimeType":"UpdateNewMention","taskId":"t","text":"@you","actorId":"x","messageId":"m1"})",
         R"({"runtimeType":"UpdateNewMention","taskId":"t","text":"@you","actorId":"x"})", true},
        {R"({"runtimeType":"UpdateNewMessage","taskId":"t","actorId":"x","text":"hi"})",
         R"({"runtimeType":"UpdateNewMessage","taskId":"t","actorId":"y","text":"hi"})", false},
        {R"({"runtimeType":"UpdateNewMessage","taskId":"t","actorId":"x","text":"hi"})",
         R"({"runtimeType":"UpdateNewMention","taskId":"t","text":"hi","actorId":"x"})", false},
        {R"({"runtimeType":"UpdateNewListInvite","listId":"l","actorId":"x"})", R"({"runtimeType":"UpdateJoinedList","listId":"l","actorId":"x"})",
         false},
        {R"({"runtimeType":"UpdateNewListInvite","listId":"l","actorId":"x"})", R"({"runtimeType":"UpdateNewListInvite","listId":"k","actorId":"x"})",
         false},
        {R"({"runtimeType":"UpdateTaskReminderChanged","taskId":"t","reminderOffset":{"type":"hour","value":2}})",
         R"({"runtimeType":"UpdateTaskReminderChanged","taskId":"t","reminderOffset":{"type":"hour","value":3}})", false},
        {R"({"runtimeType":"UpdateTaskReminderChanged","taskId":"t","reminderOffset":{"type":"hour","value":2}})",
         R"({"taskId":"t","reminderOffset":{"type":"hour","value":2},"runtimeType":"UpdateTaskReminderChanged"})", true},
        {R"({"runtimeType":"UpdateInvitedToTeam","teamId":"g","actorId":"x"})", R"({"runtimeType":"UpdateInvitedToTeam","teamId":"g","actorId":"x"})",
         true},
    };
    for (const auto& c : cases) {
        const UpdateType a = updateTypeOf(c.a);
        const UpdateType b = updateTypeOf(c.b);
        // Checked from both sides, as equality must not depend on which type stands on the left.
        EXPECT_EQ(a == b, c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(b == a, c.equal) << c.b << " / " << c.a;
        // Equality agrees with the compared JSON, and with the hash where equal.
        EXPECT_EQ(a.toString() == b.toString(), c.equal) << c.a << " / " << c.b;
        // Only equal pairs are bound to share a hash; unequal ones may collide, so nothing is
        // asked of them.
        if (c.equal) {
            EXPECT_EQ(a.hash(), b.hash()) << c.a;
        }
        // The copy must also keep what equality passes over, the message id, hence the comparison
        // of the stored text as well.
        const UpdateType copy = a;
        EXPECT_EQ(copy, a);
        EXPECT_EQ(kit::dumpJson(copy.toJson()), kit::dumpJson(a.toJson()));
    }
}

// Merged into an empty event, so fields the JSON does not name keep their proto defaults; a case
// without a payload key leaves the payload unset.
updates::Event wire(std::string_view json) {
    updates::Event event;
    zyn::Proto3Json::merge(kit::parseJson(json), event, zyn::JsonReadMode::Strict);
    return event;
}

TEST(UpdateEventMapperTest, WireEventsBecomeFeedEventsAndOnlyMarksAreSent) {
    const UpdateEventMapper mapper;
    // A ULID carries its creation time in milliseconds, and the mapper takes the event's time from
    // there. Any fresh one will do, since the expected time is drawn from the same ULID and not
    // from a second look at the clock.
    const QString ulid = UlidGenerator::create();
    const zyn::UtcDateTime time = UlidTimestampExtractor::toDateTime(ulid);
    const std::string u = ulid.toStdString();
    // Offsets come in minutes and are stored by unit: 120 becomes 2 hours, and 1440 becomes 1 day
    // and not 24 hours. A deletion drops both its sequence id 6 and its time. An event with no
    // payload, or with one the feed has no case for, still becomes a change of sequence id, so the
    // number 9 is not lost.
    const struct {
        std::string json;
        UpdateEvent expected;
    } cases[] = {
        {R"({"uuid":"e","ulid":")" + u + R"(","sequenceId":2,"newMessage":{"taskUuid":"t","text":"hi","actorUuid":"a","messageUuid":"m"}})",
         UpdateEvent(UpdateEvent::Created{updateTypeOf(R"({"runtimeType":"UpdateNewMessage","taskId":"t","actorId":"a","text":"hi","messageId":"m"})")}, "e", 2, time)},
        {R"({"uuid":"e","ulid":")" + u + R"(","sequenceId":1,"taskReminderChanged":{"taskUuid":"t","offsetInMinutes":120}})",
         UpdateEvent(UpdateEvent::Created{updateTypeOf(R"({"runtimeType":"UpdateTaskReminderChanged","taskId":"t","reminderOffset":{"type":"hour","value":2}})")}, "e", 1, time)},
        {R"({"uuid":"e","ulid":")" + u + R"(","sequenceId":1,"taskReminderChanged":{"taskUuid":"t","offsetInMinutes":1440}})",
         UpdateEvent(UpdateEvent::Created{updateTypeOf(R"({"runtimeType":"UpdateTaskReminderChanged","taskId":"t","reminderOffset":{"type":"day","value":1}})")}, "e", 1, time)},
        {R"({"uuid":"e","ulid":")" + u + R"(","sequenceId":1,"invitedToTeam":{"teamUuid":"g","actorUuid":"a"}})",
         UpdateEvent(UpdateEvent::Created{updateTypeOf(R"({"runtimeType":"UpdateInvitedToTeam","teamId":"g","actorId":"a"})")}, "e", 1, time)},
        {R"({"uuid":"e","ulid":")" + u + R"(","sequenceId":5,"read":{}})", UpdateEvent(UpdateEvent::Read{}, "e", 5, time)},
        {R"({"uuid":"e","ulid":")" + u + R"(","sequenceId":6,"unread":{}})", UpdateEvent(UpdateEvent::Unread{}, "e", 6, time)},
        {R"({"uuid":"e","ulid":")" + u + R"(","sequenceId":6,"deleted":{}})", UpdateEvent(UpdateEvent::DeletedPermanently{}, "e")},
        {R"({"uuid":"e","sequenceId":9})", UpdateEvent(UpdateEvent::SequenceIdChanged{}, "e", 9)},
        {R"({"uuid":"e","sequenceId":9,"undeleted":{}})", UpdateEvent(UpdateEvent::SequenceIdChanged{}, "e", 9)},
        {R"({"uuid":"e","sequenceId":9,"meetingSummaryReady":{"listUuid":"l"}})", UpdateEvent(UpdateEvent::SequenceIdChanged{}, "e", 9)},
    };
    for (const auto& c : cases) EXPECT_EQ(mapper.fromProto(wire(c.json)), c.expected) << c.json;
    // A ULID that cannot be read stops the mapping; the event is not passed on without a time.
    EXPECT_ANY_THROW(mapper.fromProto(wire(R"({"uuid":"e","ulid":"nope","read":{}})")));

    // A mark goes out with the entry's id and the mark itself. The sequence id, the time and the
    // ULID are not written, as the event has none of them.
    EXPECT_EQ(kit::dumpJson(zyn::Proto3Json::write(*mapper.toProto(UpdateEvent(UpdateEvent::Read{}, "e")))), R"({"uuid":"e","read":{}})");
    EXPECT_EQ(kit::dumpJson(zyn::Proto3Json::write(*mapper.toProto(UpdateEvent(UpdateEvent::Unread{}, "e")))), R"({"uuid":"e","unread":{}})");
    EXPECT_EQ(kit::dumpJson(zyn::Proto3Json::write(*mapper.toProto(UpdateEvent(UpdateEvent::DeletedPermanently{}, "e")))),
              R"({"uuid":"e","deleted":{}})");
    // These have no form to send, so the result is empty and callers must check it before use. The
    // line below does the same with a creation, the first case of the table.
    EXPECT_FALSE(mapper.toProto(UpdateEvent(UpdateEvent::SequenceIdChanged{}, "e", 1)));
    EXPECT_FALSE(mapper.toProto(cases[0].expected));
}

TEST(UpdateModelTest, AnEntryTakesItsRowsFieldsAndDefaults) {
    // Both marks are null in the row, and the entry must turn each into false, so the screens
    // never meet a third state.
    const Update row{.id = "u", .sequenceId = 1, .type = updateTypeOf(R"({"runtimeType":"UpdateJoinedList","listId":"l","actorId":"a"})"),
                     .read = std::nullopt, .timestamp = DateTime(kWhen), .quickActionDone = std::nullopt};
    const UpdateModel model = UpdateModel::fromUpdate(row);
    EXPECT_FALSE(model.read);
    EXPECT_FALSE(model.quickActionDone);
    // A single row knows nothing of others about the same thing; the siblings are filled in only
    // when rows are grouped.
    EXPECT_TRUE(model.siblingIds.isEmpty());
    EXPECT_EQ(model.timestamp, kWhen);
    const auto later = zyn::UtcDateTime::fromIso8601String("2026-12-18T08:30:00.000Z");
    // The two arguments are what the feed changes on an entry: the ids it stands for and, for a
    // reminder, the time it is shown at.
    const UpdateModel moved = model.copyWith(QStringList{"a", "b"}, later);
    EXPECT_EQ(moved.siblingIds, (QStringList{"a", "b"}));
    EXPECT_EQ(moved.timestamp, later);
    EXPECT_EQ(model.copyWith(std::nullopt).siblingIds, QStringList());
    EXPECT_NE(moved, model);
    // Checked after the copies were made, so it also shows that `copyWith` left the original
    // alone: no siblings, and still the time of the 17th.
    EXPECT_EQ(model.toString(), "UpdateModel{id: u, type: UpdateJoinedList{listId: l, actorId: a}, read: false, quickActionDone: false, "
                                "siblingIds: {}, timestamp: 2026-12-17T08:30:00.000Z}");
}

}  // namespace
}  // namespace quillane::testing
