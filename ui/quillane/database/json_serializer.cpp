/*
 * Converts the database's typed values to JSON and back, refusing JSON of the wrong shape before a
 * parser sees it. Writing picks a toJson overload by the value's type, and many of them hand over
 * to a converter for that type. Reading enters through the header's fromJson, which strips
 * optionals and selects a read overload with a typed null pointer. Those overloads check the JSON
 * kind, often through textOf or objectOf, and report a mismatch through throwJsonTypeError. No
 * state is held, so calls may come in any order.
 */
#include "ui/quillane/database/json_serializer.h"

#include "kit/async/exception.h"

namespace quillane {

// A null key leaves the middle part empty. With key "title", expected "a text" and the value 5 the
// message is: Expected a text under "title", got 5.
[[noreturn]] void throwJsonTypeError(const char* key, const char* expected, const kit::Json& value) {
    const QString where = key ? QStringLiteral(" under \"%1\"").arg(QLatin1String(key)) : QString();
    // All three texts go in through one arg call, so a %1 or %2 inside the dumped JSON stays as it
    // is instead of being filled by a later argument.
    throw kit::StateError(QStringLiteral("Expected %1%2, got %3").arg(QLatin1String(expected), where, kit::dumpJsonText(value)));
}

namespace {

// The caller passes the wording because the list reader reports a bad item as part of a list. JSON
// null is not a string and fails too.
QString textOf(const kit::Json& json, const char* key, const char* expected) {
    if (!json.is_string()) throwJsonTypeError(key, expected, json);
    return QString::fromStdString(json.get<std::string>());
}

// Hands back the reference it was given, without a copy, so the result lives only as long as the
// caller's JSON.
const kit::Json& objectOf(const kit::Json& json, const char* key) {
    if (!json.is_object()) throwJsonTypeError(key, "a JSON object", json);
    return json;
}

}  // namespace

kit::Json ZynDatabaseJsonSerializer::toJson(const DateTime& value) const { return converters::dateTimeToSql(value); }
kit::Json ZynDatabaseJsonSerializer::toJson(const zyn::LocalDate& value) const { return value.toString(); }
kit::Json ZynDatabaseJsonSerializer::toJson(const zyn::UtcDateTime& value) const { return value.toIso8601String(); }
kit::Json ZynDatabaseJsonSerializer::toJson(const ExternalSource& value) const { return externalSourceToJson(value); }
kit::Json ZynDatabaseJsonSerializer::toJson(const TaskRepetition& value) const { return taskRepetitionToJson(value); }
kit::Json ZynDatabaseJsonSerializer::toJson(const std::vector<SourceAppIcon>& value) const {
    return sourceAppIconsToSql(value);
}
kit::Json ZynDatabaseJsonSerializer::toJson(const std::vector<SourceAppName>& value) const {
    return sourceAppNamesToSql(value);
}
kit::Json ZynDatabaseJsonSerializer::toJson(const std::vector<SourceAppPlatform>& value) const {
    return sourceAppPlatformsToSql(value);
}
kit::Json ZynDatabaseJsonSerializer::toJson(const AttachmentUploadState& value) const { return uploadStateToJson(value); }
kit::Json ZynDatabaseJsonSerializer::toJson(OwnerType value) const { return converters::ownerTypeName(value); }
kit::Json ZynDatabaseJsonSerializer::toJson(const UpdateType& value) const { return UpdateTypeTypeConverter::toSql(value); }
kit::Json ZynDatabaseJsonSerializer::toJson(CollaboratorTeamStatus value) const { return collaboratorTeamStatusName(value); }
// Anything below a millisecond is lost: 1,999 microseconds are written as 1. The matching read
// must use the same resolution.
kit::Json ZynDatabaseJsonSerializer::toJson(std::chrono::microseconds value) const {
    return converters::durationToSql(value, converters::Resolution::milliseconds);
}
kit::Json ZynDatabaseJsonSerializer::deltaToJson(const kit::Json& operations) const { return converters::deltaToSql(operations); }
kit::Json ZynDatabaseJsonSerializer::deltaToJson(const std::optional<kit::Json>& operations) const {
    // No delta gives JSON null, which deltaFromJson refuses as it needs a text, so a caller
    // reading an optional delta has to test for null first.
    if (!operations) return nullptr;
    return deltaToJson(*operations);
}

// Separate from fromJson because a delta is held as kit::Json, and the read overload for that type
// returns the JSON untouched rather than parsing its text.
kit::Json ZynDatabaseJsonSerializer::deltaFromJson(const kit::Json& json, const char* key) const {
    return converters::deltaFromSql(textOf(json, key, "a text"));
}

// The unnamed pointer here and in the other overloads is null and serves only to select the
// overload by type; it must not be dereferenced.
QString ZynDatabaseJsonSerializer::read(const kit::Json& json, const char* key, QString*) const {
    return textOf(json, key, "a text");
}

// A floating-point number fails even when whole, so 3.0 is refused while 3 is read.
std::int64_t ZynDatabaseJsonSerializer::read(const kit::Json& json, const char* key, std::int64_t*) const {
    if (!json.is_number_integer()) throwJsonTypeError(key, "an integer", json);
    return json.get<std::int64_t>();
}

double ZynDatabaseJsonSerializer::read(const kit::Json& json, const char* key, double*) const {
    if (!json.is_number()) throwJsonTypeError(key, "a number", json);
    return json.get<double>();
}

bool ZynDatabaseJsonSerializer::read(const kit::Json& json, const char* key, bool*) const {
    if (!json.is_boolean()) throwJsonTypeError(key, "a boolean", json);
    return json.get<bool>();
}

DateTime ZynDatabaseJsonSerializer::read(const kit::Json& json, const char* key, DateTime*) const {
    if (json.is_string()) return converters::dateTimeFromSql(QString::fromStdString(json.get<std::string>()));
    // Integers count milliseconds and the factory takes microseconds, hence the factor: 1,500
    // becomes 1,500,000.
    if (json.is_number_integer()) return zyn::LocalDateTime::fromMicrosecondsSinceEpoch(json.get<std::int64_t>() * 1000);
    throwJsonTypeError(key, "a date-time", json);
}

zyn::LocalDate ZynDatabaseJsonSerializer::read(const kit::Json& json, const char* key, zyn::LocalDate*) const {
    return zyn::LocalDateSerializer::fromJson(textOf(json, key, "a text"));
}

zyn::UtcDateTime ZynDatabaseJsonSerializer::read(const kit::Json& json, const char* key, zyn::UtcDateTime*) const {
    return zyn::UtcDateTimeSerializer::fromJson(textOf(json, key, "a text"));
}

ExternalSource ZynDatabaseJsonSerializer::read(const kit::Json& json, const char* key, ExternalSource*) const {
    return externalSourceFromJson(objectOf(json, key));
}

TaskRepetition ZynDatabaseJsonSerializer::read(const kit::Json& json, const char* key, TaskRepetition*) const {
    return taskRepetitionFromJson(objectOf(json, key));
}

std::vector<SourceAppIcon> ZynDatabaseJsonSerializer::read(const kit::Json& json, const char* key,
                                                           std::vector<SourceAppIcon>*) const {
    return sourceAppIconsFromSql(textOf(json, key, "a text"));
}

std::vector<SourceAppName> ZynDatabaseJsonSerializer::read(const kit::Json& json, const char* key,
                                                           std::vector<SourceAppName>*) const {
    return sourceAppNamesFromSql(textOf(json, key, "a text"));
}

std::vector<SourceAppPlatform> ZynDatabaseJsonSerializer::read(const kit::Json& json, const char* key,
                                                               std::vector<SourceAppPlatform>*) const {
    return sourceAppPlatformsFromSql(textOf(json, key, "a text"));
}

std::vector<QString> ZynDatabaseJsonSerializer::read(const kit::Json& json, const char* key, std::vector<QString>*) const {
    if (!json.is_array()) throwJsonTypeError(key, "a list of texts", json);
    std::vector<QString> out;
    out.reserve(json.size());
    // Items are checked with the list's key: ["a", 5] under "tags" fails with Expected a list of
    // texts under "tags", got 5. An empty array gives an empty vector.
    for (const auto& item : json) out.push_back(textOf(item, key, "a list of texts"));
    return out;
}

AttachmentUploadState ZynDatabaseJsonSerializer::read(const kit::Json& json, const char* key, AttachmentUploadState*) const {
    return uploadStateFromJson(objectOf(json, key));
}

OwnerType ZynDatabaseJsonSerializer::read(const kit::Json& json, const char* key, OwnerType*) const {
    return converters::ownerTypeFromName(textOf(json, key, "a text"));
}

UpdateType ZynDatabaseJsonSerializer::read(const kit::Json& json, const char* key, UpdateType*) const {
    return UpdateTypeTypeConverter::fromSql(textOf(json, key, "a text"));
}

CollaboratorTeamStatus ZynDatabaseJsonSerializer::read(const kit::Json& json, const char* key, CollaboratorTeamStatus*) const {
    return collaboratorTeamStatusFromName(textOf(json, key, "a text"));
}

std::chrono::microseconds ZynDatabaseJsonSerializer::read(const kit::Json& json, const char* key,
                                                          std::chrono::microseconds*) const {
    // The cast picks the integer overload, so a wrong kind fails there as "an integer". A stored 1
    // comes back as 1,000 microseconds.
    return converters::durationFromSql(read(json, key, static_cast<std::int64_t*>(nullptr)),
                                       converters::Resolution::milliseconds);
}

// Accepts any JSON, null included, so this read never throws a shape error and has no use for the
// key.
kit::Json ZynDatabaseJsonSerializer::read(const kit::Json& json, const char*, kit::Json*) const { return json; }

}  // namespace quillane
