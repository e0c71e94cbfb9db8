#pragma once

// The people the assignee popover lists (the signed-in user first) and the chosen one. It
// writes nothing: the choice, or none, goes to the opener's callback.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/database/user.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class UserSelectionViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    struct Services {
        // Every user (no service accounts), again whenever the list changes.
        std::function<kit::Stream<std::vector<User>>()> watchUsers;
        // The signed-in user first, the others by display name.
        std::function<std::vector<User>(std::vector<User>)> sortMeFirst;
        // Users whose name contains the term, or the one found by a whole e-mail address.
        std::function<QCoro::Task<std::vector<User>>(QString term)> searchUsers;
    };
    using SelectionCallback = std::function<void(const std::optional<User>& user)>;

    explicit UserSelectionViewModel(Services services);
    ~UserSelectionViewModel() override;

    // Once per instance: a second call fails with StateError.
    void initialize(SelectionCallback onSelectionChanged, std::optional<QString> selectedUserId);

    const std::vector<User>& allUsers() const { return users_; }
    const std::optional<QString>& selectedUserId() const { return selectedId_; }

    // A failed search leaves the users as they were.
    QCoro::Task<> searchUsers(QString term);
    // Choosing the chosen user again means nobody.
    void onUserSelected(const QString& userId);
    void clearSelection();

    void dispose() override;

private:
    void changeSelectedUserId(std::optional<QString> userId);

    Services services_;
    bool initialized_ = false;
    std::vector<User> users_;
    std::optional<QString> selectedId_;
    SelectionCallback onSelectionChanged_;
    kit::Subscription usersSubscription_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
