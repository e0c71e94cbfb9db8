// Team events: the stored JSON form, copies, equality and the wire mapping.
#include "ui/quillane/business_logic/teams/team_event.h"
#include "ui/quillane/business_logic/teams/team_event_mapper.h"

#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json_parse.h"
#include "ui/quillane/utils/ulid.h"
#include "ui/zyn_proto/proto/teams/events.pb.h"
#include "ui/zyn_proto/proto/teams/snapshots.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

// Has microseconds on purpose: a stored form that kept only milliseconds would not read back
// equal.
const zyn::UtcDateTime kTeamEventTime = zyn::UtcDateTime::fromIso8601String(QStringLiteral("2024-05-01T09:30:00.123456Z"));

// One event of every case, each with all common fields set.
std::vector<TeamEvent> everyCase() {
    // The values after the case are the id, sequence id, timestamp, origin and actor, in the
    // constructor's order.
    const auto full = [](TeamEvent::Case c) { return TeamEvent(std::move(c), "team-1", 7, kTeamEventTime, QStringLiteral("here"), QStringLiteral("ada")); };
    // Created lists "b" before "a", so a reader that sorted the members would fail the comparison.
    // A new case has to be added here by hand to be covered by the round trip.
    return {full(TeamEvent::Snapshot{"Team", {"a", "b"}, {"c"}, "avatar", "cover"}),
            full(TeamEvent::SequenceIdChanged{}),
            full(TeamEvent::Created{"Team", {"b", "a"}, "", "cover"}),
            full(TeamEvent::Deleted{}),
            full(TeamEvent::Undeleted{}),
            full(TeamEvent::PermanentlyDeleted{}),
            full(TeamEvent::NameChanged{"New"}),
            full(TeamEvent::AvatarImageChanged{"att-1"}),
            full(TeamEvent::CoverImageChanged{"att-2"}),
            full(TeamEvent::MemberInvited{"b"}),
            full(TeamEvent::MemberRemoved{"b"}),
            full(TeamEvent::InviteAccepted{"b"})};
}

// Gives the keys in the order they are written. This can check an order because the JSON type
// keeps insertion order, as the dumps compared below show.
std::vector<std::string> keysOf(const kit::Json& json) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    return keys;
}

TEST(TeamEventTest, EveryCaseReadsBackEqualFromItsStoredJson) {
    for (const TeamEvent& event : everyCase()) {
        SCOPED_TRACE(event.caseName().toStdString());
        const kit::Json json = event.toJson();
        // The tag is the case's name, and reading picks the case by it. Renaming a case would
        // therefore make events already stored unreadable.
        EXPECT_EQ(json["runtimeType"], event.caseName().toStdString());
        EXPECT_EQ(TeamEvent::fromJson(json), event);
        EXPECT_EQ(TeamEvent::baseName(), "TeamEvent");
        EXPECT_TRUE(event.toString().startsWith("TeamEvent." + event.caseName() + "(id: team-1")) << event.toString().toStdString();
    }
}

TEST(TeamEventTest, TheStoredFormWritesEveryKeyInItsCasesOrder) {
    const TeamEvent local(TeamEvent::Created{"Team", {}, "", ""}, "t");
    // Compared as text, so the order of the keys counts, and so does writing unset fields as null
    // instead of leaving them out.
    EXPECT_EQ(local.toJson().dump(), R"({"id":"t","origin":null,"sequenceId":null,"actorId":null,"timestamp":null,)"
                                     R"("name":"Team","memberIds":[],"avatarImageId":"","coverImageId":"","runtimeType":"created"})");
    // A snapshot has its own order: actorId and timestamp come before sequenceId, while the other
    // cases checked here put sequenceId first. A time with no fraction is still written with three
    // decimals.
    const TeamEvent snapshot(TeamEvent::Snapshot{"T", {"a"}, {}, "", ""}, "t", 3, zyn::UtcDateTime(2024, 5, 1, 9, 30), std::nullopt,
                             QStringLiteral("ada"));
    EXPECT_EQ(snapshot.toJson().dump(), R"({"id":"t","origin":null,"actorId":"ada","timestamp":"2024-05-01T09:30:00.000Z",)"
                                        R"("sequenceId":3,"name":"T","memberIds":["a"],"invitedMemberIds":[],"avatarImageId":"",)"
                                        R"("coverImageId":"","runtimeType":"snapshot"})");
    // The case's own key stands between timestamp and runtimeType. Deleted has none, so its tag
    // follows the common keys directly.
    const struct {
        TeamEvent event;
        std::vector<std::string> keys;
    } cases[] = {
        {TeamEvent(TeamEvent::Deleted{}, "t"), {"id", "origin", "sequenceId", "actorId", "timestamp", "runtimeType"}},
        {TeamEvent(TeamEvent::NameChanged{"n"}, "t"), {"id", "origin", "sequenceId", "actorId", "timestamp", "name", "runtimeType"}},
        {TeamEvent(TeamEvent::CoverImageChanged{"a"}, "t"),
         {"id", "origin", "sequenceId", "actorId", "timestamp", "attachmentId", "runtimeType"}},
        {TeamEvent(TeamEvent::InviteAccepted{"a"}, "t"), {"id", "origin", "sequenceId", "actorId", "timestamp", "accountId", "runtimeType"}},
    };
    for (const auto& c : cases) EXPECT_EQ(keysOf(c.event.toJson()), c.keys) << c.event.caseName().toStdString();
}

