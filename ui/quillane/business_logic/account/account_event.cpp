#include "ui/quillane/business_logic/account/account_event.h"

#include "kit/json/json_fields.h"
#include "kit/json/json_union.h"

#include <cmath>

namespace quillane {

namespace {

constexpr std::string_view kClassName = "AccountEvent";

[[noreturn]] void wrongType(std::string_view key, const char* expected) {
    throw kit::CheckedFromJsonException(QString::fromLatin1(kClassName.data(), qsizetype(kClassName.size())),
                                        QString::fromLatin1(key.data(), qsizetype(key.size())),
                                        QStringLiteral("Expected ") + QString::fromLatin1(expected));
}

const kit::Json* valueOf(const kit::Json& json, std::string_view key) {
    const auto it = json.find(key);
    return it == json.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> optionalText(const kit::Json& json, std::string_view key) {
    const kit::Json* value = valueOf(json, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) wrongType(key, "a string");
    return QString::fromStdString(value->get<std::string>());
}

QString requiredText(const kit::Json& json, std::string_view key) {
    auto text = optionalText(json, key);
    if (!text) wrongType(key, "a string");
    return *text;
}

std::optional<std::int64_t> optionalSequenceId(const kit::Json& json) {
    const kit::Json* value = valueOf(json, "sequenceId");
    if (!value) return std::nullopt;
    if (!value->is_number()) wrongType("sequenceId", "a number");
    if (!value->is_number_float()) return value->get<std::int64_t>();
    const double number = value->get<double>();
    if (!std::isfinite(number)) wrongType("sequenceId", "a finite number");
    return static_cast<std::int64_t>(std::trunc(number));
}

std::optional<zyn::UtcDateTime> optionalTimestamp(const kit::Json& json) {
    const auto text = optionalText(json, "timestamp");
    if (!text) return std::nullopt;
    try {
        return zyn::UtcDateTime::fromIso8601String(*text);
    } catch (const kit::ArgumentError& e) {
        throw kit::FormatException(e.message(), *text);
    }
}

AccountSettings requiredSettings(const kit::Json& json, std::string_view key) {
    const kit::Json* value = valueOf(json, key);
    if (!value || !value->is_object()) wrongType(key, "an object");
    return AccountSettings::fromJson(*value);
}

kit::Json textList(const QStringList& texts) {
    kit::Json list = kit::Json::array();
    for (const QString& text : texts) list.push_back(text);
    return list;
}

kit::Json optionalJson(const std::optional<QString>& text) { return text ? kit::Json(*text) : kit::Json(nullptr); }

}  // namespace

// The cases' own keys, for the union's tag handling.
void to_json(kit::Json& json, const AccountEvent::Snapshot& c) {
    json = kit::Json::object();
    json["firstName"] = c.firstName;
    json["lastName"] = c.lastName;
    json["avatarUrl"] = c.avatarUrl;
    json["accountSettings"] = c.accountSettings.toJson();
    json["dismissedBannerIds"] = textList(c.dismissedBannerIds);
}
void from_json(const kit::Json& json, AccountEvent::Snapshot& c) {
    c.firstName = requiredText(json, "firstName");
    c.lastName = requiredText(json, "lastName");
    c.avatarUrl = requiredText(json, "avatarUrl");
    c.accountSettings = requiredSettings(json, "accountSettings");
    const kit::Json* ids = valueOf(json, "dismissedBannerIds");
    if (!ids || !ids->is_array()) wrongType("dismissedBannerIds", "a list of strings");
    for (const auto& id : *ids) {
        if (!id.is_string()) wrongType("dismissedBannerIds", "a list of strings");
        c.dismissedBannerIds.push_back(QString::fromStdString(id.get<std::string>()));
    }
}
void to_json(kit::Json& json, const AccountEvent::DeviceAdded& c) {
    json = kit::Json::object();
    json["deviceId"] = c.deviceId;
    json["platform"] = c.platform;
}
void from_json(const kit::Json& json, AccountEvent::DeviceAdded& c) {
    c.deviceId = requiredText(json, "deviceId");
    c.platform = requiredText(json, "platform");
}
void to_json(kit::Json& json, const AccountEvent::ProfileChanged& c) {
    json = kit::Json::object();
    json["firstName"] = c.firstName;
    json["lastName"] = c.lastName;
}
void from_json(const kit::Json& json, AccountEvent::ProfileChanged& c) {
    c.firstName = requiredText(json, "firstName");
    c.lastName = requiredText(json, "lastName");
}
void to_json(kit::Json& json, const AccountEvent::SettingsChanged& c) { json = kit::Json{{"settings", c.settings.toJson()}}; }
void from_json(const kit::Json& json, AccountEvent::SettingsChanged& c) { c.settings = requiredSettings(json, "settings"); }
void to_json(kit::Json& json, const AccountEvent::AvatarChanged& c) { json = kit::Json{{"avatarUrl", c.avatarUrl}}; }
void from_json(const kit::Json& json, AccountEvent::AvatarChanged& c) { c.avatarUrl = requiredText(json, "avatarUrl"); }
void to_json(kit::Json& json, const AccountEvent::BannerDismissed& c) { json = kit::Json{{"bannerId", c.bannerId}}; }
void from_json(const kit::Json& json, AccountEvent::BannerDismissed& c) { c.bannerId = requiredText(json, "bannerId"); }

namespace {

inline constexpr kit::JsonUnion<AccountEvent::Snapshot, AccountEvent::SequenceIdChanged, AccountEvent::DeviceAdded,
                                AccountEvent::ProfileChanged, AccountEvent::SettingsChanged, AccountEvent::AvatarChanged,
                                AccountEvent::Deleted, AccountEvent::BannerDismissed>
    kAccountEventJson{kClassName,
                      {"snapshot", "sequenceIdChanged", "deviceAdded", "profileChanged", "settingsChanged", "avatarChanged",
                       "deleted", "bannerDismissed"}};

QString jsonText(const kit::Json& value) { return value.is_string() ? QString::fromStdString(value.get<std::string>()) : kit::dumpJsonText(value); }

}  // namespace

AccountEvent::AccountEvent(Case event, QString id, std::optional<std::int64_t> sequenceId, std::optional<zyn::UtcDateTime> timestamp,
                           std::optional<QString> origin, std::optional<QString> actorId)
    : id_(std::move(id)),
      origin_(std::move(origin)),
      sequenceId_(sequenceId),
      actorId_(std::move(actorId)),
      timestamp_(std::move(timestamp)),
      event_(std::move(event)) {}

QString AccountEvent::caseName() const {
    const std::string_view name = kAccountEventJson.caseName(event_);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

AccountEvent AccountEvent::copyWith(const Changes& changes) const {
    AccountEvent copy = *this;
    if (changes.id) copy.id_ = *changes.id;
    if (changes.origin) copy.origin_ = *changes.origin;
    if (changes.sequenceId) copy.sequenceId_ = *changes.sequenceId;
    if (changes.actorId) copy.actorId_ = *changes.actorId;
    if (changes.timestamp) copy.timestamp_ = *changes.timestamp;
    return copy;
}

kit::Json AccountEvent::toJson() const {
    kit::Json json = kit::Json::object();
    const kit::Json sequence = sequenceId_ ? kit::Json(*sequenceId_) : kit::Json(nullptr);
    const kit::Json time = timestamp_ ? kit::Json(timestamp_->toIso8601String()) : kit::Json(nullptr);
    json["id"] = id_;
    json["origin"] = optionalJson(origin_);
    // The snapshot alone writes actor and time before the sequence id.
    if (std::holds_alternative<Snapshot>(event_)) {
        json["actorId"] = optionalJson(actorId_);
        json["timestamp"] = time;
        json["sequenceId"] = sequence;
    } else {
        json["sequenceId"] = sequence;
        json["actorId"] = optionalJson(actorId_);
        json["timestamp"] = time;
    }
    const kit::Json own = kAccountEventJson.toJson(event_);
    for (const auto& [key, value] : own.items()) json[key] = value;
    return json;
}

AccountEvent AccountEvent::fromJson(const kit::Json& json) {
    Case event = kAccountEventJson.fromJson(json);
    AccountEvent result(std::move(event));
    result.id_ = optionalText(json, "id").value_or(QString());
    result.origin_ = optionalText(json, "origin");
    result.sequenceId_ = optionalSequenceId(json);
    result.actorId_ = optionalText(json, "actorId");
    result.timestamp_ = optionalTimestamp(json);
    return result;
}

QString AccountEvent::toString() const {
    QStringList fields;
    const kit::Json json = toJson();
    for (const auto& [key, value] : json.items()) {
        if (key == kit::kRuntimeTypeKey) continue;
        fields.push_back(QString::fromStdString(key) + QStringLiteral(": ") + (value.is_null() ? QStringLiteral("null") : jsonText(value)));
    }
    return QStringLiteral("AccountEvent.") + caseName() + QStringLiteral("(") + fields.join(QStringLiteral(", ")) + QStringLiteral(")");
}

}  // namespace quillane
