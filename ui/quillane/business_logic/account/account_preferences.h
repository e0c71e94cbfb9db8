#pragma once

#include "ui/quillane/business_logic/account/account_state.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"

#include <memory>

namespace quillane {

inline const QString kAccountPreferenceKey = QStringLiteral("account");

// The one entry "account": the state as its JSON text, the empty state by default.
class AccountPreference {
public:
    explicit AccountPreference(std::shared_ptr<StreamingPreferences> preferences);

    // The stored state, or the empty one. A stored text that does not read as a state fails
    // with kit::FormatException.
    AccountState getState() const { return entry_.getValue(); }
    // False when the store failed; nothing changed then.
    bool setState(const AccountState& state) { return entry_.setValue(state); }
    bool clear() { return entry_.clear(); }
    // The current state at once, then each stored state unequal to the one before.
    kit::Stream<AccountState> watch() const { return entry_.watch(); }

private:
    Preference<AccountState> entry_;
};

// The account's preferences, made once over the server's streaming preferences.
struct AccountSharedPreferences {
    explicit AccountSharedPreferences(std::shared_ptr<StreamingPreferences> preferences)
        : account(std::make_shared<AccountPreference>(std::move(preferences))) {}

    std::shared_ptr<AccountPreference> account;
};

}  // namespace quillane
