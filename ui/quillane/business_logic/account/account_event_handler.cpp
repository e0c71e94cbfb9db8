/*
 * Dispatches on the event's case and writes the result to the account repository and the users
 * repository. A snapshot and a bare sequence change must carry a sequence id, while the other
 * stored changes record one only if it is present. Deletion does nothing but sign out, and a
 * device registration falls through every branch. Settings pass through a merge with the stored
 * ones instead of replacing them outright.
 */
#include "ui/quillane/business_logic/account/account_event_handler.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"

namespace quillane {

AccountEventHandler::AccountEventHandler(std::shared_ptr<AccountRepository> accountRepository,
                                         std::shared_ptr<UsersRepository> usersRepository, GetAccountEmail getAccountEmail,
                                         Logout logout, EvictFromImageCache evictFromImageCache)
    : accountRepository_(std::move(accountRepository)),
      usersRepository_(std::move(usersRepository)),
      getAccountEmail_(std::move(getAccountEmail)),
      logout_(std::move(logout)),
      evictFromImageCache_(std::move(evictFromImageCache)) {}

QCoro::Task<> AccountEventHandler::call(AccountEvent event) {
    // The event is taken by value and so lives in the coroutine frame, which keeps the pointers
    // from as() valid across the co_awaits below.
    if (const auto* snapshot = event.as<AccountEvent::Snapshot>()) {
        mergeSettings(snapshot->accountSettings);
        // Detached, so the snapshot does not wait for this write; the single-banner branch awaits
        // the same call.
        kit::startDetached(accountRepository_->addDismissedBannerIds(snapshot->dismissedBannerIds));
        // Throws when the id is absent, in which case the user row below is not written.
        accountRepository_->setSequenceId(requiredSequenceId(event));
        const auto email = co_await getAccountEmail_();
        User user;
        user.id = event.id();
        user.email = email.value_or(QString());
        user.firstName = snapshot->firstName;
        user.lastName = snapshot->lastName;
        user.photoUrl = snapshot->avatarUrl;
        user.status = UserStatus::active;
        co_await usersRepository_->upsert(std::move(user));
    } else if (event.as<AccountEvent::SequenceIdChanged>()) {
        accountRepository_->setSequenceId(requiredSequenceId(event));
    } else if (const auto* profile = event.as<AccountEvent::ProfileChanged>()) {
        storeSequenceId(event);
        UserUpdate names{profile->firstName, profile->lastName, std::nullopt};
        co_await usersRepository_->update(event.id(), std::move(names));
    } else if (const auto* settings = event.as<AccountEvent::SettingsChanged>()) {
        storeSequenceId(event);
        mergeSettings(settings->settings);
    } else if (const auto* avatar = event.as<AccountEvent::AvatarChanged>()) {
        storeSequenceId(event);
        // The event carries only the picture, so both names are passed as nullopt.
        UserUpdate photo{std::nullopt, std::nullopt, avatar->avatarUrl};
        co_await usersRepository_->update(event.id(), std::move(photo));
        // Matters when a picture was replaced under an unchanged URL, where the cached copy would
        // otherwise stay in use.
        evictFromImageCache_(avatar->avatarUrl);
    } else if (event.as<AccountEvent::Deleted>()) {
        co_await logout_();
    } else if (const auto* banner = event.as<AccountEvent::BannerDismissed>()) {
        storeSequenceId(event);
        QStringList ids{banner->bannerId};
        co_await accountRepository_->addDismissedBannerIds(std::move(ids));
    }
    // A device registration changes nothing here.
}

void AccountEventHandler::storeSequenceId(const AccountEvent& event) {
    if (event.sequenceId()) accountRepository_->setSequenceId(*event.sequenceId());
}

std::int64_t AccountEventHandler::requiredSequenceId(const AccountEvent& event) const {
    if (!event.sequenceId()) throw kit::StateError(QStringLiteral("The account event has no sequence id: ") + event.toString());
    return *event.sequenceId();
}

void AccountEventHandler::mergeSettings(const AccountSettings& incoming) {
    const AccountSettings stored = accountRepository_->accountSettings();
    AccountSettings merged = incoming;
    // This tests whether a value is present, not whether it is true: an incoming false replaces a
    // stored true, while an incoming nullopt keeps it. Appearance and the last-viewed-lists flag
    // always come from the event.
    if (!merged.soundEnabled) merged.soundEnabled = stored.soundEnabled;
    if (!merged.talkLanguageCode) merged.talkLanguageCode = stored.talkLanguageCode;
    accountRepository_->setAccountSettings(merged);
}

}  // namespace quillane
