#pragma once

#include "kit/delta/delta.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QString>

#include <cstdint>

namespace quillane::delta_documents {
class Update;
class ReadModel;
class SyncUpdate;
class SyncReadModel;
class EndOfStream;
}  // namespace quillane::delta_documents

namespace quillane {

// One versioned change of a body: applied to the body at `version` it gives version + 1.
struct DeltaDocumentUpdate {
    DocumentIdentifier identifier = DocumentIdentifier::document({});
    DateTime timestamp = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);
    std::int64_t version = 0;
    kit::Delta change;
    // The id of the push job that made the change, where the server names it; only our own
    // changes coming back are told apart by it.
    std::optional<QString> jobUuid;

    bool operator==(const DeltaDocumentUpdate& other) const {
        return identifier == other.identifier && timestamp == other.timestamp && version == other.version && change == other.change;
    }
    // "DeltaDocumentUpdate{identifier: ..., timestamp: ..., version: ..., change: ...}".
    QString toString() const;
    // The IPC form: {"identifier", "timestamp", "version", "change"}.
    kit::Json toJson() const;
    static DeltaDocumentUpdate fromJson(const kit::Json& json);
    static DeltaDocumentUpdate fromProto(const delta_documents::Update& update);
};

struct DeltaDocumentUpdateChunk : DeltaDocumentUpdate {
    QString ref;
    static DeltaDocumentUpdateChunk fromProto(const delta_documents::SyncUpdate& update);
    QString toString() const;
};

// A whole body at a version.
struct DeltaDocumentReadModel {
    DocumentIdentifier identifier = DocumentIdentifier::document({});
    DateTime timestamp = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);
    std::int64_t version = 0;
    kit::Delta contents;
    bool operator==(const DeltaDocumentReadModel&) const = default;
    QString toString() const;
    static DeltaDocumentReadModel fromProto(const delta_documents::ReadModel& readModel);
};

struct DeltaDocumentReadModelChunk : DeltaDocumentReadModel {
    QString ref;
    static DeltaDocumentReadModelChunk fromProto(const delta_documents::SyncReadModel& readModel);
    QString toString() const;
};

struct DeltaDocumentSyncEnded {
    QString ref;
    std::int64_t count = 0;
    bool operator==(const DeltaDocumentSyncEnded&) const = default;
};
struct DeltaDocumentSyncUpdatesEnded : DeltaDocumentSyncEnded {
    static DeltaDocumentSyncUpdatesEnded fromProto(const delta_documents::EndOfStream& end);
};
struct DeltaDocumentSyncReadModelsEnded : DeltaDocumentSyncEnded {
    static DeltaDocumentSyncReadModelsEnded fromProto(const delta_documents::EndOfStream& end);
};

}  // namespace quillane
