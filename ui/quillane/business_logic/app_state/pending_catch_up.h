#pragma once

// The catch-up's steps until they are built over every domain: joining and leaving the sync
// engines' channels and the full sync do nothing yet (each says so in the log), the set-up has
// no steps, and signing out signs out of the authentication service. The composition root
// installs these; the catch-up replaces them with its own implementations of the interfaces.
#include "ui/quillane/business_logic/app_state/connection_use_cases.h"

#include <memory>

namespace quillane {

class AuthService;

class PendingJoinChannelsUseCase final : public JoinChannelsUseCase {
public:
    QCoro::Task<> call() override;
};

class PendingLeaveChannelsUseCase final : public LeaveChannelsUseCase {
public:
    QCoro::Task<> call() override;
};

class PendingSyncWithServerUseCase final : public SyncWithServerUseCase {
public:
    QCoro::Task<> call() override;
};

class PendingSetupUserUseCase final : public SetupUserUseCase {
public:
    void call() override {}
};

class AuthLogoutUseCase final : public LogoutUseCase {
public:
    explicit AuthLogoutUseCase(std::shared_ptr<AuthService> auth) : auth_(std::move(auth)) {}
    QCoro::Task<> call() override;

private:
    std::shared_ptr<AuthService> auth_;
};

}  // namespace quillane
