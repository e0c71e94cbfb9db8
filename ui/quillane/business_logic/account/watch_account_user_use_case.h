#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/users/users_repository.h"

#include <memory>
#include <optional>

namespace quillane {

// The signed-in user's row as the users table holds it, nothing while it holds none. The
// account id is read once, when call runs; without a stored account the call fails.
class WatchAccountUserUseCase {
public:
    WatchAccountUserUseCase(std::shared_ptr<UsersRepository> users, std::shared_ptr<AccountRepository> repository)
        : users_(std::move(users)), repository_(std::move(repository)) {}
    kit::Stream<std::optional<User>> call() const { return users_->watchUserById(repository_->accountId()); }

private:
    std::shared_ptr<UsersRepository> users_;
    std::shared_ptr<AccountRepository> repository_;
};

}  // namespace quillane
