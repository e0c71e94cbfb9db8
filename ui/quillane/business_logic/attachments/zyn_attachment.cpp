#include "ui/quillane/business_logic/attachments/zyn_attachment.h"

#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json_fields.h"

namespace quillane {

namespace {
constexpr std::string_view kClass = "ZynAttachment";
}

ZynAttachment ZynAttachment::fromRow(const kit::SqlRow& row) {
    ZynAttachment a;
    a.id = row.text(QStringLiteral("id"));
    a.fileName = row.text(QStringLiteral("file_name"));
    a.url = row.textOrNull(QStringLiteral("url"));
    a.size = row.integer(QStringLiteral("size"));
    a.mimeType = row.text(QStringLiteral("mime_type"));
    if (const auto metadata = row.textOrNull(QStringLiteral("metadata"))) a.metadata = kit::parseJson(*metadata);
    a.uploadState = uploadStateFromJson(kit::parseJson(row.text(QStringLiteral("upload_state"))));
    return a;
}

kit::Json ZynAttachment::toJson() const {
    return kit::Json{{"id", id},         {"fileName", fileName}, {"url", url},
                     {"mimeType", mimeType}, {"size", size},     {"metadata", metadata},
                     {"uploadState", uploadStateToJson(uploadState)}};
}

ZynAttachment ZynAttachment::fromJson(const kit::Json& json) {
    ZynAttachment a;
    a.id = kit::readField<QString>(json, "id", kClass);
    a.fileName = kit::readField<QString>(json, "fileName", kClass);
    a.url = kit::readOptionalField<QString>(json, "url", kClass);
    a.mimeType = kit::readField<QString>(json, "mimeType", kClass);
    a.size = kit::readField<std::int64_t>(json, "size", kClass);
    a.metadata = kit::readFieldOr<kit::Json>(json, "metadata", kit::Json::object(), kClass);
    if (!a.metadata.is_object()) {
        throw kit::CheckedFromJsonException(QStringLiteral("ZynAttachment"), QStringLiteral("metadata"), QStringLiteral("Expected a map"));
    }
    a.uploadState = uploadStateFromJson(kit::readField<kit::Json>(json, "uploadState", kClass));
    return a;
}

}  // namespace quillane
