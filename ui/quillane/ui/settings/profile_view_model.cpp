/*
 * Holds an editable copy of the account's user and passes changes on to the services. Records from
 * the stream and local name edits meet in one shared State, which a delayed save also holds, so
 * that save does not depend on the view model. Changes to what is shown end in notify, which tells
 * the owner's callback first and then the added listeners.
 */
#include "ui/quillane/ui/settings/profile_view_model.h"

#include "kit/async/detached.h"

#include <chrono>
#include <vector>

namespace quillane {

ProfileViewModel::ProfileViewModel(Services services) : services_(std::move(services)) {}

ProfileViewModel::~ProfileViewModel() {
    *alive_ = false;
    subscription_ = {};
}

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

// Listeners added through addListener stay registered and a pending name save is not cancelled;
// only the stream and the owner's callback go.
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
    // Text of spaces alone counts as empty. It is still stored, so the field and the record agree,
    // but it schedules no save.
    const bool invalid = text.trimmed().isEmpty();
    name = text;
    (first ? s.firstInvalid : s.lastInvalid) = invalid;
    if (!invalid && services_.namesDebouncer) {
        // The closure holds the state and a copy of the service instead of this, which lets it run
        // after the view model is destroyed.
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

QCoro::Task<> ProfileViewModel::changeAvatar() {
    if (!services_.changeAvatar) co_return;
    const std::weak_ptr<bool> alive = alive_;
    uploadingAvatar_ = true;
    notify();
    std::function<void(AttachmentUploadFailure)> show = services_.showUploadFailure;
    std::function<void(AttachmentUploadFailure)> onFailed = [show](AttachmentUploadFailure failure) {
        if (show) show(failure);
    };
    // The error is kept rather than thrown on at once, so the uploading flag is cleared before the
    // awaiting caller sees it.
    std::exception_ptr error;
    try {
        QCoro::Task<> changing = services_.changeAvatar(std::move(onFailed));
        co_await std::move(changing);
    } catch (...) {
        error = std::current_exception();
    }
    // The overlay ends in every case; an error still reaches whoever awaits.
    if (!alive.expired()) {
        uploadingAvatar_ = false;
        notify();
    }
    if (error) std::rethrow_exception(error);
}

void ProfileViewModel::deleteUserAccount() {
    if (services_.deleteAccount) kit::startDetached(services_.deleteAccount());
}

kit::Subscription ProfileViewModel::addListener(std::function<void()> listener) {
    // Ids are not reused, so ending an old subscription cannot remove a newer listener.
    const int id = nextListener_++;
    (*listeners_)[id] = std::move(listener);
    // Weak, so a subscription may outlive the view model and then does nothing.
    std::weak_ptr<std::map<int, std::function<void()>>> listeners = listeners_;
    return kit::Subscription([listeners, id] {
        if (auto l = listeners.lock()) l->erase(id);
    });
}

void ProfileViewModel::notify() {
    if (onChanged_) onChanged_();
    // A copy: a listener may add or remove listeners while it is told.
    const auto listeners = listeners_;
    // Ids are gathered first and looked up again one by one. With 0, 1 and 2 registered, if 0
    // removes 1 and adds 3, then 1 is skipped, 2 is told and 3 waits for the next round.
    std::vector<int> ids;
    for (const auto& [id, listener] : *listeners) ids.push_back(id);
    for (int id : ids) {
        const auto it = listeners->find(id);
        if (it == listeners->end()) continue;
        // Called through a copy, because a listener that removes itself would otherwise destroy
        // the function while it runs.
        const std::function<void()> listener = it->second;
        listener();
    }
}

}  // namespace quillane
