/*
 * Holds the listed users and the chosen id, and tells listeners and the opener's callback about
 * changes. The list is replaced as a whole, by the watch or by a finished search; choices go
 * through changeSelectedUserId().
 */
#include "ui/quillane/ui/popovers/users/user_selection_view_model.h"

#include "kit/async/exception.h"

#include <algorithm>

namespace quillane {

UserSelectionViewModel::UserSelectionViewModel(Services services) : services_(std::move(services)) {}

UserSelectionViewModel::~UserSelectionViewModel() { *alive_ = false; }

void UserSelectionViewModel::initialize(SelectionCallback onSelectionChanged, std::optional<QString> selectedUserId) {
    // Thrown before anything is assigned, so a second call leaves the first callback, choice and
    // subscription in place.
    if (initialized_) throw kit::StateError(QStringLiteral("UserSelectionViewModel was already initialized"));
    initialized_ = true;
    onSelectionChanged_ = std::move(onSelectionChanged);
    selectedId_ = std::move(selectedUserId);
    if (!services_.watchUsers) return;
    std::weak_ptr<bool> alive = alive_;
    usersSubscription_ = services_.watchUsers().listen([this, alive](const std::vector<User>& users) {
        if (alive.expired()) return;
        users_ = services_.sortMeFirst ? services_.sortMeFirst(users) : users;
        notifyListeners();
    });
}

QCoro::Task<> UserSelectionViewModel::searchUsers(QString term) {
    if (!services_.searchUsers) co_return;
    // Taken before the await, because the model may be destroyed while the search runs. Afterwards
    // expired() must be tested first: isDisposed() reads the model itself.
    std::weak_ptr<bool> alive = alive_;
    std::vector<User> found;
    try {
        found = co_await services_.searchUsers(std::move(term));
    } catch (...) {
        co_return;
    }
    if (alive.expired() || isDisposed()) co_return;
    users_ = std::move(found);
    notifyListeners();
}

void UserSelectionViewModel::onUserSelected(const QString& userId) {
    if (selectedId_ == userId) return changeSelectedUserId(std::nullopt);
    changeSelectedUserId(userId);
}

void UserSelectionViewModel::clearSelection() {
    // With nothing chosen, neither the listeners nor the callback hear of it.
    if (selectedId_) changeSelectedUserId(std::nullopt);
}

// Listeners are notified before the callback runs, and both already see the new id. The callback
// comes last, so no member is read once it returns.
void UserSelectionViewModel::changeSelectedUserId(std::optional<QString> userId) {
    selectedId_ = std::move(userId);
    notifyListeners();
    if (!onSelectionChanged_) return;
    std::optional<User> user;
    if (selectedId_) {
        const auto it = std::find_if(users_.begin(), users_.end(), [this](const User& u) { return u.id == *selectedId_; });
        if (it != users_.end()) user = *it;
    }
    onSelectionChanged_(user);
}

void UserSelectionViewModel::dispose() {
    // Cancelled first, so that no list reaches a notifier that is already disposed.
    usersSubscription_.cancel();
    DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
