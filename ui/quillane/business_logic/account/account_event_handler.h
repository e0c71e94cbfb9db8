#pragma once

#include "ui/quillane/business_logic/account/account_event.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/users/users_repository.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quillane {

// Applies one account event to the stored account state and the signed-in user's row.
// Settings from the server carry neither sound nor dictation language: those keep their stored
// values unless the event gives them.
class AccountEventHandler {
public:
    // The signed-in user's e-mail address, if known.
    using GetAccountEmail = std::function<QCoro::Task<std::optional<QString>>()>;
    // Signs the user out.
    using Logout = std::function<QCoro::Task<>()>;
    // Drops a cached image, so that it is loaded anew.
    using EvictFromImageCache = std::function<void(const QString& url)>;

    AccountEventHandler(std::shared_ptr<AccountRepository> accountRepository, std::shared_ptr<UsersRepository> usersRepository,
                        GetAccountEmail getAccountEmail, Logout logout, EvictFromImageCache evictFromImageCache);

    // Fails with kit::StateError for a snapshot or sequenceIdChanged without a sequence id.
    QCoro::Task<> call(AccountEvent event);

private:
    void storeSequenceId(const AccountEvent& event);
    std::int64_t requiredSequenceId(const AccountEvent& event) const;
    void mergeSettings(const AccountSettings& incoming);

    std::shared_ptr<AccountRepository> accountRepository_;
    std::shared_ptr<UsersRepository> usersRepository_;
    GetAccountEmail getAccountEmail_;
    Logout logout_;
    EvictFromImageCache evictFromImageCache_;
};

}  // namespace quillane
