/*
 * Holds the failures shared by the IpcOptional templates and the serializers for dates and
 * rich-text deltas, which check the JSON's shape before converting it.
 */
#include "ui/quillane/database/ipc_optional.h"

namespace quillane {

namespace detail {

void throwNotPresent() { throw kit::StateError(QStringLiteral("Tried to access .value of IpcOptional that is not present.")); }

void throwBadMap(const kit::Json& map) {
    throw kit::StateError(QStringLiteral("Not an IpcOptional map of that type: %1").arg(kit::dumpJsonText(map)));
}

// Reached at run time, and only when there is a value to convert: an absent or null optional
// passes through toMap without a serializer.
void throwNeedsSerializer() { throw kit::StateError(QStringLiteral("This IpcOptional value needs a serializer")); }

}  // namespace detail

IpcOptionalSerializer<DateTime> dateTimeIpcOptionalSerializer() {
    return {[](const DateTime& value) { return kit::Json(converters::dateTimeToSql(value)); },
            [](const kit::Json& json) {
                if (!json.is_string()) detail::throwBadMap(json);
                return converters::dateTimeFromSql(QString::fromStdString(json.get<std::string>()));
            }};
}

IpcOptionalSerializer<kit::Delta> deltaIpcOptionalSerializer() {
    return {[](const kit::Delta& delta) { return delta.toJson(); },
            [](const kit::Json& json) {
                // One item that is no object fails the whole list: [{"insert": "a"}, 3] is refused
                // before Delta sees it, and the error shows the full list.
                if (!json.is_array()) detail::throwBadMap(json);
                for (const auto& op : json) {
                    if (!op.is_object()) detail::throwBadMap(json);
                }
                return kit::Delta::fromJson(json);
            }};
}

}  // namespace quillane
