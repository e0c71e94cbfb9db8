// The account event union's stored form and its wire mapping.
#include "ui/quillane/business_logic/account/account_event.h"
#include "ui/quillane/business_logic/account/account_event_mapper.h"

#include "kit/json/checked_from_json_exception.h"
#include "ui/zyn_proto/proto/account/events.pb.h"
#include "ui/zyn_proto/proto/account/snapshots.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

// The four settings are filled in so that the stored and the wire form can be told apart: the
// stored form writes sound and language, the wire form leaves them out.
const AccountSettings kSettings{Appearance::blackout, true, true, QStringLiteral("de")};
// The last argument is 250 microseconds, which the golden text shows as ".000250Z". A time without
// microseconds is written with three digits, ".000Z", as the last case checks.
const zyn::UtcDateTime kAt(2024, 5, 1, 9, 30, 0, 0, 250);

// The order is part of the contract: the golden list below runs in parallel, and other tests pick
// cases by position, such as 0 for the snapshot, 1 for the bare sequence id and 7 for the
// dismissed banner. A case added in the middle shifts them.
std::vector<AccountEvent> everyCase() {
    return {
        AccountEvent(AccountEvent::Snapshot{"Ada", "Lovelace", "https://a/p.png", kSettings, {"b2", "b1"}}, "acc", 3, kAt, "o", "actor"),
        AccountEvent(AccountEvent::SequenceIdChanged{}, "acc", 4),
        AccountEvent(AccountEvent::DeviceAdded{"token", "macos"}, "acc"),
        AccountEvent(AccountEvent::ProfileChanged{"Ada", "L"}, "acc", std::nullopt, kAt),
        AccountEvent(AccountEvent::SettingsChanged{kSettings}, "acc", 5, kAt),
        AccountEvent(AccountEvent::AvatarChanged{"https://a/q.png"}, "acc"),
        AccountEvent(AccountEvent::Deleted{}, "acc", 6),
        AccountEvent(AccountEvent::BannerDismissed{"welcome"}, "acc", std::nullopt, zyn::UtcDateTime(2024, 5, 1)),
    };
}

// Compares the written text itself, so key order counts as well as values. The snapshot puts
// sequenceId after timestamp while the other cases put it after origin, and runtimeType closes
// each object. Events already stored in this form must stay readable, so a difference here is a
// format change.
TEST(AccountEventTest, EveryCaseWritesItsGoldenFormAndReadsBackEqual) {
    // Neighbouring string literals without a comma join into one entry, which is how the long
    // objects are split. A comma lost between two entries would join them as well; the size check
    // below then stops the test before the loop reads past the end.
    const char* golden[] = {
        R"({"id":"acc","origin":"o","actorId":"actor","timestamp":"2024-05-01T09:30:00.000250Z","sequenceId":3,"firstName":"Ada",)"
        R"("lastName":"Lovelace","avatarUrl":"https://a/p.png","accountSettings":{"appearance":"blackout","lastViewedListsEnabled":true,)"
        R"("soundEnabled":true,"talkLanguageCode":"de"},"dismissedBannerIds":["b2","b1"],"runtimeType":"snapshot"})",
        R"({"id":"acc","origin":null,"sequenceId":4,"actorId":null,"timestamp":null,"runtimeType":"sequenceIdChanged"})",
        R"({"id":"acc","origin":null,"sequenceId":null,"actorId":null,"timestamp":null,"deviceId":"token","platform":"macos","runtimeType":"deviceAdded"})",
        R"({"id":"acc","origin":null,"sequenceId":null,"actorId":null,"timestamp":"2024-05-01T09:30:00.000250Z","firstName":"Ada","lastName":"L","runtimeType":"profileChanged"})",
        (R"({"id":"acc","origin":null,"sequenceId":5,"actorId":null,"timestamp":"2024-05-01T09:30:00.000250Z","settings":{"appearance":"blackout",)"
         R"("lastViewedListsEnabled":true,"soundEnabled":true,"talkLanguageCode":"de"},"runtimeType":"settingsChanged"})"),
        R"({"id":"acc","origin":null,"sequenceId":null,"actorId":null,"timestamp":null,"avatarUrl":"https://a/q.png","runtimeType":"avatarChanged"})",
        R"({"id":"acc","origin":null,"sequenceId":6,"actorId":null,"timestamp":null,"runtimeType":"deleted"})",
        R"({"id":"acc","origin":null,"sequenceId":null,"actorId":null,"timestamp":"2024-05-01T00:00:00.000Z","bannerId":"welcome","runtimeType":"bannerDismissed"})",
    };
    const auto events = everyCase();
    ASSERT_EQ(events.size(), std::size(golden));
    for (std::size_t i = 0; i < events.size(); ++i) {
        // Adds the index to a failure message, which is the position in both lists.
        SCOPED_TRACE(i);
        EXPECT_EQ(kit::dumpJson(events[i].toJson()), golden[i]);
        EXPECT_EQ(AccountEvent::fromJson(events[i].toJson()), events[i]);
        EXPECT_EQ(events[i].baseName(), "AccountEvent");
    }
    // An event built without common fields writes its id as an empty string, while the other
    // missing fields become null.
    EXPECT_EQ(kit::dumpJson(AccountEvent(AccountEvent::ProfileChanged{"A", "B"}).toJson()),
              R"({"id":"","origin":null,"sequenceId":null,"actorId":null,"timestamp":null,"firstName":"A","lastName":"B","runtimeType":"profileChanged"})");
    EXPECT_TRUE(events[7].toString().startsWith("AccountEvent.bannerDismissed(id: acc, origin: null, sequenceId: null"));
}

