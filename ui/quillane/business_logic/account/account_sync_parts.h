#pragma once

#include "ui/quillane/business_logic/account/account_event.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"

#include <memory>

namespace quillane {

// Stamps an outgoing account event with the account id and, unless it is the virtual device
// registration, a time (its own, else now in UTC).
class AccountEventDefaultUpdater {
public:
    explicit AccountEventDefaultUpdater(std::shared_ptr<AccountRepository> accountRepository)
        : accountRepository_(std::move(accountRepository)) {}
    AccountEvent call(const AccountEvent& event) const;

private:
    std::shared_ptr<AccountRepository> accountRepository_;
};

// Whether a change made here whose job has not gone out yet is applied again over what the
// server sends (its snapshot at a device's first sync, an older event): the profile, settings,
// avatar and banner changes, each of which sets a value, so applying one twice changes nothing.
bool accountEventReappliedWhileWaiting(const AccountEvent& event);

// The account's one reference (its id and last sequence id), none before sign-in.
class AccountEventReferencesProvider final : public EventReferencesProvider {
public:
    explicit AccountEventReferencesProvider(std::shared_ptr<AccountRepository> accountRepository)
        : accountRepository_(std::move(accountRepository)) {}
    QCoro::Task<std::vector<EventReference>> getReferences() override;

private:
    std::shared_ptr<AccountRepository> accountRepository_;
};

// Forgets the account's sequence id, so its events are asked for from the start.
class AccountDeleter final : public ResourceDeleter {
public:
    AccountDeleter(std::shared_ptr<EventConsistencyChecker> checker, std::shared_ptr<AccountRepository> accountRepository)
        : ResourceDeleter(std::move(checker)), accountRepository_(std::move(accountRepository)) {}
    QCoro::Task<> deletePermanently(QString uuid) override;

private:
    std::shared_ptr<AccountRepository> accountRepository_;
};

}  // namespace quillane
