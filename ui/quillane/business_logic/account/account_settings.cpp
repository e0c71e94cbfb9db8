/*
 * Converts the account settings to and from JSON and to a readable text. One table links each
 * appearance to its name and serves both directions, so what toJson() writes, fromJson() can read
 * back. Reading is strict about the two required keys and lenient about the two optional ones,
 * where a missing key and null both mean not chosen.
 */
#include "ui/quillane/business_logic/account/account_settings.h"

#include "kit/async/exception.h"

#include <array>

namespace quillane {

namespace {

// A new member needs a row here and a larger array size. Without the row its name would be empty,
// and fromJson() would reject the settings written with it.
constexpr std::array<std::pair<Appearance, const char*>, 4> kAppearances = {{{Appearance::light, "light"},
                                                                            {Appearance::dark, "dark"},
                                                                            {Appearance::blackout, "blackout"},
                                                                            {Appearance::systemPreference, "systemPreference"}}};

// Being noreturn, it ends the reading at the failed check, so the lines after a check may rely on
// it. The exception carries the whole settings object as text, not just the bad value.
[[noreturn]] void badSettings(const kit::Json& json, const char* problem) {
    throw kit::FormatException(QStringLiteral("Invalid account settings: ") + QString::fromLatin1(problem), kit::dumpJsonText(json));
}

// Keeps the three states apart: true, false and null for not chosen.
QString optionalText(const std::optional<bool>& flag) {
    return flag ? (*flag ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
}

}  // namespace

QString appearanceName(Appearance appearance) {
    for (const auto& [member, name] : kAppearances) {
        if (member == appearance) return QString::fromLatin1(name);
    }
    // Reached only for a value that has no row in the table.
    return {};
}

std::optional<Appearance> appearanceNamed(const QString& name) {
    for (const auto& [member, text] : kAppearances) {
        // The comparison is case-sensitive: "dark" gives Appearance::dark, "Dark" gives nothing.
        if (name == QLatin1String(text)) return member;
    }
    return std::nullopt;
}

QString toString(Appearance appearance) { return QStringLiteral("Appearance.") + appearanceName(appearance); }

kit::Json AccountSettings::toJson() const {
    kit::Json json = kit::Json::object();
    json["appearance"] = appearanceName(appearance);
    json["lastViewedListsEnabled"] = lastViewedListsEnabled;
    // An absent value is written as an explicit null, so all four keys are present in the output.
    json["soundEnabled"] = soundEnabled ? kit::Json(*soundEnabled) : kit::Json(nullptr);
    json["talkLanguageCode"] = talkLanguageCode ? kit::Json(*talkLanguageCode) : kit::Json(nullptr);
    return json;
}

AccountSettings AccountSettings::fromJson(const kit::Json& json) {
    if (!json.is_object()) badSettings(json, "not an object");
    AccountSettings settings;
    const auto appearance = json.find("appearance");
    if (appearance == json.end() || !appearance->is_string()) badSettings(json, "appearance");
    const auto member = appearanceNamed(QString::fromStdString(appearance->get<std::string>()));
    // A text that names no member is refused instead of falling back to the default appearance.
    if (!member) badSettings(json, "appearance");
    settings.appearance = *member;
    const auto lastViewed = json.find("lastViewedListsEnabled");
    if (lastViewed == json.end() || !lastViewed->is_boolean()) badSettings(json, "lastViewedListsEnabled");
    settings.lastViewedListsEnabled = lastViewed->get<bool>();
    // A present value of the wrong type still fails: null leaves the flag absent, false sets it,
    // and 0 is refused.
    if (const auto sound = json.find("soundEnabled"); sound != json.end() && !sound->is_null()) {
        if (!sound->is_boolean()) badSettings(json, "soundEnabled");
        settings.soundEnabled = sound->get<bool>();
    }
    if (const auto code = json.find("talkLanguageCode"); code != json.end() && !code->is_null()) {
        if (!code->is_string()) badSettings(json, "talkLanguageCode");
        settings.talkLanguageCode = QString::fromStdString(code->get<std::string>());
    }
    return settings;
}

QString AccountSettings::toString() const {
    // The free toString must be qualified, because the member of the same name hides it here.
    // Passing all four texts to one arg() call fills the places in a single pass, so a "%1" inside
    // the language code stays as it is.
    return QStringLiteral("AccountSettings(appearance: %1, lastViewedListsEnabled: %2, soundEnabled: %3, talkLanguageCode: %4)")
        .arg(quillane::toString(appearance), lastViewedListsEnabled ? QStringLiteral("true") : QStringLiteral("false"),
             optionalText(soundEnabled), talkLanguageCode.value_or(QStringLiteral("null")));
}

}  // namespace quillane
