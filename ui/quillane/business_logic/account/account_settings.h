#pragma once

#include "kit/json/json.h"

#include <QString>

#include <optional>

namespace quillane {

// The colour scheme of the UI, stored and sent by its name.
enum class Appearance { light, dark, blackout, systemPreference };

QString appearanceName(Appearance appearance);
// The member of that exact name, or nothing.
std::optional<Appearance> appearanceNamed(const QString& name);
// "Appearance.<name>".
QString toString(Appearance appearance);

// The account's synchronised settings.
struct AccountSettings {
    Appearance appearance = Appearance::systemPreference;
    bool lastViewedListsEnabled = false;
    // Absent: not chosen.
    std::optional<bool> soundEnabled;
    std::optional<QString> talkLanguageCode;

    friend bool operator==(const AccountSettings&, const AccountSettings&) = default;

    // What the repositories give while the account holds no settings.
    static AccountSettings defaults() { return {}; }

    // {"appearance", "lastViewedListsEnabled", "soundEnabled", "talkLanguageCode"}, absent
    // values as null.
    kit::Json toJson() const;
    // Fails with kit::FormatException when "appearance" is no member's name or
    // "lastViewedListsEnabled" is no boolean (or the optional keys hold another type).
    static AccountSettings fromJson(const kit::Json& json);
    QString toString() const;
};

}  // namespace quillane
