#pragma once

// Wiping the signed-out user's local data.
#include "ui/quillane/business_logic/app_state/catch_up_use_cases.h"

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

class AuthRepository;

// Starts emptying the image cache, then empties the database and the preferences
// (AuthRepository::emptyDatabase), then clears each repository in the order given. Every step
// runs even when an earlier one failed, so that a failure never leaves the signed-out user's
// data for the next one; the call then fails with the first failure.
class ClearDataUseCase {
public:
    ClearDataUseCase(std::shared_ptr<AuthRepository> auth, std::function<void()> emptyImageCache, std::vector<NamedStep> clears)
        : auth_(std::move(auth)), emptyImageCache_(std::move(emptyImageCache)), clears_(std::move(clears)) {}
    QCoro::Task<> call();

private:
    std::shared_ptr<AuthRepository> auth_;
    std::function<void()> emptyImageCache_;
    std::vector<NamedStep> clears_;
};

}  // namespace quillane
