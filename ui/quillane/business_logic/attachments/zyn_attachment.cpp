/*
 * Builds attachment values from SQL rows or from JSON, writes them back to JSON and derives the
 * figures and texts shown for them. Both ways in hand the upload state to the same converter;
 * fromRow first parses the JSON text kept in its columns, while fromJson throws when the size or
 * the metadata has the wrong kind. Equality, hash and toString cover the same seven fields, so a
 * new field has to be added to all three as well as to the conversions.
 */
#include "ui/quillane/business_logic/attachments/zyn_attachment.h"

#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json_fields.h"
#include "ui/quillane/business_logic/attachments/attachment_values.h"

#include <cmath>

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
    // A null column leaves the empty object that the field starts with.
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
    if (!json.contains("size") || !json["size"].is_number()) {
        throw kit::CheckedFromJsonException(QStringLiteral("ZynAttachment"), QStringLiteral("size"), QStringLiteral("Expected a number"));
    }
    // A fraction is cut toward zero: 2048.0 gives 2048 and 12.9 gives 12. Whole numbers do not
    // pass through double, which cannot hold all integers above 2^53 exactly.
    a.size = json["size"].is_number_float() ? std::int64_t(std::trunc(json["size"].get<double>())) : json["size"].get<std::int64_t>();
    a.metadata = kit::readFieldOr<kit::Json>(json, "metadata", kit::Json::object(), kClass);
    // An explicit null counts as a missing key, so metadata ends up as an object either way; a
    // list, text or number is refused below.
    if (a.metadata.is_null()) a.metadata = kit::Json::object();
    if (!a.metadata.is_object()) {
        throw kit::CheckedFromJsonException(QStringLiteral("ZynAttachment"), QStringLiteral("metadata"), QStringLiteral("Expected a map"));
    }
    a.uploadState = uploadStateFromJson(kit::readField<kit::Json>(json, "uploadState", kClass));
    return a;
}

bool ZynAttachment::isImage() const { return mimeType.startsWith(QLatin1String("image/")); }

// "archive.tar.gz" gives "GZ", "README" gives "README", and a name that ends in a dot gives an
// empty text.
QString ZynAttachment::extension() const {
    const auto dot = fileName.lastIndexOf(u'.');
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toUpper();
}

// 1023 gives "1023 B", 1536 is 1.5 and gives "2 KB", and 2560 is 2.5 and gives "3 KB". The unit is
// chosen before rounding, so 1048575 prints as "1024 KB", not "1 MB".
QString ZynAttachment::humanizedSize() const {
    if (size < 1024) return QString::number(size) + QStringLiteral(" B");
    // Half up, as the other platforms print it (printf would give 2 for 2.5).
    const auto whole = [](double x) { return QString::number(static_cast<std::int64_t>(std::floor(x + 0.5))); };
    if (size < 1024 * 1024) return whole(double(size) / 1024) + QStringLiteral(" KB");
    return whole(double(size) / 1024 / 1024) + QStringLiteral(" MB");
}

// An upload still at 0.0 answers false here, although its state is Uploading.
bool ZynAttachment::uploading() const {
    const auto* state = std::get_if<AttachmentUploadState::Uploading>(&uploadState);
    return state && state->progress != 0.0;
}

double ZynAttachment::uploadProgress() const {
    if (const auto* state = std::get_if<AttachmentUploadState::Uploading>(&uploadState)) return state->progress;
    return std::holds_alternative<AttachmentUploadState::Success>(uploadState) ? 1.0 : 0.0;
}

namespace {

QString stateText(const AttachmentUploadState& state) {
    if (const auto* u = std::get_if<AttachmentUploadState::Uploading>(&state))
        return QStringLiteral("AttachmentUploadState.uploading(progress: %1)").arg(QString::fromStdString(kit::formatDouble(u->progress)));
    if (std::holds_alternative<AttachmentUploadState::Success>(state)) return QStringLiteral("AttachmentUploadState.success()");
    return QStringLiteral("AttachmentUploadState.failure()");
}

}  // namespace

QString ZynAttachment::toString() const {
    return QStringLiteral("ZynAttachment{id: %1, fileName: %2, url: %3, mimeType: %4, size: %5, metadata: %6, uploadState: %7}")
        .arg(id, fileName, url.value_or(QStringLiteral("null")), mimeType)
        .arg(size)
        .arg(kit::dumpJsonText(metadata), stateText(uploadState));
}

// Mixes in the fields that operator== compares, since equal values must hash alike. A missing url
// counts as 1, and the explicit seed 0 keeps QHash's per-process seed out of the result.
std::size_t ZynAttachment::hash() const {
    std::size_t h = qHash(id, 0);
    for (std::size_t part : {std::size_t(qHash(fileName, 0)), url ? std::size_t(qHash(*url, 0)) : std::size_t(1), std::size_t(qHash(mimeType, 0)),
                             std::hash<std::int64_t>{}(size), jsonDeepHash(metadata), jsonDeepHash(uploadStateToJson(uploadState))})
        h = h * 31 + part;
    return h;
}

bool operator==(const ZynAttachment& a, const ZynAttachment& b) {
    return a.id == b.id && a.fileName == b.fileName && a.url == b.url && a.mimeType == b.mimeType && a.size == b.size &&
           jsonDeepEquals(a.metadata, b.metadata) && a.uploadState == b.uploadState;
}

}  // namespace quillane
