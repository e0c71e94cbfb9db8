/*
 * Turns failed field reads into CheckedFromJsonException, which carries the class name and key
 * beside the message. The templates in json_fields.h call requireObject first, then look up the
 * key, and end in throwMissingField or, when nlohmann's conversion throws, in throwFieldError.
 */
#include "kit/json/json_fields.h"

namespace kit {
namespace {

QString text(std::string_view view) {
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

}  // namespace

CheckedFromJsonException::CheckedFromJsonException(QString className, QString key, QString message)
    : Exception(std::move(message)), className_(std::move(className)), key_(std::move(key)) {}

QString CheckedFromJsonException::typeName() const { return QStringLiteral("CheckedFromJsonException"); }

namespace detail {

void throwFieldError(std::string_view className, std::string_view key, const char* problem) {
    // nlohmann prefixes its messages with "[json.exception.type_error.302] "; keep the sentence.
    std::string_view message(problem);
    if (const auto end = message.find("] "); message.starts_with("[json.exception.") && end != message.npos) {
        // Skips the bracket and the space: "[json.exception.type_error.302] type must be string"
        // leaves "type must be string". A message without the prefix stays whole.
        message.remove_prefix(end + 2);
    }
    throw CheckedFromJsonException(text(className), text(key), text(message));
}

void throwMissingField(std::string_view className, std::string_view key) {
    throw CheckedFromJsonException(text(className), text(key),
                                   QStringLiteral("Required keys are missing: %1.").arg(text(key)));
}

void requireObject(const Json& json, std::string_view className, std::string_view key) {
    // Json::find on a non-object just returns end(), so without this check an array would be
    // reported as a missing key.
    if (!json.is_object()) {
        throw CheckedFromJsonException(text(className), text(key),
                                       QStringLiteral("Expected a JSON object, found %1").arg(QString::fromUtf8(json.type_name())));
    }
}

}  // namespace detail
}  // namespace kit
