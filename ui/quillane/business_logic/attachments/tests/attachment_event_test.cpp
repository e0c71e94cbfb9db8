// Attachment events: the stored JSON form, equality and the wire mapping.
#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_event.h"
#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_event_mapper.h"

#include "kit/async/exception.h"
#include "kit/json/checked_from_json_exception.h"
#include "ui/quillane/utils/ulid.h"
#include "ui/zyn_proto/proto/attachments/events.pb.h"

#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

// The microseconds matter: a stored form cut to milliseconds would not read back equal.
const zyn::UtcDateTime kWhen = zyn::UtcDateTime::fromIso8601String(QStringLiteral("2024-05-01T09:30:00.123456Z"));
const kit::Json kMeta = kit::parseJson(std::string_view(R"({"image":{"width":10,"height":20}})"));

// One event per listed case, with the shared fields all filled so that a lost one breaks equality.
// The list is written by hand, so a new case must be added here to be covered. The byte 0xff is
// not valid UTF-8 on its own, which shows that bytes are not stored as text.
std::vector<AttachmentEvent> everyCase() {
    const auto full = [](AttachmentEvent::Case c) { return AttachmentEvent(std::move(c), "att-1", 7, kWhen, QStringLiteral("here"), QStringLiteral("ada")); };
    return {full(AttachmentEvent::SequenceIdChanged{}),
            full(AttachmentEvent::Created{"a.png", "image/png", QStringLiteral("file:///a.png"), QByteArray("\x01\xff", 2), 2, kMeta}),
            full(AttachmentEvent::OwnershipChanged{Owner{"team-1", OwnerType::team}}),
            full(AttachmentEvent::CreatedByServer{"a.png", "image/png", std::nullopt, 3, kit::Json::object()}),
            full(AttachmentEvent::UploadProgressUpdate{0.25}),
            full(AttachmentEvent::UploadSucceeded{"a.png", "image/png", "http://x/a", 3, kMeta}),
            full(AttachmentEvent::UploadFailed{}),
            full(AttachmentEvent::Deleted{}),
            full(AttachmentEvent::PermanentlyDeleted{}),
            full(AttachmentEvent::Undeleted{})};
}

TEST(AttachmentEventTest, EveryCaseReadsBackEqualFromItsStoredJson) {
    for (const AttachmentEvent& event : everyCase()) {
        SCOPED_TRACE(event.caseName().toStdString());
        const kit::Json json = event.toJson();
        // The case name doubles as the discriminator that fromJson picks the case by, so renaming
        // a case makes stored events unreadable.
        EXPECT_EQ(json["runtimeType"], event.caseName().toStdString());
        const AttachmentEvent read = AttachmentEvent::fromJson(json);
        EXPECT_EQ(read, event);
        // Equal events must hash equally, or hashed containers would keep both.
        EXPECT_EQ(read.hash(), event.hash());
        EXPECT_TRUE(event.toString().startsWith("AttachmentEvent." + event.caseName() + "(id: att-1, origin: here")) << event.toString().toStdString();
    }
}

TEST(AttachmentEventTest, StoredFormWritesEveryKeyAndDefaultsOnlyMetadata) {
    const AttachmentEvent local(AttachmentEvent::Created{"f", "text/plain", std::nullopt, {}, 4, kit::Json::object()}, "a");
    // Compares the exact text, so key order counts: shared fields, then the case's own, then
    // runtimeType. Unset fields are written as null and not left out.
    EXPECT_EQ(kit::dumpJson(local.toJson()), R"({"id":"a","origin":null,"sequenceId":null,"actorId":null,"timestamp":null,)"
                                             R"("fileName":"f","mimeType":"text/plain","localUrl":null,"bytes":[],"size":4,"metadata":{},"runtimeType":"created"})");
    kit::Json json = local.toJson();
    json.erase("metadata");
    // A whole number stored as a double, 12.0, must still read as the integer 12.
    json["sequenceId"] = 12.0;
    const AttachmentEvent read = AttachmentEvent::fromJson(json);
    EXPECT_EQ(read.sequenceId(), 12);
    EXPECT_TRUE(read.as<AttachmentEvent::Created>()->metadata.empty());

    // A missing discriminator is reported like an unknown one, with "null" in place of the name.
    const struct {
        const char* json;
        const char* message;
    } failures[] = {
        {R"({"id":"a","runtimeType":"done"})", "Invalid union type \"done\"!"},
        {R"({"id":"a"})", "Invalid union type \"null\"!"},
    };
    // Uses try and catch because the message is checked too; reaching ADD_FAILURE means nothing
    // was thrown.
    for (const auto& f : failures) {
        try {
            AttachmentEvent::fromJson(kit::parseJson(std::string_view(f.json)));
            ADD_FAILURE() << f.json;
        } catch (const kit::CheckedFromJsonException& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(f.message))) << e.message().toStdString();
        }
    }
    // The same null url is accepted here and refused for uploadSucceeded below, where an address
    // is required. Both leave out metadata, which defaults to empty.
    EXPECT_NO_THROW(AttachmentEvent::fromJson(kit::parseJson(std::string_view(
        R"({"id":"a","fileName":"f","mimeType":"m","url":null,"size":1,"runtimeType":"createdByServer"})"))));
    EXPECT_THROW(AttachmentEvent::fromJson(kit::parseJson(std::string_view(
                     R"({"id":"a","fileName":"f","mimeType":"m","url":null,"size":1,"runtimeType":"uploadSucceeded"})"))),
                 kit::CheckedFromJsonException);
    // There is no progress key, and that field has no default.
    EXPECT_THROW(AttachmentEvent::fromJson(kit::parseJson(std::string_view(R"({"id":"a","size":"1","runtimeType":"uploadProgressUpdate"})"))),
                 kit::CheckedFromJsonException);
    // The integer 1 is accepted for a floating-point field, as JSON writers may drop the fraction.
    const AttachmentEvent progress = AttachmentEvent::fromJson(kit::parseJson(std::string_view(R"({"id":"a","progress":1,"runtimeType":"uploadProgressUpdate"})")));
    EXPECT_EQ(progress.as<AttachmentEvent::UploadProgressUpdate>()->progress, 1.0);
}

