/*
 * Converts the delta document messages of the protocol into the value types the synchronizer works
 * with, and renders those types as text and JSON. Live and sync messages are separate generated
 * types with the same accessors, so two templates read the shared fields and the fromProto()
 * functions add what is particular to each: a job id for live updates, a ref for streamed chunks.
 * Timestamps go through one pair of SQL text converters in both directions.
 */
#include "ui/quillane/business_logic/delta_documents/delta_document_update.h"

#include "kit/async/exception.h"
#include "ui/zyn_proto/delta_proto_mapper.h"
#include "ui/zyn_proto/proto/delta_documents/rpc.pb.h"

namespace quillane {

namespace dd = delta_documents;

namespace {

// Any type other than LIST yields a task identifier, including values this code does not know.
DocumentIdentifier identifierOf(const std::string& uuid, int type) {
    const QString id = QString::fromStdString(uuid);
    return type == dd::LIST ? DocumentIdentifier::document(id) : DocumentIdentifier::task(id);
}

DateTime timestampOf(const std::string& text) { return converters::dateTimeFromSql(QString::fromStdString(text)); }

// Shared by the four toString() methods; deltaName is the label that tells a change from whole
// contents.
QString fieldsText(const DocumentIdentifier& identifier, const DateTime& timestamp, std::int64_t version, const QString& deltaName,
                   const kit::Delta& delta) {
    return QStringLiteral("identifier: ") + identifier.toString() + QStringLiteral(", timestamp: ") + converters::dateTimeToSql(timestamp) +
           QStringLiteral(", version: ") + QString::number(version) + QStringLiteral(", ") + deltaName + QStringLiteral(": ") +
           delta.toString();
}

// Fills just the fields both update messages have. The job id stays at its default, and
// fromProto() sets it where the message has one.
template <class Message>
DeltaDocumentUpdate updateOf(const Message& m) {
    DeltaDocumentUpdate update;
    update.identifier = identifierOf(m.uuid(), m.type());
    update.timestamp = timestampOf(m.timestamp());
    update.version = m.version();
    update.change = DeltaProtoMapper::protoToDelta(m.operations());
    return update;
}

template <class Message>
DeltaDocumentReadModel readModelOf(const Message& m) {
    DeltaDocumentReadModel model;
    model.identifier = identifierOf(m.uuid(), m.type());
    model.timestamp = timestampOf(m.timestamp());
    model.version = m.version();
    // Whole contents go through the insert-only mapper, unlike a change, which goes through the
    // general one.
    model.contents = DeltaProtoMapper::protoInsertOpsToDelta(m.operations());
    return model;
}

}  // namespace

// The job id is left out of this text, so two updates that differ only in it print alike.
QString DeltaDocumentUpdate::toString() const {
    return QStringLiteral("DeltaDocumentUpdate{") + fieldsText(identifier, timestamp, version, QStringLiteral("change"), change) + u'}';
}

// Writes the four fields that fromJson() requires. The job id is not among them, so an update read
// back has it at its default.
kit::Json DeltaDocumentUpdate::toJson() const {
    return kit::Json{{"identifier", identifier.toJson()},
                     {"timestamp", converters::dateTimeToSql(timestamp)},
                     {"version", version},
                     {"change", change.toJson()}};
}

DeltaDocumentUpdate DeltaDocumentUpdate::fromJson(const kit::Json& json) {
    // The order matters: the value must be an object before its keys are looked up, and a key must
    // exist before its type is tested. A version of 3 passes while 3.0 is rejected, as it is not
    // stored as an integer. For identifier and change only presence is tested; their own parsers
    // judge the content.
    if (!json.is_object() || !json.contains("timestamp") || !json["timestamp"].is_string() || !json.contains("version") ||
        !json["version"].is_number_integer() || !json.contains("change") || !json.contains("identifier")) {
        throw kit::FormatException(QStringLiteral("Not a DeltaDocumentUpdate"), kit::dumpJsonText(json));
    }
    DeltaDocumentUpdate update;
    update.timestamp = timestampOf(json["timestamp"].get<std::string>());
    update.identifier = DocumentIdentifier::fromJson(json["identifier"]);
    update.version = json["version"].get<std::int64_t>();
    update.change = kit::Delta::fromJson(json["change"]);
    return update;
}

DeltaDocumentUpdate DeltaDocumentUpdate::fromProto(const dd::Update& update) {
    DeltaDocumentUpdate out = updateOf(update);
    // Presence is tested explicitly, so an absent job id stays distinct from one that was sent
    // empty.
    if (update.has_job_uuid()) out.jobUuid = QString::fromStdString(update.job_uuid());
    return out;
}

DeltaDocumentUpdateChunk DeltaDocumentUpdateChunk::fromProto(const dd::SyncUpdate& update) {
    DeltaDocumentUpdateChunk chunk;
    // Assigns the base part of the chunk alone, which lets the chunk reuse updateOf(); ref belongs
    // to the derived type and is set afterwards.
    static_cast<DeltaDocumentUpdate&>(chunk) = updateOf(update);
    chunk.ref = QString::fromStdString(update.ref());
    return chunk;
}

QString DeltaDocumentUpdateChunk::toString() const {
    return QStringLiteral("DeltaDocumentUpdateChunk{ref: ") + ref + QStringLiteral(", ") +
           fieldsText(identifier, timestamp, version, QStringLiteral("change"), change) + u'}';
}

QString DeltaDocumentReadModel::toString() const {
    return QStringLiteral("DeltaDocumentReadModel{") + fieldsText(identifier, timestamp, version, QStringLiteral("contents"), contents) + u'}';
}

DeltaDocumentReadModel DeltaDocumentReadModel::fromProto(const dd::ReadModel& readModel) { return readModelOf(readModel); }

DeltaDocumentReadModelChunk DeltaDocumentReadModelChunk::fromProto(const dd::SyncReadModel& readModel) {
    DeltaDocumentReadModelChunk chunk;
    // Same base-part assignment as for update chunks, here with the fields of a whole body.
    static_cast<DeltaDocumentReadModel&>(chunk) = readModelOf(readModel);
    chunk.ref = QString::fromStdString(readModel.ref());
    return chunk;
}

QString DeltaDocumentReadModelChunk::toString() const {
    return QStringLiteral("DeltaDocumentReadModelChunk{ref: ") + ref + QStringLiteral(", ") +
           fieldsText(identifier, timestamp, version, QStringLiteral("contents"), contents) + u'}';
}

DeltaDocumentSyncUpdatesEnded DeltaDocumentSyncUpdatesEnded::fromProto(const dd::EndOfStream& end) {
    DeltaDocumentSyncUpdatesEnded out;
    out.ref = QString::fromStdString(end.ref());
    out.count = end.count();
    return out;
}

// Reads the same message as the end of the updates; the separate result type is what tells which
// of the two streams has ended.
DeltaDocumentSyncReadModelsEnded DeltaDocumentSyncReadModelsEnded::fromProto(const dd::EndOfStream& end) {
    DeltaDocumentSyncReadModelsEnded out;
    out.ref = QString::fromStdString(end.ref());
    out.count = end.count();
    return out;
}

}  // namespace quillane
