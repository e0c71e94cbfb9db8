#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/attachment.h"

#include <QString>

#include <cstddef>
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

    // The MIME type begins with "image/".
    bool isImage() const;
    // The file name after its last ".", in upper case (the whole name without a ".").
    QString extension() const;
    // "<n> B" below 1024, else whole KB below 1 MiB, else whole MB; halves round up.
    QString humanizedSize() const;
    // Uploading with a progress other than 0.0.
    bool uploading() const;
    // The uploading progress; 1.0 for success, 0.0 for failure.
    double uploadProgress() const;
    // "ZynAttachment{id: ..., ..., uploadState: ...}"
    QString toString() const;
    std::size_t hash() const;
    // Metadata compares as a map, regardless of key order.
    friend bool operator==(const ZynAttachment& a, const ZynAttachment& b);
};

}  // namespace quillane
