#include "ui/quillane/ui/settings/profile_view_model.h"

#include "kit/async/detached.h"

#include <chrono>

namespace quillane {

ProfileViewModel::ProfileViewModel(Services services) : services_(std::move(services)) {}

ProfileViewModel::~ProfileViewModel() { subscription_ = {}; }

std::shared_ptr<kit::Debouncer> ProfileViewModel::makeNamesDebouncer() {
    return std::make_shared<kit::Debouncer>(std::chrono::seconds(2));
}

void ProfileViewModel::initialize(std::function<void()> onChanged) {
    onChanged_ = std::move(onChanged);
    subscription_ = {};
    if (!services_.watchUser) return;
    std::weak_ptr<State> state = state_;
    kit::StreamListener<std::optional<User>> listener;
    listener.onData = [this, state](const std::optional<User>& user) {
        auto s = state.lock();
        if (!s || !user) return;
        s->user = *user;
        notify();
    };
    subscription_ = services_.watchUser().listen(std::move(listener));
}

void ProfileViewModel::dispose() {
    subscription_ = {};
    onChanged_ = {};
}

void ProfileViewModel::modifyFirstName(const QString& text) { modifyName(true, text); }
void ProfileViewModel::modifyLastName(const QString& text) { modifyName(false, text); }

void ProfileViewModel::modifyName(bool first, const QString& text) {
    State& s = *state_;
    // Edits before the first record arrives have nothing to apply to.
    if (!s.user) return;
    QString& name = first ? s.user->firstName : s.user->lastName;
    if (text == name) return;
    const bool invalid = text.trimmed().isEmpty();
    name = text;
    (first ? s.firstInvalid : s.lastInvalid) = invalid;
    if (!invalid && services_.namesDebouncer) {
        std::shared_ptr<State> state = state_;
        auto change = services_.changeProfile;
        services_.namesDebouncer->call([state, change] {
            // The field that was cleared since holds no name to send.
            if (!state->user || state->firstInvalid || state->lastInvalid || !change) return;
            kit::startDetached(change(state->user->firstName, state->user->lastName));
        });
    }
    notify();
}

void ProfileViewModel::setAllowAccountDeletion(std::optional<bool> allow) {
    if (!allow) return;
    allowDeletion_ = *allow;
    notify();
}

void ProfileViewModel::deleteUserAccount() {
    if (services_.deleteAccount) kit::startDetached(services_.deleteAccount());
}

void ProfileViewModel::notify() {
    if (onChanged_) onChanged_();
}

}  // namespace quillane
