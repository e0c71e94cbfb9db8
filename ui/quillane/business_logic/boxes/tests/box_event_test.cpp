// The box values, the event union's stored JSON and the wire mapping.
#include "ui/quillane/business_logic/boxes/box_event.h"
#include "ui/quillane/business_logic/boxes/box_event_mapper.h"
#include "ui/quillane/business_logic/boxes/box_task_list.h"

#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json_parse.h"
#include "ui/quillane/utils/ulid.h"
#include "ui/zyn_proto/proto/boxes/events.pb.h"
#include "ui/zyn_proto/proto/boxes/snapshots.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillane {
namespace {

using kit::Json;

// Equality, hash and printed form all follow the name's exact text, so a value built from a stored
// string can stand in for the constant of the same name.
TEST(BoxValues, NamesKeepTheirTextAndTheKnownOnesEqualTheirConstants) {
    EXPECT_EQ(BoxIdentifier::fromName("inbox"), BoxIdentifier::inbox);
    // Case counts: "Inbox" is a different identifier from "inbox", and its capital is kept rather
    // than folded.
    EXPECT_NE(BoxIdentifier::fromName("Inbox"), BoxIdentifier::inbox);
    EXPECT_EQ(BoxIdentifier::fromName("Inbox").name(), "Inbox");
    EXPECT_EQ(BoxIdentifier::fromName("snooze").hash(), BoxIdentifier::snooze.hash());
    EXPECT_EQ(BoxIdentifier::focus.toString(), "BoxIdentifier{name: focus}");
    // A reason with no constant of its own is accepted and keeps its text, so reading an
    // unfamiliar one neither throws nor turns it into a known reason.
    const auto other = ReasonInBox::fromName("by_rule");
    EXPECT_NE(other, ReasonInBox::implicitSystemRule);
    EXPECT_NE(other, ReasonInBox::explicitUserAction);
    EXPECT_EQ(other.name(), "by_rule");
    EXPECT_EQ(ReasonInBox::fromName("explicit_user_action"), ReasonInBox::explicitUserAction);
    EXPECT_EQ(ReasonInBox::implicitSystemRule.toString(), "ReasonInBox{name: implicit_system_rule}");
}

// The identifier given to the constructor has no effect on equality or hash: the focus list equals
// the inbox list, and the snooze list hashes as the text "inbox". A set or map keyed by these
// lists would treat them as one key.
TEST(BoxValues, EveryBoxTaskListIsTheInboxList) {
    EXPECT_EQ(BoxTaskList{BoxIdentifier::focus}, BoxTaskList{BoxIdentifier::inbox});
    EXPECT_EQ(BoxTaskList{BoxIdentifier::snooze}.hash(), qHash(QStringLiteral("inbox")));
    EXPECT_NE(BoxTaskList{}.hash(), qHash(QStringLiteral("focus")));
}

TEST(BoxValues, TaskEntriesReadTheirPositions) {
    // The whole number 3 is accepted here and becomes 3.0, which is also how it prints;
    // TaskPosition below is stricter about the same literal.
    const auto task = TaskInBox::fromJson(kit::parseJson(R"({"taskId":"a","reasonInBox":"r","position":3})"));
    EXPECT_EQ(task, (TaskInBox{"a", "r", 3.0}));
    EXPECT_EQ(task.toString(), "TaskInBox{taskId: a, reasonInBox: r, position: 3.0}");
    EXPECT_EQ(TaskInBox::fromJson(task.toJson()), task);
    // A numeric taskId is refused instead of being converted to the text "1".
    EXPECT_THROW(TaskInBox::fromJson(kit::parseJson(R"({"taskId":1,"reasonInBox":"r","position":3})")), kit::CheckedFromJsonException);
    // A task position must be a floating-point number.
    EXPECT_THROW(TaskPosition::fromJson(kit::parseJson(R"({"taskId":"a","position":3})")), kit::CheckedFromJsonException);
    const auto position = TaskPosition::fromJson(kit::parseJson(R"({"taskId":"a","position":2.0})"));
    EXPECT_EQ(position, (TaskPosition{"a", 2.0}));
    EXPECT_EQ(position.hash(), (TaskPosition{"a", 2.0}).hash());
    // Positions compare as floating-point numbers, and NaN never equals NaN, so two entries built
    // alike still differ.
    EXPECT_NE((TaskPosition{"a", std::nan("")}), (TaskPosition{"a", std::nan("")}));
}

TEST(BoxEvents, ReadTheirStoredForm) {
    struct Case {
        const char* json;
        BoxEvent expected;
    };
    // A missing or null position reads as 0, 2.9 is cut to 2, and a sequenceId of 7.0 becomes 7.
    // The last case puts runtimeType before taskId, so key order does not matter when reading. The
    // constructor takes payload, box id, sequence id, timestamp, origin and actor id, in that
    // order; origin and actor id are both strings, so swapping them would still compile.
    const Case cases[] = {
        {R"({"id":"inbox","taskId":"t","reasonInBox":"r","runtimeType":"taskAdded"})", BoxEvent(BoxEvent::TaskAdded{"t", "r", 0}, "inbox")},
        {R"({"id":"inbox","taskId":"t","reasonInBox":"r","position":null,"runtimeType":"taskAdded"})",
         BoxEvent(BoxEvent::TaskAdded{"t", "r", 0}, "inbox")},
        {R"({"id":"inbox","taskId":"t","reasonInBox":"r","position":2.9,"sequenceId":7.0,"runtimeType":"taskAdded"})",
         BoxEvent(BoxEvent::TaskAdded{"t", "r", 2}, "inbox", 7)},
        {R"({"id":"focus","taskId":"t","position":4,"runtimeType":"taskRearranged"})", BoxEvent(BoxEvent::TaskRearranged{"t", 4}, "focus")},
        {R"({"id":"focus","sequenceId":null,"tasks":[],"runtimeType":"snapshot"})", BoxEvent(BoxEvent::Snapshot{}, "focus")},
        {R"({"id":"snooze","sequenceId":3,"actorId":"me","origin":"menu","runtimeType":"taskRemoved","taskId":"x"})",
         BoxEvent(BoxEvent::TaskRemoved{"x"}, "snooze", 3, std::nullopt, QStringLiteral("menu"), QStringLiteral("me"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto event = BoxEvent::fromJson(kit::parseJson(c.json));
        EXPECT_EQ(event, c.expected);
        EXPECT_EQ(event.hashCode(), c.expected.hashCode());
        // Written events carry explicit nulls for unset fields, so this round trip also needs the
        // reader to take null as absent.
        EXPECT_EQ(BoxEvent::fromJson(event.toJson()), event);
    }
}

TEST(BoxEvents, RefuseWhatTheyCannotRead) {
    struct Case {
        const char* json;
        const char* message;
    };
    // A null message means that only the exception type is checked. A missing runtimeType is
    // reported with the word null in place of the type. Unlike taskAdded, taskRearranged has no
    // default for a missing position; the last case fails because its task entry holds nothing but
    // a taskId.
    const Case cases[] = {
        {R"({"id":"inbox","taskId":"t","runtimeType":"taskMoved"})", "Invalid union type \"taskMoved\"!"},
        {R"({"id":"inbox","taskId":"t"})", "Invalid union type \"null\"!"},
        {R"({"id":"inbox","taskId":"t","runtimeType":"taskRearranged"})", nullptr},
        {R"({"id":"inbox","position":1,"runtimeType":"taskRemoved"})", nullptr},
        {R"({"id":"inbox","tasks":[{"taskId":"a"}],"runtimeType":"snapshot"})", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            BoxEvent::fromJson(kit::parseJson(c.json));
            // Reached only when reading succeeded. The failure is recorded without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "read";
        } catch (const kit::CheckedFromJsonException& e) {
            if (c.message) {
                EXPECT_EQ(e.message(), c.message);
                EXPECT_EQ(e.className(), "BoxEvent");
            }
        }
    }
}

TEST(BoxEvents, WriteEveryKeyInTheirDeclaredOrder) {
    // The text is compared exactly, and the order differs by kind: a snapshot writes sequenceId
    // after timestamp, while taskAdded writes it right after origin. Snapshot positions are
    // written as 0.0 and 1.0, the position of an added task as the integer 1.
    const BoxEvent snapshot(BoxEvent::Snapshot{{{"a", "r", 0.0}, {"b", "r", 1.0}}}, "inbox", 3);
    EXPECT_EQ(kit::dumpJsonText(snapshot.toJson()),
              R"({"id":"inbox","origin":null,"actorId":null,"timestamp":null,"sequenceId":3,"tasks":[{"taskId":"a","reasonInBox":"r","position":0.0},{"taskId":"b","reasonInBox":"r","position":1.0}],"runtimeType":"snapshot"})");
    const BoxEvent added(BoxEvent::TaskAdded{"t", "r", 1}, "inbox");
    EXPECT_EQ(kit::dumpJsonText(added.toJson()),
              R"({"id":"inbox","origin":null,"sequenceId":null,"actorId":null,"timestamp":null,"taskId":"t","reasonInBox":"r","position":1,"runtimeType":"taskAdded"})");
    EXPECT_EQ(added.toString(), "BoxEvent.taskAdded(id: inbox, origin: null, sequenceId: null, actorId: null, timestamp: null, taskId: t, "
                                "reasonInBox: r, position: 1)");
    // The task lists compare in order.
    EXPECT_NE(snapshot, BoxEvent(BoxEvent::Snapshot{{{"b", "r", 1.0}, {"a", "r", 0.0}}}, "inbox", 3));
    // copyWith takes the actor id first, then the timestamp, and leaves the payload as it was.
    const auto stamped = added.copyWith(QStringLiteral("me"), zyn::UtcDateTime::now());
    EXPECT_EQ(stamped.actorId(), "me");
    EXPECT_EQ(*stamped.as<BoxEvent::TaskAdded>(), *added.as<BoxEvent::TaskAdded>());
}

TEST(BoxWireMapping, EventsTravelAsTheBoxesMessages) {
    const BoxEventMapper mapper;
    // A snapshot has no outgoing message, so the result is empty and callers must check it before
    // use.
    EXPECT_FALSE(mapper.toProto(BoxEvent(BoxEvent::Snapshot{}, "inbox", 1)));
    // Timestamp and origin are set here on purpose: the expected JSON holds neither, so they do
    // not travel. The absent sequence id is left out too.
    const auto added = mapper.toProto(BoxEvent(BoxEvent::TaskAdded{"t", "explicit_user_action", 2}, "inbox", std::nullopt,
                                               zyn::UtcDateTime::now(), QStringLiteral("origin"), QStringLiteral("me")));
    ASSERT_TRUE(added);
    EXPECT_EQ(kit::dumpJsonText(zyn::Proto3Json::write(*added)),
              R"({"boxId":"inbox","actorUuid":"me","taskAdded":{"taskUuid":"t","reasonInBox":"explicit_user_action","position":2}})");
    const auto moved = mapper.toProto(BoxEvent(BoxEvent::TaskRearranged{"t", 0}, "focus", 4));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->sequence_id(), 4u);
    EXPECT_EQ(moved->task_rearranged().position(), 0u);
    // An index outside the wire's unsigned 32 bits is refused, not cut.
    EXPECT_THROW(mapper.toProto(BoxEvent(BoxEvent::TaskRearranged{"t", -1}, "focus")), kit::ArgumentError);

    // The wire message gets no separate timestamp; the mapper derives it from the ulid, so the
    // expected event below extracts its time from this same value.
    const QString ulid = UlidGenerator::create();
    boxes::Event wire;
    wire.set_box_id("focus");
    wire.set_ulid(ulid.toStdString());
    wire.set_sequence_id(17);
    wire.set_actor_uuid("bob");
    wire.mutable_task_removed()->set_task_uuid("x");
    const auto removed = mapper.fromProto(wire);
    EXPECT_EQ(removed, BoxEvent(BoxEvent::TaskRemoved{"x"}, "focus", 17, UlidTimestampExtractor::toDateTime(ulid), std::nullopt,
                                QStringLiteral("bob")));
    // No payload: the note of the box's sequence id, whatever the rest.
    boxes::Event bare;
    bare.set_box_id("focus");
    // The unset sequence id reads as 0, not as absent, and the event carries no timestamp.
    EXPECT_EQ(mapper.fromProto(bare), BoxEvent(BoxEvent::SequenceIdChanged{}, "focus", 0));
    // Copied from the valid message so that the malformed ulid is the one difference, and the
    // throw can come from nothing else.
    boxes::Event badUlid = wire;
    badUlid.set_ulid("short");
    EXPECT_ANY_THROW(mapper.fromProto(badUlid));

    boxes::Snapshot snapshot;
    snapshot.set_box_id("inbox");
    snapshot.set_sequence_id(9);
    // No position is set on these tasks. The mapper numbers them by their place in the message,
    // giving a 0.0, b 1.0 and c 2.0, so the order in which they are added is the box's order.
    for (const char* id : {"a", "b", "c"}) {
        auto* task = snapshot.add_tasks();
        task->set_task_uuid(id);
        task->set_reason_in_box("r");
    }
    EXPECT_EQ(mapper.fromProtoSnapshot(snapshot), BoxEvent(BoxEvent::Snapshot{{{"a", "r", 0.0}, {"b", "r", 1.0}, {"c", "r", 2.0}}}, "inbox", 9));
}

}  // namespace
}  // namespace quillane