TEST(AccountEventTest, ReadsLenientCommonFieldsAndRefusesBadOnes) {
    // Parses the text and reads the event in one step, so a failure in either one reaches the
    // caller as an exception.
    const auto read = [](const char* json) { return AccountEvent::fromJson(kit::parseJson(std::string_view(json))); };
    // A fractional number is cut, not rounded: 7.9 reads as 7.
    EXPECT_EQ(read(R"({"runtimeType":"deleted","sequenceId":7.9})").sequenceId(), 7);
    // A null id reads as the empty string, the same value as an id that was not given.
    EXPECT_EQ(read(R"({"runtimeType":"deleted","sequenceId":7.0,"id":null})").id(), "");
    // Sound and language may be missing from stored settings, and the common fields from the
    // event; the snapshot still reads.
    EXPECT_EQ(read(R"({"runtimeType":"snapshot","firstName":"","lastName":"","avatarUrl":"","dismissedBannerIds":[],)"
                   R"("accountSettings":{"appearance":"dark","lastViewedListsEnabled":false}})")
                  .as<AccountEvent::Snapshot>()
                  ->dismissedBannerIds,
              QStringList());

    // A missing runtimeType takes the same path as an unknown one and appears in the message as
    // "null".
    const struct {
        const char* json;
        const char* message;
    } unknown[] = {{R"({"runtimeType":"created"})", "Invalid union type \"created\"!"},
                   {R"({"id":"acc"})", "Invalid union type \"null\"!"}};
    for (const auto& c : unknown) {
        try {
            read(c.json);
            // Reached only when the read returned, so an accepted document fails the test instead
            // of passing unnoticed.
            ADD_FAILURE() << c.json;
        } catch (const kit::CheckedFromJsonException& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.className(), "AccountEvent");
        }
    }
    // Each document breaks one rule: an id that is a number, a missing banner id, a sequence id
    // given as text, a timestamp that is no date, an appearance in the wrong letter case and a
    // banner id that is a number. The base exception type is enough here, since the failures come
    // from different readers.
    for (const char* bad : {R"({"runtimeType":"deleted","id":5})", R"({"runtimeType":"bannerDismissed"})",
                            R"({"runtimeType":"deleted","sequenceId":"1"})", R"({"runtimeType":"deleted","timestamp":"yesterday"})",
                            R"({"runtimeType":"settingsChanged","settings":{"appearance":"Dark","lastViewedListsEnabled":true}})",
                            R"({"runtimeType":"snapshot","firstName":"","lastName":"","avatarUrl":"","dismissedBannerIds":[1],)"
                            R"("accountSettings":{"appearance":"dark","lastViewedListsEnabled":false}})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(read(bad), kit::Exception);
    }
}

TEST(AccountEventTest, CopiesTellAnEmptyFieldFromOneNotGiven) {
    const AccountEvent event = everyCase()[0];
    // Two fields are named. The timestamp is named with an empty value, which clears it; the
    // sequence id, origin and actor are not named and keep 3, "o" and "actor". A copy that took
    // empty for "not given" would leave the old timestamp in place.
    const AccountEvent stamped = event.copyWith({.id = QString("other"), .timestamp = std::optional<zyn::UtcDateTime>()});
    EXPECT_EQ(stamped.id(), "other");
    EXPECT_EQ(stamped.timestamp(), std::nullopt);
    EXPECT_EQ(stamped.sequenceId(), 3);
    EXPECT_EQ(stamped.origin(), QString("o"));
    EXPECT_EQ(stamped.actorId(), QString("actor"));
    EXPECT_EQ(stamped.event(), event.event());
    EXPECT_EQ(event.copyWith({}), event);

    // Same common fields, another case: not equal. Banner lists compare in order.
    EXPECT_NE(AccountEvent(AccountEvent::Deleted{}, "acc", 6), AccountEvent(AccountEvent::SequenceIdChanged{}, "acc", 6));
    // Dereferencing copies the snapshot, so the reordering below does not touch the event it is
    // compared with.
    AccountEvent::Snapshot reordered = *event.as<AccountEvent::Snapshot>();
    // The same two ids in another order, with the other fields equal, so the order alone makes the
    // events differ.
    reordered.dismissedBannerIds = {"b1", "b2"};
    EXPECT_NE(AccountEvent(reordered, "acc", 3, kAt, "o", "actor"), event);
}

