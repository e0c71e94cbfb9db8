#include "ui/quillane/business_logic/account/account_preferences.h"

namespace quillane {

AccountPreference::AccountPreference(std::shared_ptr<StreamingPreferences> preferences)
    : entry_(std::move(preferences), kAccountPreferenceKey, AccountState(),
             [](const AccountState& state) { return kit::dumpJsonText(state.toJson()); },
             [](const QString& text) { return AccountState::fromJson(kit::parseJson(text)); }) {}

}  // namespace quillane