TEST(TeamEventTest, ReadingChecksTheTagAndEveryKey) {
    const kit::Json base = TeamEvent(TeamEvent::Created{"Team", {}, "", ""}, "t").toJson();
    // Changes one key in a copy of a valid event, so a refusal can be put down to that key.
    const auto with = [&](const char* key, kit::Json value) {
        kit::Json json = base;
        json[key] = std::move(value);
        return json;
    };
    // Returns the refusal's text, or "(read)" if the event was accepted. That text contains none
    // of the expected messages, so a wrongly accepted event fails the check.
    const auto message = [](const kit::Json& json) {
        try {
            TeamEvent::fromJson(json);
        } catch (const kit::Exception& e) {
            return e.message();
        }
        return QStringLiteral("(read)");
    };
    EXPECT_TRUE(message(with("runtimeType", "renamed")).contains("Invalid union type \"renamed\"!"));
    kit::Json untagged = base;
    // A missing tag is refused like an unknown one and is reported as "null".
    untagged.erase("runtimeType");
    EXPECT_TRUE(message(untagged).contains("Invalid union type \"null\"!"));
    // A fractional sequence id is cut off, not rounded: 7.9 reads as 7.
    EXPECT_EQ(TeamEvent::fromJson(with("sequenceId", 7.9)).sequenceId(), 7);
    EXPECT_EQ(TeamEvent::fromJson(with("sequenceId", 7.0)).sequenceId(), 7);
    kit::Json timeless = base;
    // A missing optional key reads as unset, the same as an explicit null.
    timeless.erase("timestamp");
    EXPECT_EQ(TeamEvent::fromJson(timeless).timestamp(), std::nullopt);
    kit::Json memberless = base;
    // The list of members is not optional. Leaving it out is an error and does not mean an empty
    // team.
    memberless.erase("memberIds");
    // In turn: a time that is a number, a time that cannot be parsed, no member list, a member
    // that is not text, a null id and a name that is a number.
    for (const kit::Json& bad : {with("timestamp", 12), with("timestamp", "yesterday"), memberless, with("memberIds", kit::Json::array({1})),
                                 with("id", nullptr), with("name", 3)}) {
        EXPECT_ANY_THROW(TeamEvent::fromJson(bad)) << bad.dump();
    }
}

TEST(TeamEventTest, EqualityAndCopiesTellEveryField) {
    // The same members in another order make a different event, since the lists are compared item
    // by item.
    const TeamEvent ab(TeamEvent::Snapshot{"T", {"a", "b"}, {}, "", ""}, "t");
    const TeamEvent ba(TeamEvent::Snapshot{"T", {"b", "a"}, {}, "", ""}, "t");
    EXPECT_NE(ab, ba);
    // These two carry no data of their own, so the case alone has to tell them apart.
    EXPECT_NE(TeamEvent(TeamEvent::Deleted{}, "t"), TeamEvent(TeamEvent::Undeleted{}, "t"));

    const TeamEvent named(TeamEvent::NameChanged{"n"}, "t", 4, std::nullopt, QStringLiteral("o"));
    // Replaces the two fields named here and keeps the rest, among them the sequence id 4 and the
    // origin "o".
    const TeamEvent stamped = named.copyWith({.actorId = QStringLiteral("ada"), .timestamp = kTeamEventTime});
    EXPECT_EQ(stamped, TeamEvent(TeamEvent::NameChanged{"n"}, "t", 4, kTeamEventTime, QStringLiteral("o"), QStringLiteral("ada")));
    // An actor given as an empty optional clears the field, while one that is not given is kept,
    // as the next check shows. The two must stay distinct.
    EXPECT_EQ(stamped.copyWith({.actorId = std::optional<QString>()}).actorId(), std::nullopt);
    EXPECT_EQ(stamped.copyWith({}), stamped);
}

