/*
 * Loads the people once per initialize call, filters them by a typed term, and rewrites chosen
 * names as user tokens for sending. Search, choice and rewriting are separate steps:
 * generateMessageToSend looks only at selectedUsers_, and neither it nor mentionedUuids clears
 * that list.
 */
#include "ui/quillane/ui/message/message_input_field_view_model.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/utils/fuzzy_value.h"

#include <algorithm>
#include <memory>

namespace quillane {

namespace {

// Trimmed, so a missing first or last name leaves no stray space that would keep the name from
// matching the text.
QString nameOf(const User& user) { return (user.firstName + QLatin1Char(' ') + user.lastName).trimmed(); }

}  // namespace

void MessageInputFieldViewModel::initialize() {
    if (services_.availableUsers) kit::startDetached(load(weak_from_this(), services_.availableUsers()));
}

QCoro::Task<> MessageInputFieldViewModel::load(std::weak_ptr<MessageInputFieldViewModel> weak, QCoro::Task<std::vector<User>> reading) {
    std::vector<User> users;
    try {
        users = co_await std::move(reading);
    } catch (...) {
        // Nobody to mention: the popover finds nobody and the token is cancelled.
        co_return;
    }
    // The field (and its view model) may be gone before the people arrive.
    const std::shared_ptr<MessageInputFieldViewModel> self = weak.lock();
    // Static with a weak pointer, so the pending read doesn't keep the view model alive.
    if (!self || self->isDisposed()) co_return;
    self->availableUsers_ = std::move(users);
    self->notifyListeners();
}

std::vector<User> MessageInputFieldViewModel::searchUsers(const QString& term) const {
    std::vector<User> found;
    for (const User& user : availableUsers_)
        if (FuzzyValue(nameOf(user)).matches(term)) found.push_back(user);
    return found;
}

void MessageInputFieldViewModel::addSelectedUser(const User& user) {
    // Compared by id, so two people with the same name can both be chosen.
    const bool known = std::any_of(selectedUsers_.begin(), selectedUsers_.end(), [&](const User& u) { return u.id == user.id; });
    if (!known) selectedUsers_.push_back(user);
}

QStringList MessageInputFieldViewModel::mentionedUuids() const {
    QStringList ids;
    for (const User& user : selectedUsers_) ids << user.id;
    return ids;
}

QString MessageInputFieldViewModel::generateMessageToSend(QString text) const {
    for (const User& user : selectedUsers_) {
        const QString name = nameOf(user);
        if (name.isEmpty()) continue;
        const qsizetype at = text.lastIndexOf(name);
        // -1 means not found, and at 0 no "@" can precede. In "Hi @Ann Lee" the name is at 4 and
        // "@" at 3, so id 7 gives "Hi @[user:7]".
        if (at <= 0 || text.at(at - 1) != QLatin1Char('@')) continue;
        text = text.left(at) + QStringLiteral("[user:") + user.id + QLatin1Char(']') + text.mid(at + name.size());
    }
    return text;
}

}  // namespace quillane
