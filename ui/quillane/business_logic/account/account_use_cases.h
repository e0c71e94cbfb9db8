#pragma once

// The use cases through which the application reads and changes the account. Readers go to the
// account repository (a window's answers from its cache); writers build an account event with
// the account's own fields only and hand it to the account sync engine, whose default updater
// fills the id and the time.
#include "ui/quillane/business_logic/account/account_device.h"
#include "ui/quillane/business_logic/account/account_event.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"

#include <functional>
#include <memory>

namespace quillane {

using AccountSyncEngine = SyncEngine<AccountEvent>;

class GetAccountIdUseCase {
public:
    explicit GetAccountIdUseCase(std::shared_ptr<AccountRepository> repository) : repository_(std::move(repository)) {}
    QString call() const { return repository_->accountId(); }

private:
    std::shared_ptr<AccountRepository> repository_;
};

class GetAccountIdOrNullUseCase {
public:
    explicit GetAccountIdOrNullUseCase(std::shared_ptr<AccountRepository> repository) : repository_(std::move(repository)) {}
    std::optional<QString> call() const { return repository_->accountIdOrNull(); }

private:
    std::shared_ptr<AccountRepository> repository_;
};

// The account id, repeated values dropped.
class WatchAccountIdUseCase {
public:
    explicit WatchAccountIdUseCase(std::shared_ptr<AccountRepository> repository) : repository_(std::move(repository)) {}
    kit::Stream<std::optional<QString>> call() const;

private:
    std::shared_ptr<AccountRepository> repository_;
};

// Whether an account id is known, repeated values dropped.
class WatchAccountExistsUseCase {
public:
    explicit WatchAccountExistsUseCase(std::shared_ptr<AccountRepository> repository) : repository_(std::move(repository)) {}
    kit::Stream<bool> call() const;

private:
    std::shared_ptr<AccountRepository> repository_;
};

class WatchAccountSettingsUseCase {
public:
    explicit WatchAccountSettingsUseCase(std::shared_ptr<AccountRepository> repository) : repository_(std::move(repository)) {}
    kit::Stream<std::optional<AccountSettings>> call() const { return repository_->watchAccountSettings(); }

private:
    std::shared_ptr<AccountRepository> repository_;
};

class GetInitialSyncDoneUseCase {
public:
    explicit GetInitialSyncDoneUseCase(std::shared_ptr<AccountRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<bool> call() const { return repository_->getInitialSyncDone(); }

private:
    std::shared_ptr<AccountRepository> repository_;
};

class MarkInitialSyncAsDoneUseCase {
public:
    explicit MarkInitialSyncAsDoneUseCase(std::shared_ptr<AccountRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<> call() const { return repository_->updateInitialSyncDone(true); }

private:
    std::shared_ptr<AccountRepository> repository_;
};

class WatchInitialSyncDoneUseCase {
public:
    explicit WatchInitialSyncDoneUseCase(std::shared_ptr<AccountRepository> repository) : repository_(std::move(repository)) {}
    kit::Stream<bool> call() const { return repository_->watchInitialSyncDone(); }

private:
    std::shared_ptr<AccountRepository> repository_;
};

class WatchBannerIsDismissedUseCase {
public:
    explicit WatchBannerIsDismissedUseCase(std::shared_ptr<AccountRepository> repository) : repository_(std::move(repository)) {}
    kit::Stream<bool> call(QString bannerId) const { return repository_->watchBannerIsDismissed(std::move(bannerId)); }

private:
    std::shared_ptr<AccountRepository> repository_;
};

class DismissBannerUseCase {
public:
    explicit DismissBannerUseCase(std::shared_ptr<AccountSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString bannerId) const;

private:
    std::shared_ptr<AccountSyncEngine> engine_;
};

class ChangeAccountProfileUseCase {
public:
    explicit ChangeAccountProfileUseCase(std::shared_ptr<AccountSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString firstName, QString lastName) const;

private:
    std::shared_ptr<AccountSyncEngine> engine_;
};

// Sends the settings with the given fields replaced, unless every field as passed (a field not
// passed counts as absent) equals the current one.
class ChangeAccountSettingsUseCase {
public:
    struct Arguments {
        std::optional<Appearance> appearance;
        std::optional<bool> lastViewedListsEnabled;
        std::optional<bool> soundEnabled;
        std::optional<QString> talkLanguageCode;
    };
    ChangeAccountSettingsUseCase(std::shared_ptr<AccountSyncEngine> engine, std::shared_ptr<AccountRepository> repository)
        : engine_(std::move(engine)), repository_(std::move(repository)) {}
    QCoro::Task<> call(Arguments arguments) const;

private:
    std::shared_ptr<AccountSyncEngine> engine_;
    std::shared_ptr<AccountRepository> repository_;
};

// Deletes the account on the server: a synchronous send, applied (and so signed out) only once
// the server accepted it; its failures reach the caller.
class DeleteAccountUseCase {
public:
    explicit DeleteAccountUseCase(std::shared_ptr<AccountSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call() const;

private:
    std::shared_ptr<AccountSyncEngine> engine_;
};

// This installation's device: the push token (none without push), now, and "macos".
class GetAccountDeviceUseCase {
public:
    using DeviceToken = std::function<QCoro::Task<std::optional<QString>>()>;
    explicit GetAccountDeviceUseCase(DeviceToken deviceToken) : deviceToken_(std::move(deviceToken)) {}
    QCoro::Task<AccountDevice> call() const;

private:
    DeviceToken deviceToken_;
};

// Registers the device with the account; a device without a push token sends nothing.
class AddDeviceToAccountUseCase {
public:
    AddDeviceToAccountUseCase(std::shared_ptr<AccountSyncEngine> engine, std::shared_ptr<GetAccountDeviceUseCase> device)
        : engine_(std::move(engine)), device_(std::move(device)) {}
    QCoro::Task<> call() const;

private:
    std::shared_ptr<AccountSyncEngine> engine_;
    std::shared_ptr<GetAccountDeviceUseCase> device_;
};

}  // namespace quillane
