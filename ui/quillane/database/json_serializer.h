#pragma once

#include "kit/json/json.h"
#include "ui/quillane/database/attachment.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/link_rows.h"
#include "ui/quillane/database/source_app.h"
#include "ui/quillane/database/task_values.h"
#include "ui/quillane/database/update.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

namespace quillane {

// Throws kit::StateError "Expected <expected>[ under "<key>"], got <value's JSON text>": the error of
// every read of a stored JSON value of the wrong shape.
[[noreturn]] void throwJsonTypeError(const char* key, const char* expected, const kit::Json& value);

// The one value serializer of every row's JSON form: each field's value is written and read
// with the field's type, in the forms the database stores or the JSON objects those stored texts
// encode, so that a value reads back equal in another engine. Stateless; use the one instance,
// `zynDatabaseJson`.
//
// A failing read throws kit::StateError for JSON of the wrong shape (naming the key when one is
// given); the value parsers fail as they state (kit::ArgumentError for a bad date or enum name,
// kit::FormatException for malformed JSON text, kit::StateError for an unknown "runtimeType").
class ZynDatabaseJsonSerializer {
public:
    kit::Json toJson(const DateTime& value) const;
    kit::Json toJson(const zyn::LocalDate& value) const;
    kit::Json toJson(const zyn::UtcDateTime& value) const;
    kit::Json toJson(const ExternalSource& value) const;
    kit::Json toJson(const TaskRepetition& value) const;
    // The source-app lists as the JSON text of their items' objects.
    kit::Json toJson(const std::vector<SourceAppIcon>& value) const;
    kit::Json toJson(const std::vector<SourceAppName>& value) const;
    kit::Json toJson(const std::vector<SourceAppPlatform>& value) const;
    kit::Json toJson(const AttachmentUploadState& value) const;
    kit::Json toJson(OwnerType value) const;
    // The JSON text of the update kind's object.
    kit::Json toJson(const UpdateType& value) const;
    kit::Json toJson(CollaboratorTeamStatus value) const;
    // Whole milliseconds, truncated towards zero.
    kit::Json toJson(std::chrono::microseconds value) const;
    // A rich-text delta, held as its operation list, as the JSON text it is stored as.
    kit::Json deltaToJson(const kit::Json& operations) const;
    kit::Json deltaToJson(const std::optional<kit::Json>& operations) const;
    // An absent value is null.
    template <typename T>
    kit::Json toJson(const std::optional<T>& value) const {
        if (!value) return nullptr;
        return toJson(*value);
    }
    // Texts, numbers, booleans, maps and other lists stay as they are.
    template <typename T>
    kit::Json toJson(const T& value) const {
        return kit::Json(value);
    }

    // The value of type T that the JSON holds. For an optional T, null gives none; for any other
    // T, null fails. `key`, when given, names the value in a failure's message.
    template <typename T>
    T fromJson(const kit::Json& json, const char* key = nullptr) const {
        if constexpr (IsOptional<T>::value) {
            if (json.is_null()) return std::nullopt;
            return fromJson<typename T::value_type>(json, key);
        } else {
            return read(json, key, static_cast<T*>(nullptr));
        }
    }
    // A delta from the JSON text of its operation list.
    kit::Json deltaFromJson(const kit::Json& json, const char* key = nullptr) const;

private:
    template <typename T>
    struct IsOptional : std::false_type {};
    template <typename T>
    struct IsOptional<std::optional<T>> : std::true_type {};

    QString read(const kit::Json& json, const char* key, QString*) const;
    std::int64_t read(const kit::Json& json, const char* key, std::int64_t*) const;
    // An integer reads as the same number.
    double read(const kit::Json& json, const char* key, double*) const;
    bool read(const kit::Json& json, const char* key, bool*) const;
    // ISO-8601 text, or an integer of milliseconds since the epoch giving a local date-time.
    DateTime read(const kit::Json& json, const char* key, DateTime*) const;
    zyn::LocalDate read(const kit::Json& json, const char* key, zyn::LocalDate*) const;
    zyn::UtcDateTime read(const kit::Json& json, const char* key, zyn::UtcDateTime*) const;
    ExternalSource read(const kit::Json& json, const char* key, ExternalSource*) const;
    TaskRepetition read(const kit::Json& json, const char* key, TaskRepetition*) const;
    std::vector<SourceAppIcon> read(const kit::Json& json, const char* key, std::vector<SourceAppIcon>*) const;
    std::vector<SourceAppName> read(const kit::Json& json, const char* key, std::vector<SourceAppName>*) const;
    std::vector<SourceAppPlatform> read(const kit::Json& json, const char* key, std::vector<SourceAppPlatform>*) const;
    std::vector<QString> read(const kit::Json& json, const char* key, std::vector<QString>*) const;
    AttachmentUploadState read(const kit::Json& json, const char* key, AttachmentUploadState*) const;
    OwnerType read(const kit::Json& json, const char* key, OwnerType*) const;
    UpdateType read(const kit::Json& json, const char* key, UpdateType*) const;
    CollaboratorTeamStatus read(const kit::Json& json, const char* key, CollaboratorTeamStatus*) const;
    std::chrono::microseconds read(const kit::Json& json, const char* key, std::chrono::microseconds*) const;
    // Maps and any other JSON, as they are.
    kit::Json read(const kit::Json& json, const char* key, kit::Json*) const;
};

inline constexpr ZynDatabaseJsonSerializer zynDatabaseJson{};

}  // namespace quillane
