#pragma once

// What the message box under a task's conversation knows of people: whom "@" can mention (the
// signed-in person first, then everybody else in the repository's order) and whom the writer has
// chosen since the last send, and how a text with their names becomes the text sent, each chosen
// name after its "@" written as "@[user:<id>]".

#include "ui/quillane/database/user.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

// Made by make_shared: the people arrive later, for a view model that may be gone.
class MessageInputFieldViewModel final : public zyn::DisposeAwareChangeNotifier,
                                         public std::enable_shared_from_this<MessageInputFieldViewModel> {
public:
    struct Services {
        // The people who can be mentioned, the signed-in one first; a failure leaves nobody.
        std::function<QCoro::Task<std::vector<User>>()> availableUsers;
    };

    explicit MessageInputFieldViewModel(Services services) : services_(std::move(services)) {}

    // Starts reading the people; they are there (and listeners told) once they arrive.
    void initialize();
    const std::vector<User>& availableUsers() const { return availableUsers_; }
    // The people whose display name holds `term` (case and accents folded), in the available order.
    std::vector<User> searchUsers(const QString& term) const;

    // Chosen in the popover: kept in the order chosen, each once.
    void addSelectedUser(const User& user);
    void clearSelectedUsers() { selectedUsers_.clear(); }
    const std::vector<User>& selectedUsers() const { return selectedUsers_; }
    // The ids of everybody chosen since the last send, also those whose name was deleted again.
    QStringList mentionedUuids() const;
    // `text` with the last occurrence of each chosen person's name that follows an "@" replaced by
    // "[user:<id>]" (the "@" kept); earlier occurrences, and a last one without "@", stay as typed.
    QString generateMessageToSend(QString text) const;

private:
    static QCoro::Task<> load(std::weak_ptr<MessageInputFieldViewModel> weak, QCoro::Task<std::vector<User>> reading);

    Services services_;
    std::vector<User> availableUsers_;
    std::vector<User> selectedUsers_;
};

}  // namespace quillane
