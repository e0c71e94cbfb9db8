// The lists channel's wire form of every list event, both ways.
#include "ui/quillane/business_logic/document/event_sourcing/document_event_mapper.h"

#include "kit/async/exception.h"
#include "ui/zyn_proto/proto/lists/events.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using E = DocumentEvent;

// 2016-07-30T23:54:10.259Z in its first ten characters.
constexpr char kUlid[] = "01ARZ3NDEKTSV4RRFFQ69G5FAV";
// The events in the table carry no time, so finding this value in a received event proves that the
// mapper took it from the ULID.
const auto kUlidTime = zyn::UtcDateTime(2016, 7, 30, 23, 54, 10, 259);
const Owner kTeam{"t1", OwnerType::team};
// The id equals the actor id used throughout the table. That matters for created events: without a
// team on the wire, the actor's account becomes the owner, which is then this one.
const Owner kMe{"u1", OwnerType::account};

// The text is compared as a whole, so field names, field order and left-out fields are all part of
// what the tests pin.
std::string wireOf(const DocumentEvent& event) { return zyn::Proto3Json::writeText(DocumentEventMapper::toProto(event)); }

// Builds a message as the server might send it, for input that toProto() would not produce, such
// as a missing actor or a malformed ULID.
lists::Event wire(const std::string& json) {
    lists::Event message;
    zyn::Proto3Json::mergeText(json, message, zyn::JsonReadMode::Lenient);
    return message;
}

// Each case as this device sends it, and what it reads back from the same message with a ULID.
struct Case {
    DocumentEvent event;
    const char* wire;
    DocumentEvent received;
};

// Fills the four fields that the table's received events share, so a row spells out just the
// fields of its own case. The rows that read back as sequenceIdChanged do not use it, since such a
// note has neither actor nor time.
template <class C>
DocumentEvent received(C c) {
    c.id = "d";
    c.sequenceId = 4;
    c.actorId = "u1";
    // No message field holds this time; it comes from the ULID set in the loop.
    c.timestamp = kUlidTime;
    return DocumentEvent(std::move(c));
}

