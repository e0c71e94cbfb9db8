#include "ui/quillane/business_logic/account/account_preferences.h"

#include <mutex>

namespace quillane {

namespace {

// The state read last and the text it was read from: the state is read on every account id a
// sync asks for (once per incoming event), and its text changes rarely, so an unchanged text
// gives the state read before instead of being parsed again.
class DecodedAccountState {
public:
    AccountState operator()(const QString& text) {
        {
            const std::lock_guard lock(mutex_);
            if (state_ && text == text_) return *state_;
        }
        // A text that does not read as a state fails here, as it did, and is not kept.
        auto state = AccountState::fromJson(kit::parseJson(text));
        const std::lock_guard lock(mutex_);
        text_ = text;
        state_ = state;
        return state;
    }

private:
    std::mutex mutex_;
    QString text_;
    std::optional<AccountState> state_;
};

}  // namespace

AccountPreference::AccountPreference(std::shared_ptr<StreamingPreferences> preferences)
    : entry_(std::move(preferences), kAccountPreferenceKey, AccountState(),
             [](const AccountState& state) { return kit::dumpJsonText(state.toJson()); },
             [decoded = std::make_shared<DecodedAccountState>()](const QString& text) { return (*decoded)(text); }) {}

}  // namespace quillane
