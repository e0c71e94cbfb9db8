/*
 * Turns the attachment value types into readable text and JSON and back, and compares JSON deeply.
 * Reading goes through checked getters that throw kit::CheckedFromJsonException with the class and
 * the key, so fromJson yields a complete value or throws. jsonDeepEquals and jsonDeepHash form a
 * pair: values that compare equal must hash alike, so a change to one needs a matching change to
 * the other.
 */
#include "ui/quillane/business_logic/attachments/attachment_values.h"

#include "kit/json/checked_from_json_exception.h"

#include <QHash>

#include <array>

namespace quillane {

namespace {

QString text(const kit::Json& json) { return json.is_null() ? QStringLiteral("null") : kit::dumpJsonText(json); }
QString text(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }

const kit::Json& required(const kit::Json& json, const char* key, const char* className, bool (kit::Json::*isType)() const noexcept,
                          const char* expected) {
    // The order of the tests counts: the key is read only once the value is known to be an object
    // holding it. The result refers into `json` and must not outlive it.
    if (!json.is_object() || !json.contains(key) || !(json[key].*isType)()) {
        throw kit::CheckedFromJsonException(QString::fromLatin1(className), QString::fromLatin1(key),
                                            QStringLiteral("Expected ") + QString::fromLatin1(expected));
    }
    return json[key];
}

QString requiredText(const kit::Json& json, const char* key, const char* className) {
    return QString::fromStdString(required(json, key, className, &kit::Json::is_string, "a string").get<std::string>());
}

}  // namespace

QString toString(AttachmentUploadFailure failure) {
    // Indexed by the enumerator's value, so the names must stand in the enum's order:
    // permissionDenied is 1 and picks the second name. A new enumerator needs its name and a
    // larger array here.
    static constexpr std::array<const char*, 4> kNames{"fileTooLarge", "permissionDenied", "failed", "cannotReachServer"};
    return QStringLiteral("AttachmentUploadFailure.") + QString::fromLatin1(kNames[std::size_t(failure)]);
}

bool jsonDeepEquals(const kit::Json& a, const kit::Json& b) {
    if (a.is_object() && b.is_object()) {
        // With equal sizes, finding each key of `a` in `b` proves the key sets are the same, so
        // `b` needs no pass of its own.
        if (a.size() != b.size()) return false;
        for (const auto& [key, value] : a.items()) {
            const auto other = b.find(key);
            if (other == b.end() || !jsonDeepEquals(value, *other)) return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!jsonDeepEquals(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

std::size_t jsonDeepHash(const kit::Json& json) {
    // Order-free for objects, so that equal maps hash alike.
    if (json.is_object()) {
        std::size_t h = 0x9e37;
        // XOR gives the same result in whatever order the keys come. Each key is first mixed with
        // its own value, so {"a":1,"b":2} and {"a":2,"b":1} normally differ.
        for (const auto& [key, value] : json.items()) h ^= qHash(QString::fromStdString(key), 0) * 31 + jsonDeepHash(value);
        return h;
    }
    if (json.is_array()) {
        std::size_t h = 7;
        for (const auto& value : json) h = h * 31 + jsonDeepHash(value);
        return h;
    }
    // 1 and 1.0 are equal by value, so both are hashed as the double 1.0; hashing their text could
    // tell them apart.
    if (json.is_number()) return std::hash<double>{}(json.get<double>());
    return std::hash<std::string>{}(kit::dumpJson(json));
}

QString AttachmentFileInfo::toString() const {
    return QStringLiteral("AttachmentFileInfo{fileName: %1, mimeType: %2, size: %3, metadata: %4, localUrl: %5}")
        .arg(fileName, mimeType)
        .arg(size)
        .arg(metadata ? text(*metadata) : QStringLiteral("null"), text(localUrl));
}

kit::Json PredefinedAvatarImage::toJson() const { return kit::Json{{"attachmentId", attachmentId}, {"url", url}}; }

PredefinedAvatarImage PredefinedAvatarImage::fromJson(const kit::Json& json) {
    constexpr const char* kClass = "PredefinedAvatarImage";
    // Braced initialisers run left to right, so a bad attachmentId is reported before a bad url.
    return PredefinedAvatarImage{requiredText(json, "attachmentId", kClass), requiredText(json, "url", kClass)};
}

QString PredefinedAvatarImage::toString() const {
    return QStringLiteral("PredefinedAvatarImage{attachmentId: %1, url: %2}").arg(attachmentId, url);
}

kit::Json PredefinedCoverImage::toJson() const {
    return kit::Json{{"attachmentId", attachmentId}, {"isLightTheme", isLightTheme}, {"url", url}};
}

PredefinedCoverImage PredefinedCoverImage::fromJson(const kit::Json& json) {
    constexpr const char* kClass = "PredefinedCoverImage";
    PredefinedCoverImage image;
    image.attachmentId = requiredText(json, "attachmentId", kClass);
    image.isLightTheme = required(json, "isLightTheme", kClass, &kit::Json::is_boolean, "a boolean").get<bool>();
    image.url = requiredText(json, "url", kClass);
    return image;
}

QString PredefinedCoverImage::toString() const {
    return QStringLiteral("PredefinedCoverImage{attachmentId: %1, isLightTheme: %2, url: %3}")
        .arg(attachmentId, isLightTheme ? QStringLiteral("true") : QStringLiteral("false"), url);
}

}  // namespace quillane