// Going out and coming back is not always the same event, which is why each row names its result
// separately. A token request goes out as tokenAccessGranted and comes back as a bare sequence
// note, without the token. removeRelationLocally is not on the wire: false goes out, true comes
// back. The sublist's followedBy "01B" is written but not read back into the event.
TEST(DocumentEventMapperTest, EveryCaseGoesOutAndComesBack) {
    // The emoji a created event gets on receipt when the message has none. Rows without an emoji
    // write no emoji field and expect this one back; the first row shows that a given emoji is
    // kept.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x97\x92");
    // The first four rows cover the owner of a new list. An effective team is written as teamUuid
    // "t1". The account's own list and a provisional team both write just the title, so both read
    // back as owned by the actor "u1": the provisional team is lost on the way. An event that sets
    // owner but no documentOwner still writes teamUuid, and reads back with an effective
    // documentOwner.
    const Case cases[] = {
        {E::created({.id = "d", .sequenceId = 4, .actorId = "u1", .documentOwner = DocumentOwner::effective(kTeam), .title = "L", .emoji = "🎯"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","created":{"title":"L","emoji":"🎯","teamUuid":"t1"}})",
         received(E::Created{.documentOwner = DocumentOwner::effective(kTeam), .title = "L", .emoji = "🎯"})},
        {E::created({.id = "d", .sequenceId = 4, .actorId = "u1", .documentOwner = DocumentOwner::effective(kMe), .title = "L"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","created":{"title":"L"}})",
         received(E::Created{.documentOwner = DocumentOwner::effective(kMe), .title = "L", .emoji = emoji})},
        {E::created({.id = "d", .sequenceId = 4, .actorId = "u1", .documentOwner = DocumentOwner::provisional(kTeam), .title = "L"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","created":{"title":"L"}})",
         received(E::Created{.documentOwner = DocumentOwner::effective(kMe), .title = "L", .emoji = emoji})},
        {E::created({.id = "d", .sequenceId = 4, .actorId = "u1", .owner = kTeam, .title = "L"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","created":{"title":"L","teamUuid":"t1"}})",
         received(E::Created{.documentOwner = DocumentOwner::effective(kTeam), .title = "L", .emoji = emoji})},
        {E::ownershipChanged({.id = "d", .sequenceId = 4, .actorId = "u1", .owner = kTeam}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","ownershipChanged":{"ownerUuid":"t1","ownerType":"TEAM"}})",
         received(E::OwnershipChanged{.owner = kTeam})},
        {E::ownershipChanged({.id = "d", .sequenceId = 4, .actorId = "u1", .owner = kMe}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","ownershipChanged":{"ownerUuid":"u1","ownerType":"ACCOUNT"}})",
         received(E::OwnershipChanged{.owner = kMe})},
        {E::accessGranted({.id = "d", .sequenceId = 4, .actorId = "u1", .subscriberId = "b"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","accessGranted":{"userUuid":"b"}})", received(E::AccessGranted{.subscriberId = "b"})},
        {E::accessRevoked({.id = "d", .sequenceId = 4, .actorId = "u1", .subscriberId = "b"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","accessRevoked":{"userUuid":"b"}})", received(E::AccessRevoked{.subscriberId = "b"})},
        {E::shareLinkEnabled({.id = "d", .sequenceId = 4, .actorId = "u1", .token = "k"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","shareLinkEnabled":{"token":"k"}})", received(E::ShareLinkEnabled{.token = "k"})},
        {E::shareLinkDisabled({.id = "d", .sequenceId = 4, .actorId = "u1"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","shareLinkDisabled":{}})", received(E::ShareLinkDisabled{})},
        {E::requestAccessWithToken({.id = "d", .sequenceId = 4, .actorId = "u1", .token = "k"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","tokenAccessGranted":{"token":"k"}})",
         E::sequenceIdChanged({.id = "d", .sequenceId = 4})},
        {E::teamAccessGranted({.id = "d", .sequenceId = 4, .actorId = "u1", .teamId = "t1"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","teamAccessGranted":{"teamUuid":"t1"}})", received(E::TeamAccessGranted{.teamId = "t1"})},
        {E::teamAccessRevoked({.id = "d", .sequenceId = 4, .actorId = "u1", .teamId = "t1"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","teamAccessRevoked":{"teamUuid":"t1"}})", received(E::TeamAccessRevoked{.teamId = "t1"})},
        {E::archived({.id = "d", .sequenceId = 4, .actorId = "u1"}), R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","archived":{}})",
         received(E::Archived{})},
        {E::unarchived({.id = "d", .sequenceId = 4, .actorId = "u1"}), R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","unarchived":{}})",
         received(E::Unarchived{})},
        {E::deleted({.id = "d", .sequenceId = 4, .actorId = "u1"}), R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","deleted":{}})",
         received(E::Deleted{})},
        {E::permanentlyDeleted({.id = "d", .sequenceId = 4, .actorId = "u1"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","permanentlyDeleted":{}})", received(E::PermanentlyDeleted{})},
        {E::undeleted({.id = "d", .sequenceId = 4, .actorId = "u1"}), R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","undeleted":{}})",
         received(E::Undeleted{})},
        {E::titleChanged({.id = "d", .sequenceId = 4, .actorId = "u1", .title = "N"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","titleChanged":{"title":"N"}})", received(E::TitleChanged{.title = "N"})},
        {E::emojiChanged({.id = "d", .sequenceId = 4, .actorId = "u1", .emoji = "x"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","emojiChanged":{"emoji":"x"}})", received(E::EmojiChanged{.emoji = "x"})},
        {E::coverImageChanged({.id = "d", .sequenceId = 4, .actorId = "u1", .attachmentId = "a"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","coverImageChanged":{"attachmentUuid":"a"}})",
         received(E::CoverImageChanged{.attachmentId = "a"})},
        {E::taskAdded({.id = "d", .sequenceId = 4, .actorId = "u1", .taskId = "t"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","subtaskAdded":{"subtaskUuid":"t"}})", received(E::TaskAdded{.taskId = "t"})},
        {E::taskRemoved({.id = "d", .sequenceId = 4, .actorId = "u1", .taskId = "t", .removeRelationLocally = false}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","subtaskRemoved":{"subtaskUuid":"t"}})",
         received(E::TaskRemoved{.taskId = "t", .removeRelationLocally = true})},
        {E::seen({.id = "d", .sequenceId = 4, .actorId = "u1"}), R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","seen":{}})", received(E::Seen{})},
        {E::showCompletedTasksChanged({.id = "d", .sequenceId = 4, .actorId = "u1", .showCompletedTasks = true}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","showCompletedTasksChanged":{"showCompletedTasks":true}})",
         received(E::ShowCompletedTasksChanged{.showCompletedTasks = true})},
        {E::attachmentAdded({.id = "d", .sequenceId = 4, .actorId = "u1", .attachmentId = "a"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","attachmentAdded":{"attachmentUuid":"a"}})",
         received(E::AttachmentAdded{.attachmentId = "a"})},
        {E::attachmentRemoved({.id = "d", .sequenceId = 4, .actorId = "u1", .attachmentId = "a"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","attachmentRemoved":{"attachmentUuid":"a"}})",
         received(E::AttachmentRemoved{.attachmentId = "a"})},
        {E::sublistAdded({.id = "d", .sequenceId = 4, .actorId = "u1", .sublistId = "s", .followedBy = "01B"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","followedBy":"01B","sublistAdded":{"sublistUuid":"s"}})",
         received(E::SublistAdded{.sublistId = "s"})},
        {E::sublistRemoved({.id = "d", .sequenceId = 4, .actorId = "u1", .sublistId = "s", .removeRelationLocally = false}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","sublistRemoved":{"sublistUuid":"s"}})",
         received(E::SublistRemoved{.sublistId = "s", .removeRelationLocally = true})},
        {E::meetingTranscriptCreated({.id = "d", .sequenceId = 4, .actorId = "u1", .meetingId = "m"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","meetingTranscriptCreated":{"uuid":"m"}})",
         received(E::MeetingTranscriptCreated{.meetingId = "m"})},
        {E::meetingUtteranceAdded({.id = "d", .sequenceId = 4, .actorId = "u1", .utteranceId = "ut", .speakerId = 2, .transcript = "hi",
                                   .startTime = 10, .endTime = 20, .meetingId = "m"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","meetingUtteranceAdded":{"uuid":"ut","speakerId":2,"startTime":10,"endTime":20,"transcript":"hi","meetingUuid":"m"}})",
         received(E::MeetingUtteranceAdded{.utteranceId = "ut", .speakerId = 2, .transcript = "hi", .startTime = 10, .endTime = 20, .meetingId = "m"})},
        {E::meetingTranscriptEnded({.id = "d", .sequenceId = 4, .actorId = "u1", .meetingId = "m"}),
         R"({"uuid":"d","sequenceId":4,"actorUuid":"u1","meetingTranscriptEnded":{"uuid":"m"}})",
         received(E::MeetingTranscriptEnded{.meetingId = "m"})},
        {E::sequenceIdChanged({.id = "d", .sequenceId = 4, .actorId = "u1"}), R"({"uuid":"d","sequenceId":4})",
         E::sequenceIdChanged({.id = "d", .sequenceId = 4})},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after one fails; the printed event or
    // wire text tells which row it was.
    for (const auto& c : cases) {
        EXPECT_EQ(wireOf(c.event), c.wire) << c.event.toString().toStdString();
        // Mapped again as a message, because the reading half starts from the message and not from
        // the JSON text.
        auto message = DocumentEventMapper::toProto(c.event);
        // The mapper leaves the ULID to the sender: DocumentsService::sendEvent() sets it, and
        // leaves it out for a token request.
        EXPECT_FALSE(message.has_ulid());
        // Stands for the server's copy, which carries a ULID. The two sequence-note rows get one
        // too and still expect no time.
        message.set_ulid(kUlid);
        EXPECT_EQ(DocumentEventMapper::fromProto(message), c.received) << c.wire;
    }
}

// The second message sets no case, so it is a bare sequence note. Its ULID "bad" must not even be
// parsed: the same kind of text on a seen event throws in the next test. DocumentsService relies
// on this when it builds a note from an accepted push, with an id and a sequence id but no ULID.
TEST(DocumentEventMapperTest, ReceivedMessagesFillWhatTheyLack) {
    // No sequence id, actor or emoji: 0, the empty actor (its account owns the list) and 🗒.
    const auto created = DocumentEventMapper::fromProto(wire(std::string(R"({"uuid":"d","ulid":")") + kUlid + R"(","created":{"title":"L","emoji":""}})"));
    // The emoji is present here but empty, and is replaced just like an absent one. The absent
    // actor gives an owner with an empty id rather than a failure.
    EXPECT_EQ(created, E::created({.id = "d", .sequenceId = 0, .actorId = "", .timestamp = kUlidTime,
                                   .documentOwner = DocumentOwner::effective(Owner{"", OwnerType::account}), .title = "L",
                                   .emoji = QString::fromUtf8("\xF0\x9F\x97\x92")}));
    // A bare note keeps only its id and sequence id, whatever its ULID.
    EXPECT_EQ(DocumentEventMapper::fromProto(wire(R"({"uuid":"d","sequenceId":9,"ulid":"bad","actorUuid":"u"})")),
              E::sequenceIdChanged({.id = "d", .sequenceId = 9}));
}

// Both directions refuse with an exception instead of passing on a changed or guessed value.
TEST(DocumentEventMapperTest, RefusesWhatItCannotRead) {
    // Caught by hand because the fields of the error are checked too, which EXPECT_THROW alone
    // cannot do.
    try {
        // A newer server's owner kind (open enums keep unknown numbers).
        auto message = wire(std::string(R"({"uuid":"d","ulid":")") + kUlid + R"(","ownershipChanged":{"ownerUuid":"x"}})");
        // Set through the generated setter, since the JSON above leaves the owner type out; 7
        // stands for a number this build has no name for.
        message.mutable_ownership_changed()->set_owner_type(static_cast<lists::OwnershipChanged::OwnerType>(7));
        DocumentEventMapper::fromProto(message);
        // Reached only when the mapper accepts the unknown owner type, which would otherwise let
        // the test pass without a check.
        ADD_FAILURE();
    } catch (const kit::ArgumentError& e) {
        EXPECT_EQ(e.name(), QStringLiteral("type"));
        EXPECT_EQ(e.message(), QStringLiteral("Unknown owner type"));
        // The raw number is kept as text, so a report can show which kind was received.
        EXPECT_EQ(e.invalidValue(), QStringLiteral("7"));
    }
    // Here the event has a case and needs its time, so a malformed ULID is an error, unlike in a
    // bare sequence note.
    EXPECT_THROW(DocumentEventMapper::fromProto(wire(R"({"uuid":"d","ulid":"not-a-ulid","seen":{}})")), kit::Exception);
    // 1 << 40 is 1099511627776, beyond 32 bits. Its low 32 bits are all zero, so a plain narrowing
    // would turn it into sequence id 0 without any sign; the mapper must throw instead.
    EXPECT_THROW(DocumentEventMapper::toProto(E::seen({.id = "d", .sequenceId = std::int64_t(1) << 40})), kit::ArgumentError);
    // The negative start time is the point of this event. Converted to an unsigned 32-bit number,
    // -1 would become 4294967295, so it has to be refused before it is written.
    EXPECT_THROW(DocumentEventMapper::toProto(E::meetingUtteranceAdded({.id = "d", .utteranceId = "u", .startTime = -1, .meetingId = "m"})),
                 kit::ArgumentError);
}

}  // namespace
}  // namespace quillane