TEST(AttachmentEventTest, EqualityIsDeepAndCopiesKeepTheCase) {
    const auto withMeta = [](const char* meta) {
        return AttachmentEvent(AttachmentEvent::Created{"f", "m", std::nullopt, QByteArray("ab"), 2, kit::parseJson(std::string_view(meta))}, "a");
    };
    // Key order is ignored at both levels of the metadata, and the hash must ignore it as well.
    EXPECT_EQ(withMeta(R"({"x":{"a":1,"b":2},"y":2})"), withMeta(R"({"y":2,"x":{"b":2,"a":1}})"));
    EXPECT_EQ(withMeta(R"({"x":{"a":1,"b":2},"y":2})").hash(), withMeta(R"({"y":2,"x":{"b":2,"a":1}})").hash());
    // The two differ only in origin, so origin takes part in equality.
    EXPECT_NE(AttachmentEvent(AttachmentEvent::Deleted{}, "a", 1, kWhen, QStringLiteral("x")), AttachmentEvent(AttachmentEvent::Deleted{}, "a", 1, kWhen, QStringLiteral("y")));
    const AttachmentEvent deleted(AttachmentEvent::Deleted{}, "a", 3, std::nullopt, QStringLiteral("message deleted"));
    // Fields named in the argument are replaced and the others kept, including the case, which a
    // copy cannot lose.
    const AttachmentEvent copy = deleted.copyWith({.actorId = QStringLiteral("ada"), .timestamp = kWhen});
    EXPECT_TRUE(copy.as<AttachmentEvent::Deleted>());
    EXPECT_EQ(copy.id(), "a");
    EXPECT_EQ(copy.sequenceId(), 3);
    EXPECT_EQ(copy.origin(), "message deleted");
    EXPECT_EQ(copy.actorId(), "ada");
}

// A message with the shared fields but no payload; the test sets the payload. An empty ulid stands
// for a message that carries no time.
attachments::Event wire(const char* ulid = "01HX0000000000000000000000") {
    attachments::Event message;
    message.set_uuid("att-1");
    message.set_ulid(ulid);
    message.set_sequence_id(7);
    return message;
}

