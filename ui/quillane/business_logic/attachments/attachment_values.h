#pragma once

#include "kit/json/json.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace quillane {

// Why an upload was refused or failed; handed to the callers' failure callbacks.
enum class AttachmentUploadFailure { fileTooLarge, permissionDenied, failed, cannotReachServer };

// "AttachmentUploadFailure.<name>".
QString toString(AttachmentUploadFailure failure);

// The upload size limit: 25 MiB; exactly this many bytes are accepted.
inline constexpr std::int64_t kMaxUploadBytes = 26'214'400;

// JSON objects compared key by key regardless of insertion order (values deeply, numbers by value).
bool jsonDeepEquals(const kit::Json& a, const kit::Json& b);
// Agrees with jsonDeepEquals.
std::size_t jsonDeepHash(const kit::Json& json);

// Fetch the content from this URI (schemes "file", "http", "https", "data").
struct AttachmentUri {
    QUrl url;
    friend bool operator==(const AttachmentUri&, const AttachmentUri&) = default;
};
// The content is already in memory. The bytes compare by identity (the same list object).
struct AttachmentBytes {
    std::shared_ptr<const QByteArray> bytes;
    std::optional<QString> fileName;
    friend bool operator==(const AttachmentBytes&, const AttachmentBytes&) = default;
};
using AttachmentType = std::variant<AttachmentUri, AttachmentBytes>;

// What fetching an AttachmentType yields. `bytes` compares by identity.
struct AttachmentFileInfo {
    QString fileName;
    QString mimeType;
    std::int64_t size = 0;
    std::shared_ptr<const QByteArray> bytes;
    std::optional<kit::Json> metadata;
    std::optional<QString> localUrl;
    friend bool operator==(const AttachmentFileInfo&, const AttachmentFileInfo&) = default;
    // "AttachmentFileInfo{fileName: ..., mimeType: ..., size: ..., metadata: ..., localUrl: ...}"
    QString toString() const;
};

// A built-in avatar: {"attachmentId", "url"}.
struct PredefinedAvatarImage {
    QString attachmentId;
    QString url;
    friend bool operator==(const PredefinedAvatarImage&, const PredefinedAvatarImage&) = default;
    kit::Json toJson() const;
    // Each key required with its type.
    static PredefinedAvatarImage fromJson(const kit::Json& json);
    QString toString() const;
};

// A built-in list cover: {"attachmentId", "isLightTheme", "url"}.
struct PredefinedCoverImage {
    QString attachmentId;
    bool isLightTheme = false;
    QString url;
    friend bool operator==(const PredefinedCoverImage&, const PredefinedCoverImage&) = default;
    kit::Json toJson() const;
    static PredefinedCoverImage fromJson(const kit::Json& json);
    QString toString() const;
};

}  // namespace quillane
