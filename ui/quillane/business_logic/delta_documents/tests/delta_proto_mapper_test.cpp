// Deltas and updates to and from the wire messages.
#include "ui/quillane/business_logic/delta_documents/delta_document_update.h"
#include "ui/zyn_proto/delta_proto_mapper.h"

#include "kit/async/exception.h"
#include "kit/delta/tests/delta_test_support.h"
#include "ui/zyn_proto/proto/delta_documents/rpc.pb.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

namespace dd = delta_documents;

// `deltaToProto` gives a vector while `protoToDelta` reads a repeated field; this copies the
// operations across in the same order.
google::protobuf::RepeatedPtrField<dd::Operation> repeated(const std::vector<dd::Operation>& ops) {
    google::protobuf::RepeatedPtrField<dd::Operation> out;
    for (const auto& op : ops) *out.Add() = op;
    return out;
}

// Shows that the two directions agree, no more: a mistake mirrored in both would pass, so the
// tests also look into the message itself.
kit::Delta roundTrip(const kit::Delta& delta) { return DeltaProtoMapper::protoToDelta(repeated(DeltaProtoMapper::deltaToProto(delta))); }

TEST(DeltaProtoMapper, NullAttributesTravelAsFlags) {
    const auto ops = DeltaProtoMapper::deltaToProto(kit::Delta().retain(3, {{"bold", nullptr}}));
    ASSERT_EQ(ops.size(), 1u);
    // A null in a retain takes the attribute away. That must stay apart from `bold` being false or
    // absent, so it sets `null_bold` and leaves `bold` unset.
    EXPECT_TRUE(ops[0].retain().attributes().null_bold());
    EXPECT_FALSE(ops[0].retain().attributes().has_bold());
    EXPECT_EQ(roundTrip(kit::Delta().retain(3, {{"bold", nullptr}})).operations(), kit::Delta().retain(3, {{"bold", nullptr}}).operations());
}

TEST(DeltaProtoMapper, ZeroIsAValueAndAbsenceIsNone) {
    const kit::Delta item = kit::Delta().insert("a\n", {{"node_id", "n"}, {"list_item", "ordered"}, {"indent", 0}});
    const auto ops = DeltaProtoMapper::deltaToProto(item);
    // Indent 0 has to be present on the wire; dropped as a default value, it would come back as no
    // indent at all.
    EXPECT_TRUE(ops[0].insert().attributes().has_indent());
    EXPECT_EQ(roundTrip(item), item);
    dd::Operation bare;
    bare.mutable_insert()->set_text("x");
    // Calling the mutable accessor is enough to make the empty attributes present. Reading them
    // must not invent keys such as an indent of 0.
    bare.mutable_insert()->mutable_attributes();
    const auto back = DeltaProtoMapper::protoToDelta(repeated({bare}));
    EXPECT_TRUE(back.operations()[0].attributes.empty());
}

TEST(DeltaProtoMapper, UnknownKeysGoOutAsAnEmptyAttributes) {
    const auto ops = DeltaProtoMapper::deltaToProto(kit::Delta().insert("x", {{"colour", "red"}}));
    // `colour` is lost on the way, but the attributes message is still there, only empty; text
    // that had no attributes gets no such message.
    EXPECT_TRUE(ops[0].insert().has_attributes());
    EXPECT_EQ(roundTrip(kit::Delta().insert("x", {{"colour", "red"}})), kit::Delta().insert("x"));
    const auto plain = DeltaProtoMapper::deltaToProto(kit::Delta().insert("x"));
    EXPECT_FALSE(plain[0].insert().has_attributes());
}

TEST(DeltaProtoMapper, SublistIdTravelsAsListId) {
    const auto ops = DeltaProtoMapper::deltaToProto(kit::Delta().insert("\n", {{"node_id", "n"}, {"sublist_id", "l2"}}));
    EXPECT_EQ(ops[0].insert().attributes().list_id(), "l2");
}

TEST(DeltaProtoMapper, FailuresAreErrors) {
    // Three ways to fail: an embed cannot be sent, an operation with no kind set cannot be read,
    // and a heading given as text is refused.
    EXPECT_THROW(DeltaProtoMapper::deltaToProto(kit::Delta().insertEmbed({{"image", "x"}})), kit::ArgumentError);
    EXPECT_THROW(DeltaProtoMapper::protoToDelta(repeated({dd::Operation()})), kit::StateError);
    EXPECT_THROW(DeltaProtoMapper::deltaToProto(kit::Delta().insert("x", {{"heading", "two"}})), kit::ArgumentError);
}

TEST(DeltaDocumentUpdate, FromTheWireAndThroughJson) {
    dd::Update wire;
    wire.set_uuid("t1");
    wire.set_type(dd::TASK);
    wire.set_version(7);
    wire.set_timestamp("2024-05-01T10:00:00.123Z");
    wire.set_job_uuid("job-1");
    for (auto& op : DeltaProtoMapper::deltaToProto(kit::Delta().retain(2).insert("x"))) *wire.add_operations() = op;
    const auto update = DeltaDocumentUpdate::fromProto(wire);
    EXPECT_EQ(update.identifier, DocumentIdentifier::task("t1"));
    EXPECT_EQ(update.version, 7);
    EXPECT_EQ(update.change, kit::Delta().retain(2).insert("x"));
    EXPECT_EQ(update.jobUuid, QString("job-1"));
    EXPECT_TRUE(update.toString().startsWith("DeltaDocumentUpdate{identifier: "));
    EXPECT_EQ(DeltaDocumentUpdate::fromJson(update.toJson()), update);

    wire.set_type(static_cast<dd::DeltaDocumentType>(5));  // any other value reads as a task
    EXPECT_TRUE(DeltaDocumentUpdate::fromProto(wire).identifier.isTask());
    // The same message with another type: LIST gives a document identifier, where TASK and the
    // unknown 5 gave a task.
    wire.set_type(dd::LIST);
    EXPECT_TRUE(DeltaDocumentUpdate::fromProto(wire).identifier.isDocument());
}

}  // namespace
}  // namespace quillane