TEST(AttachmentEventMapperTest, OutgoingCasesCarryTheirFieldsAndServerOnlyCasesNothing) {
    const AttachmentEventMapper mapper;
    const auto created = mapper.toProto(AttachmentEvent(AttachmentEvent::Created{"f", "image/png", std::nullopt, {}, 5, kit::Json{{"width", 10}}}, "a", 2,
                                                        kWhen, std::nullopt, QStringLiteral("ada")));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->uuid(), "a");
    EXPECT_EQ(created->sequence_id(), 2u);
    EXPECT_EQ(created->actor_uuid(), "ada");
    // Metadata travels as a string of compact JSON inside the message.
    EXPECT_EQ(created->created().metadata(), R"({"width":10})");
    EXPECT_FALSE(created->created().has_url());
    // The mapper leaves the ulid unset; AttachmentsService::sendEvent receives it as a separate
    // argument.
    EXPECT_FALSE(created->has_ulid());
    // Empty metadata is left off the wire and not sent as "{}".
    EXPECT_FALSE(mapper.toProto(AttachmentEvent(AttachmentEvent::Created{"f", "m", std::nullopt, {}, 5, kit::Json::object()}, "a"))->created().has_metadata());
    // These cases have no outgoing form, so the mapper returns none and there is nothing to push.
    for (const AttachmentEvent& silent : {AttachmentEvent(AttachmentEvent::CreatedByServer{"f", "m", QStringLiteral("u"), 1, {}}, "a"),
                                          AttachmentEvent(AttachmentEvent::UploadProgressUpdate{0.5}, "a"),
                                          AttachmentEvent(AttachmentEvent::UploadSucceeded{"f", "m", "u", 1, {}}, "a")})
        EXPECT_FALSE(mapper.toProto(silent)) << silent.caseName().toStdString();
    // This case does produce a message, but with only the uuid and no payload.
    const auto sequence = mapper.toProto(AttachmentEvent(AttachmentEvent::SequenceIdChanged{}, "a"));
    EXPECT_TRUE(sequence && sequence->has_uuid() && !sequence->has_sequence_id() && sequence->payload_case() == attachments::Event::PAYLOAD_NOT_SET);
    for (const OwnerType type : {OwnerType::team, OwnerType::account}) {
        const auto message = mapper.toProto(AttachmentEvent(AttachmentEvent::OwnershipChanged{Owner{"o", type}}, "a", std::nullopt, std::nullopt, std::nullopt,
                                                            QStringLiteral("ada")));
        // The outgoing message has no ulid, and reading an event with a payload such as this one
        // takes its time from there, so one is added before mapping back.
        auto withUlid = *message;
        withUlid.set_ulid("01HX0000000000000000000000");
        EXPECT_EQ(mapper.fromProto(withUlid).as<AttachmentEvent::OwnershipChanged>()->owner, (Owner{"o", type}));
    }
    // 2^33 is 8589934592, beyond 32 bits. The mapper throws, where a plain narrowing to 32 bits
    // would send 0. The cast comes first because shifting an int that far is undefined.
    EXPECT_THROW(mapper.toProto(AttachmentEvent(AttachmentEvent::UploadFailed{}, "a", std::int64_t(1) << 33)), kit::ArgumentError);
}

TEST(AttachmentEventMapperTest, IncomingPayloadsPickTheirCase) {
    const AttachmentEventMapper mapper;
    // Granted access brings just the current sequence id, so an empty ulid is accepted and actor
    // and timestamp stay unset.
    auto granted = wire("");
    granted.mutable_access_granted();
    const AttachmentEvent seq = mapper.fromProto(granted);
    EXPECT_TRUE(seq.as<AttachmentEvent::SequenceIdChanged>());
    EXPECT_EQ(seq.sequenceId(), 7);
    EXPECT_FALSE(seq.actorId());
    EXPECT_FALSE(seq.timestamp());

    auto created = wire();
    // The url decides the case: with one the file already lies on the server, and once it is
    // cleared below the same payload reads as Created.
    created.mutable_created()->set_url("http://x/a");
    created.mutable_created()->set_file_name("a");
    EXPECT_TRUE(mapper.fromProto(created).as<AttachmentEvent::CreatedByServer>());
    created.mutable_created()->clear_url();
    const AttachmentEvent local = mapper.fromProto(created);
    ASSERT_TRUE(local.as<AttachmentEvent::Created>());
    EXPECT_TRUE(local.as<AttachmentEvent::Created>()->bytes.isEmpty());
    // An actor missing from the message reads as an empty string here, not as an unset value as in
    // the access_granted case.
    EXPECT_EQ(local.actorId(), "");
    EXPECT_EQ(local.timestamp(), UlidTimestampExtractor::toDateTime(QStringLiteral("01HX0000000000000000000000")));

    // Unlike access_granted, a deletion needs its time, so an empty ulid makes the mapping throw.
    auto deleted = wire("");
    deleted.mutable_deleted();
    EXPECT_ANY_THROW(mapper.fromProto(deleted));
    auto succeeded = wire();
    // Valid JSON is not enough: metadata must be an object, and an array is refused.
    succeeded.mutable_upload_succeeded()->set_metadata("[1,2]");
    EXPECT_ANY_THROW(mapper.fromProto(succeeded));
    // An empty string means no metadata and gives an empty object, although it would not parse as
    // JSON.
    succeeded.mutable_upload_succeeded()->set_metadata("");
    EXPECT_TRUE(mapper.fromProto(succeeded).as<AttachmentEvent::UploadSucceeded>()->metadata.empty());
}

}  // namespace
}  // namespace quillane::testing
