#pragma once

// Wiping the signed-out user's local data.
#include "ui/quillane/business_logic/app_state/catch_up_use_cases.h"

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

class AuthRepository;
class ErrorReportingService;
class LocalNotificationsService;
class PushNotificationsService;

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

// The clean-up after sign-out: the push token's deletion and the local data's clearing (the
// account state among it) run together and are both awaited, then every scheduled notification
// is cancelled, then the reported user is forgotten. Every step runs even when one before it
// failed; the call then fails with the first failure.
class ClearAccountUseCase {
public:
    ClearAccountUseCase(std::function<QCoro::Task<>()> clearData, std::shared_ptr<PushNotificationsService> push,
                        std::shared_ptr<ErrorReportingService> errorReporting, std::shared_ptr<LocalNotificationsService> notifications)
        : clearData_(std::move(clearData)), push_(std::move(push)), errorReporting_(std::move(errorReporting)), notifications_(std::move(notifications)) {}
    QCoro::Task<> call() const;

private:
    std::function<QCoro::Task<>()> clearData_;
    std::shared_ptr<PushNotificationsService> push_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::shared_ptr<LocalNotificationsService> notifications_;
};

}  // namespace quillane
