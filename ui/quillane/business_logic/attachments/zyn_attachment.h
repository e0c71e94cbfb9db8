#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/attachment.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quillane {

// An attachment as views show it.
struct ZynAttachment {
    QString id;
    QString fileName;
    std::optional<QString> url;
    QString mimeType;
    std::int64_t size = 0;
    // A JSON object; empty when the row has none.
    kit::Json metadata = kit::Json::object();
    AttachmentUploadState uploadState = AttachmentUploadSuccess{};

    // The columns id, file_name, url, size, mime_type, metadata and upload_state of a select.
    static ZynAttachment fromRow(const kit::SqlRow& row);
    // {"id", "fileName", "url", "mimeType", "size", "metadata", "uploadState"}
    kit::Json toJson() const;
    static ZynAttachment fromJson(const kit::Json& json);
    friend bool operator==(const ZynAttachment&, const ZynAttachment&) = default;
};

}  // namespace quillane
