#pragma once

#include "ui/quillane/business_logic/account/account_state.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"

#include <memory>

namespace quillane {

inline const QString kAccountPreferenceKey = QStringLiteral("account");
// The lists the signed-in account shared with someone, by id, as a JSON list of texts.
inline const QString kAccountSharedListsPreferenceKey = QStringLiteral("account_shared_list_ids");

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

// The entry "account_shared_list_ids": the ids of the lists this account shared, in the order
// they were first shared; none by default.
class AccountSharedListsPreference {
public:
    explicit AccountSharedListsPreference(std::shared_ptr<StreamingPreferences> preferences);

    // A stored text that is not a list of texts fails with kit::FormatException.
    QStringList getIds() const { return entry_.getValue(); }
    bool setIds(const QStringList& ids) { return entry_.setValue(ids); }
    bool clear() { return entry_.clear(); }

private:
    Preference<QStringList> entry_;
};

// The account's preferences, made once over the server's streaming preferences.
struct AccountSharedPreferences {
    explicit AccountSharedPreferences(std::shared_ptr<StreamingPreferences> preferences)
        : account(std::make_shared<AccountPreference>(preferences)),
          sharedLists(std::make_shared<AccountSharedListsPreference>(std::move(preferences))) {}

    std::shared_ptr<AccountPreference> account;
    std::shared_ptr<AccountSharedListsPreference> sharedLists;
};

}  // namespace quillane
