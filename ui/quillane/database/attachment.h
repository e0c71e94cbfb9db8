#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/companion.h"

#include <QString>

#include <cstddef>

#include <cstdint>
#include <optional>
#include <variant>

namespace quillane {

// The upload state every attachment row stores as JSON text (column upload_state). The case
// types are also reachable as AttachmentUploadState::Uploading, ::Success and ::Failure.
struct AttachmentUploading {
    double progress = 0.0;
    // A progress is always equal to itself, a not-a-number one included.
    friend bool operator==(const AttachmentUploading& a, const AttachmentUploading& b) {
        return a.progress == b.progress || (a.progress != a.progress && b.progress != b.progress);
    }
};
struct AttachmentUploadSuccess {
    bool operator==(const AttachmentUploadSuccess&) const = default;
};
struct AttachmentUploadFailed {
    bool operator==(const AttachmentUploadFailed&) const = default;
};
struct AttachmentUploadState : std::variant<AttachmentUploading, AttachmentUploadSuccess, AttachmentUploadFailed> {
    using Uploading = AttachmentUploading;
    using Success = AttachmentUploadSuccess;
    using Failure = AttachmentUploadFailed;
    using variant::variant;

    static AttachmentUploadState uploading(double progress) { return Uploading{progress}; }
    static AttachmentUploadState success() { return Success{}; }
    static AttachmentUploadState failure() { return Failure{}; }
    const variant& cases() const { return *this; }
    friend bool operator==(const AttachmentUploadState& a, const AttachmentUploadState& b) { return a.cases() == b.cases(); }
};

// {"progress": p, "runtimeType": "uploading"}, {"runtimeType": "success"}, {"runtimeType": "failure"};
// another "runtimeType" fails with "Invalid union type \"<x>\"!".
kit::Json uploadStateToJson(const AttachmentUploadState& state);
AttachmentUploadState uploadStateFromJson(const kit::Json& json);

// One row of the attachments table.
struct Attachment {
    QString id;
    std::optional<std::int64_t> sequenceId;
    QString ownerId;
    OwnerType ownerType = OwnerType::account;
    QString authorId;
    std::optional<QString> type;
    std::optional<QString> theme;
    QString fileName;
    QString mimeType;
    std::optional<QString> url;
    std::int64_t size = 0;
    std::optional<kit::Json> metadata;  // a JSON object, compared by value
    AttachmentUploadState uploadState = AttachmentUploadSuccess{};
    std::optional<DateTime> deletedAt;

    bool operator==(const Attachment&) const = default;

    static Attachment fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    // The upload state as a nested object, metadata as an object.
    kit::Json toJson() const;
    static Attachment fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

}  // namespace quillane