TEST(TeamEventMapperTest, SentCasesBecomeTheirWireEvents) {
    const TeamEventMapper mapper;
    // The Created event with a time shows that the timestamp is not sent, though the sequence id
    // and the actor are. Empty image ids are written as "", but an empty member list is left out.
    const struct {
        TeamEvent event;
        const char* json;  // the proto3 JSON, or null for none
    } cases[] = {
        {TeamEvent(TeamEvent::NameChanged{"New"}, "t"), R"({"uuid":"t","nameChanged":{"name":"New"}})"},
        {TeamEvent(TeamEvent::Created{"T", {}, "", ""}, "t", 2, kTeamEventTime, std::nullopt, QStringLiteral("ada")),
         R"({"uuid":"t","sequenceId":2,"actorUuid":"ada","created":{"name":"T","avatarImageUuid":"","coverImageUuid":""}})"},
        {TeamEvent(TeamEvent::Created{"T", {"a", "b"}, "av", "co"}, "t"),
         R"({"uuid":"t","created":{"name":"T","avatarImageUuid":"av","coverImageUuid":"co","memberUuids":["a","b"]}})"},
        {TeamEvent(TeamEvent::Deleted{}, "t"), R"({"uuid":"t","deleted":{}})"},
        {TeamEvent(TeamEvent::Undeleted{}, "t"), R"({"uuid":"t","undeleted":{}})"},
        {TeamEvent(TeamEvent::PermanentlyDeleted{}, "t"), R"({"uuid":"t","permanentlyDeleted":{}})"},
        {TeamEvent(TeamEvent::AvatarImageChanged{"a1"}, "t"), R"({"uuid":"t","avatarChanged":{"avatarImageUuid":"a1"}})"},
        {TeamEvent(TeamEvent::CoverImageChanged{"c1"}, "t"), R"({"uuid":"t","coverImageChanged":{"coverImageUuid":"c1"}})"},
        {TeamEvent(TeamEvent::MemberInvited{"b"}, "t"), R"({"uuid":"t","memberInvited":{"accountUuid":"b"}})"},
        {TeamEvent(TeamEvent::MemberRemoved{"b"}, "t"), R"({"uuid":"t","memberRemoved":{"accountUuid":"b"}})"},
        {TeamEvent(TeamEvent::InviteAccepted{"b"}, "t"), R"({"uuid":"t","inviteAccepted":{"accountUuid":"b"}})"},
        {TeamEvent(TeamEvent::SequenceIdChanged{}, "t", 3), nullptr},
        {TeamEvent(TeamEvent::Snapshot{"T", {}, {}, "", ""}, "t"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event.caseName().toStdString());
        const auto message = mapper.toProto(c.event);
        // Stops the test on a mismatch, because a null json must not reach the parser below.
        ASSERT_EQ(message.has_value(), c.json != nullptr);
        if (message) {
            EXPECT_EQ(zyn::Proto3Json::write(*message), kit::parseJson(c.json));
        }
    }
}

TEST(TeamEventMapperTest, IncomingEventsTakeTheirTimeFromTheirUlid) {
    const TeamEventMapper mapper;
    // The wire events below have no time field, so this ulid is their only source for one.
    const QString ulid = UlidGenerator::create(zyn::UtcDateTime(2024, 5, 1, 9, 30, 15));
    // Wraps the case's JSON in the fields that all these events share. Reading is lenient, so a
    // payload may hold more than the mapper uses, such as the reason in memberRemoved.
    const auto wire = [&](const std::string& payload) {
        teams::Event message;
        zyn::Proto3Json::merge(kit::parseJson(R"({"uuid":"t","sequenceId":9,"actorUuid":"ada","ulid":")" + ulid.toStdString() + "\"," +
                                                payload + "}"),
                               message, zyn::JsonReadMode::Lenient);
        return message;
    };
    // The expected event of a known case: sequence id 9, actor "ada", the ulid's time and no
    // origin.
    const auto mapped = [&](TeamEvent::Case c) { return TeamEvent(std::move(c), "t", 9, UlidTimestampExtractor::toDateTime(ulid), std::nullopt, "ada"); };
    // The last two payloads match no team event case. They become a bare SequenceIdChanged with 9,
    // without actor or time, so the team's sequence still moves on and no gap opens behind an
    // event the client does not use.
    const struct {
        std::string payload;
        TeamEvent expected;
    } cases[] = {
        {R"("created":{"name":"T","memberUuids":["a","b"],"coverImageUuid":"c"})", mapped(TeamEvent::Created{"T", {"a", "b"}, "", "c"})},
        {R"("deleted":{})", mapped(TeamEvent::Deleted{})},
        {R"("undeleted":{})", mapped(TeamEvent::Undeleted{})},
        {R"("permanentlyDeleted":{})", mapped(TeamEvent::PermanentlyDeleted{})},
        {R"("nameChanged":{"name":"N"})", mapped(TeamEvent::NameChanged{"N"})},
        {R"("avatarChanged":{"avatarImageUuid":"a1"})", mapped(TeamEvent::AvatarImageChanged{"a1"})},
        {R"("coverImageChanged":{"coverImageUuid":"c1"})", mapped(TeamEvent::CoverImageChanged{"c1"})},
        {R"("memberInvited":{"accountUuid":"b"})", mapped(TeamEvent::MemberInvited{"b"})},
        {R"("memberRemoved":{"accountUuid":"b","reason":"ACCOUNT_REMOVED"})", mapped(TeamEvent::MemberRemoved{"b"})},
        {R"("inviteAccepted":{"accountUuid":"b"})", mapped(TeamEvent::InviteAccepted{"b"})},
        {R"("newAccountInvited":{"email":"x@example.com"})", TeamEvent(TeamEvent::SequenceIdChanged{}, "t", 9)},
        {R"("labelAdded":{"label":"x"})", TeamEvent(TeamEvent::SequenceIdChanged{}, "t", 9)},
    };
    for (const auto& c : cases) EXPECT_EQ(mapper.fromProto(wire(c.payload)), c.expected) << c.payload;
    // The expected events take their time from the same extractor as the mapper, so an error in it
    // would show on both sides and go unseen. This checks the time against a fixed text.
    EXPECT_EQ(mapped(TeamEvent::Deleted{}).timestamp()->toIso8601String(), "2024-05-01T09:30:15.000Z");

    // An event of a known case without a ulid has no time to take, and the mapper throws instead
    // of leaving the time unset.
    teams::Event noUlid;
    noUlid.set_uuid("t");
    // Asking for the mutable submessage is enough to select the deleted case, even though nothing
    // is written into it.
    noUlid.mutable_deleted();
    EXPECT_ANY_THROW(mapper.fromProto(noUlid));
}

