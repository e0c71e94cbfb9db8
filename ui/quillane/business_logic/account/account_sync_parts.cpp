/*
 * Connects the generic event sync to the account repository, which supplies the id stamped on
 * outgoing events and the sequence id that sync requests start from.
 */
#include "ui/quillane/business_logic/account/account_sync_parts.h"

namespace quillane {

AccountEvent AccountEventDefaultUpdater::call(const AccountEvent& event) const {
    std::optional<zyn::UtcDateTime> timestamp;
    if (!event.isVirtual()) timestamp = event.timestamp().value_or(zyn::UtcDateTime::now());
    return event.copyWith({.id = accountRepository_->accountId(), .timestamp = timestamp});
}

bool accountEventReappliedWhileWaiting(const AccountEvent& event) {
    return event.as<AccountEvent::ProfileChanged>() || event.as<AccountEvent::SettingsChanged>() || event.as<AccountEvent::AvatarChanged>() ||
           event.as<AccountEvent::BannerDismissed>();
}

QCoro::Task<std::vector<EventReference>> AccountEventReferencesProvider::getReferences() {
    // Asked for as an optional because accountId() can throw while no id is set.
    const auto id = accountRepository_->accountIdOrNull();
    if (!id) co_return {};
    co_return std::vector<EventReference>{EventReference{*id, accountRepository_->sequenceId()}};
}

QCoro::Task<> AccountDeleter::deletePermanently(QString uuid) {
    // Reset before the base deletion is awaited, so getReferences() already reports 0 while that
    // deletion is still under way.
    accountRepository_->setSequenceId(0);
    co_await ResourceDeleter::deletePermanently(std::move(uuid));
}

}  // namespace quillane
