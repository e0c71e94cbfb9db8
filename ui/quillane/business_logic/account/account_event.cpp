/*
 * Converts account events to and from JSON and copies, names and prints them. Each case that has
 * fields gets a to_json and from_json pair for its own keys, and the union table picks the pair by
 * case and handles the tag. toJson and fromJson add the common fields around that, and the printed
 * text is made from the JSON. A case's own keys are required, while the common ones may be absent.
 */
#include "ui/quillane/business_logic/account/account_event.h"

#include "kit/json/json_fields.h"
#include "kit/json/json_union.h"
#include "ui/quillane/business_logic/event_sourcing/event_json_fields.h"

namespace quillane {

namespace {

constexpr std::string_view kClassName = "AccountEvent";

// The wrappers below fix kClassName as the class passed to the shared readers, so the from_json
// functions give only the object and the key.
const kit::Json* valueOf(const kit::Json& json, std::string_view key) { return event_json::valueOf(json, key); }
[[noreturn]] void wrongType(std::string_view key, const char* expected) { event_json::wrongType(kClassName, key, expected); }
std::optional<QString> optionalText(const kit::Json& json, std::string_view key) {
    return event_json::optionalText(kClassName, json, key);
}
QString requiredText(const kit::Json& json, std::string_view key) { return event_json::requiredText(kClassName, json, key); }

AccountSettings requiredSettings(const kit::Json& json, std::string_view key) {
    const kit::Json* value = valueOf(json, key);
    // A missing key and a value of another kind, null included, fail alike, so
    // AccountSettings::fromJson is only ever handed an object.
    if (!value || !value->is_object()) wrongType(key, "an object");
    return AccountSettings::fromJson(*value);
}

using event_json::optionalJson;
using event_json::textList;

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
// The fields are filled one by one, so a bad key leaves the earlier ones already assigned in the
// target.
void from_json(const kit::Json& json, AccountEvent::Snapshot& c) {
    c.firstName = requiredText(json, "firstName");
    c.lastName = requiredText(json, "lastName");
    c.avatarUrl = requiredText(json, "avatarUrl");
    c.accountSettings = requiredSettings(json, "accountSettings");
    c.dismissedBannerIds = event_json::requiredTextList(kClassName, json, "dismissedBannerIds");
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

// Types and names are paired by position: DeviceAdded is the third type and takes the third name,
// "deviceAdded". Reorder or extend both lists together, since the names are also the tags in
// stored JSON. SequenceIdChanged and Deleted have no fields and therefore no conversion pair
// above.
inline constexpr kit::JsonUnion<AccountEvent::Snapshot, AccountEvent::SequenceIdChanged, AccountEvent::DeviceAdded,
                                AccountEvent::ProfileChanged, AccountEvent::SettingsChanged, AccountEvent::AvatarChanged,
                                AccountEvent::Deleted, AccountEvent::BannerDismissed>
    kAccountEventJson{kClassName,
                      {"snapshot", "sequenceIdChanged", "deviceAdded", "profileChanged", "settingsChanged", "avatarChanged",
                       "deleted", "bannerDismissed"}};

}  // namespace

AccountEvent::AccountEvent(Case event, QString id, std::optional<std::int64_t> sequenceId, std::optional<zyn::UtcDateTime> timestamp,
                           std::optional<QString> origin, std::optional<QString> actorId)
    : EventCommonFields(std::move(id), sequenceId, std::move(timestamp), std::move(origin), std::move(actorId)), event_(std::move(event)) {}

QString AccountEvent::caseName() const {
    // The view carries its own length and need not end in a null character, so the size is passed
    // along.
    const std::string_view name = kAccountEventJson.caseName(event_);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

AccountEvent AccountEvent::copyWith(const Changes& changes) const {
    // Only the common fields can differ in the copy: Changes has no member for the case, so the
    // event itself carries over as it is.
    AccountEvent copy = *this;
    copy.applyCommonChanges(changes);
    return copy;
}

kit::Json AccountEvent::toJson() const {
    kit::Json json = kit::Json::object();
    // The snapshot alone writes actor and time before the sequence id.
    event_json::writeCommonFields(json, id_, origin_, sequenceId_, actorId_, timestamp_, std::holds_alternative<Snapshot>(event_));
    const kit::Json own = kAccountEventJson.toJson(event_);
    // The case's keys go in after the common fields, so a new case field that reused a common key
    // would overwrite that value.
    for (const auto& [key, value] : own.items()) json[key] = value;
    return json;
}

AccountEvent AccountEvent::fromJson(const kit::Json& json) {
    // The case is read first, so an unknown tag fails before any common field is looked at.
    Case event = kAccountEventJson.fromJson(json);
    AccountEvent result(std::move(event));
    // The id is a plain string and not an optional, so an absent one becomes empty; an absent
    // origin or actor stays nullopt.
    result.id_ = optionalText(json, "id").value_or(QString());
    result.origin_ = optionalText(json, "origin");
    result.sequenceId_ = event_json::optionalSequenceId(kClassName, json);
    result.actorId_ = optionalText(json, "actorId");
    result.timestamp_ = event_json::optionalTimestamp(kClassName, json);
    return result;
}

// Since the text comes from toJson, a field added there shows up here too.
QString AccountEvent::toString() const { return event_json::eventText(baseName(), caseName(), toJson()); }

}  // namespace quillane