TEST(TeamEventMapperTest, ASnapshotSeparatesMembersFromInvitations) {
    const TeamEventMapper mapper;
    teams::Snapshot snapshot;
    // A and C are ACTIVE and become members. B has no status and counts as invited. The order
    // within each list is kept.
    zyn::Proto3Json::merge(kit::parseJson(R"({"uuid":"t","sequenceId":5,"name":"T","authorUuid":"ada","coverImageUuid":"c",
        "members":[{"accountUuid":"A","status":"ACTIVE"},{"accountUuid":"B"},{"accountUuid":"C","status":"ACTIVE"}]})"),
                           snapshot, zyn::JsonReadMode::Lenient);
    // The author becomes the event's actor. A snapshot has no time, and the avatar that was not
    // sent reads as an empty text.
    EXPECT_EQ(mapper.fromProtoSnapshot(snapshot),
              TeamEvent(TeamEvent::Snapshot{"T", {"A", "C"}, {"B"}, "", "c"}, "t", 5, std::nullopt, std::nullopt, QStringLiteral("ada")));
    // Fields that are not set read as their proto defaults, so the sequence id is 0 and the actor
    // an empty text, not unset. Code that asks whether a mapped snapshot has a sequence id will
    // find one even here.
    EXPECT_EQ(mapper.fromProtoSnapshot(teams::Snapshot()),
              TeamEvent(TeamEvent::Snapshot{}, "", 0, std::nullopt, std::nullopt, QString()));
}

}  // namespace
}  // namespace quillane::testing