TEST(AccountEventMapperTest, ToProtoSendsTheWireCasesOnly) {
    const AccountEventMapper mapper;
    // A snapshot and a bare sequence id have no outgoing message. The mapper answers with an empty
    // optional, which callers must check before sending.
    EXPECT_FALSE(mapper.toProto(everyCase()[0]).has_value());
    EXPECT_FALSE(mapper.toProto(everyCase()[1]).has_value());
    // The expected texts hold the payload alone. The settings event has sequence id 5 and a
    // timestamp, yet neither is sent, and of its four settings just appearance and
    // lastViewedListsEnabled go out.
    const struct {
        AccountEvent event;
        const char* json;
    } cases[] = {
        {everyCase()[2], R"({"deviceAdded":{"deviceId":"token","platform":"macos"}})"},
        {everyCase()[3], R"({"profileChanged":{"firstName":"Ada","lastName":"L"}})"},
        {everyCase()[4], R"({"settingsChanged":{"appearance":"blackout","lastViewedListsEnabled":true}})"},
        {everyCase()[5], R"({"avatarChanged":{"photoUrl":"https://a/q.png"}})"},
        {everyCase()[6], R"({"deleted":{}})"},
        {everyCase()[7], R"({"bannerDismissed":{"bannerId":"welcome"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto message = mapper.toProto(c.event);
        // Stops before the dereference below, which an empty optional would not allow.
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(zyn::Proto3Json::writeText(*message), c.json);
    }
}

TEST(AccountEventMapperTest, FromProtoReadsTheKnownCasesAndNotesTheRest) {
    const AccountEventMapper mapper;
    // Builds the message from JSON in lenient mode and maps it, so the cases below show which
    // fields were present on the wire.
    const auto incoming = [&](const char* json) {
        account::Event message;
        zyn::Proto3Json::mergeText(json, message, zyn::JsonReadMode::Lenient);
        return mapper.fromProto(message);
    };
    // With no payload set, the message still moves the sequence id, so it becomes a
    // SequenceIdChanged instead of being dropped.
    EXPECT_EQ(incoming(R"({"sequenceId":42})"), AccountEvent(AccountEvent::SequenceIdChanged{}, "", 42));
    // A device payload is not read back as DeviceAdded. The number 43 survives, so the client's
    // position still advances past it.
    EXPECT_EQ(incoming(R"({"sequenceId":43,"deviceAdded":{"deviceId":"d"}})"), AccountEvent(AccountEvent::SequenceIdChanged{}, "", 43));
    // A proto3 number that was not sent reads as 0, so the event has sequence id 0 and not an
    // empty one. The id stays empty, as the message has none.
    EXPECT_EQ(incoming(R"({"deleted":{}})"), AccountEvent(AccountEvent::Deleted{}, "", 0));
    // Sound and language are not on the wire and become empty, which lets the handler keep the
    // values it has stored.
    EXPECT_EQ(incoming(R"({"sequenceId":2,"settingsChanged":{"appearance":"dark","lastViewedListsEnabled":true}})"),
              AccountEvent(AccountEvent::SettingsChanged{{Appearance::dark, true, std::nullopt, std::nullopt}}, "", 2));
    // A name left out of the message arrives as an empty string, not as "unchanged".
    EXPECT_EQ(incoming(R"({"profileChanged":{"firstName":"B"}})"), AccountEvent(AccountEvent::ProfileChanged{"B", ""}, "", 0));
    EXPECT_EQ(incoming(R"({"avatarChanged":{"photoUrl":"u"}})"), AccountEvent(AccountEvent::AvatarChanged{"u"}, "", 0));
    EXPECT_EQ(incoming(R"({"bannerDismissed":{"bannerId":"x"}})"), AccountEvent(AccountEvent::BannerDismissed{"x"}, "", 0));
    // The appearance is matched by exact letter case, so "Dark" is refused and not replaced by a
    // default.
    EXPECT_THROW(incoming(R"({"settingsChanged":{"appearance":"Dark"}})"), kit::ArgumentError);

    account::Snapshot snapshot;
    zyn::Proto3Json::mergeText(R"({"sequenceId":9,"firstName":"A","lastName":"B","photoUrl":"p",)"
                               R"("settings":{"appearance":"light","lastViewedListsEnabled":true},"dismissedBannerIds":["z","a"]})",
                               snapshot, zyn::JsonReadMode::Lenient);
    // The wire's photoUrl fills the snapshot's avatar URL, and the banner ids keep the order in
    // which they were sent.
    EXPECT_EQ(mapper.fromProtoSnapshot(snapshot),
              AccountEvent(AccountEvent::Snapshot{"A", "B", "p", {Appearance::light, true, std::nullopt, std::nullopt}, {"z", "a"}}, "", 9));
    // A message with nothing set is refused, so a blank snapshot cannot overwrite the account's
    // settings.
    EXPECT_THROW(mapper.fromProtoSnapshot(account::Snapshot()), kit::ArgumentError);
}

}  // namespace
}  // namespace quillane
