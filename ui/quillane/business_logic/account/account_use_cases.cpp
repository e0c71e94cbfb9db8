/*
 * Turns account actions into events for the sync engine and account questions into repository
 * streams. No function here writes to the repository itself: a writer builds its event, awaits the
 * engine, and lets the engine's exceptions pass to its own caller. Changing settings also reads
 * the repository first, to merge the arguments into complete settings.
 */
#include "ui/quillane/business_logic/account/account_use_cases.h"

#include "kit/async/stream_operators.h"
#include "ui/zyn_utils/host_platform.h"

namespace quillane {

kit::Stream<std::optional<QString>> WatchAccountIdUseCase::call() const { return kit::distinct(repository_->watchAccountId()); }

kit::Stream<bool> WatchAccountExistsUseCase::call() const {
    // Mapping comes before distinct, so an id changing from "a" to "b" gives true twice and the
    // second is dropped.
    return kit::distinct(kit::map(repository_->watchAccountId(), [](const std::optional<QString>& id) { return id.has_value(); }));
}

QCoro::Task<> DismissBannerUseCase::call(QString bannerId) const {
    AccountEvent event(AccountEvent::BannerDismissed{std::move(bannerId)});
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> ChangeAccountProfileUseCase::call(QString firstName, QString lastName) const {
    AccountEvent event(AccountEvent::ProfileChanged{std::move(firstName), std::move(lastName)});
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> ChangeAccountSettingsUseCase::call(Arguments arguments) const {
    const std::optional<AccountSettings> stored = repository_->storedAccountSettings();
    const AccountSettings current = stored.value_or(AccountSettings::defaults());
    if (arguments.appearance == current.appearance && arguments.lastViewedListsEnabled == current.lastViewedListsEnabled &&
        arguments.soundEnabled == current.soundEnabled && arguments.talkLanguageCode == current.talkLanguageCode) {
        co_return;
    }
    // The event carries complete settings, so this starts from the current ones and overwrites
    // only what was passed. The order matters: a lastViewedListsEnabled of false passed by the
    // caller is applied after the true set for missing settings, and so wins.
    AccountSettings next = current;
    // Over no settings at all the sidebar shows Recent (it reads the absent setting as on): a
    // change made then, of the appearance say, keeps it on instead of writing the default's off.
    if (!stored) next.lastViewedListsEnabled = true;
    if (arguments.appearance) next.appearance = *arguments.appearance;
    if (arguments.lastViewedListsEnabled) next.lastViewedListsEnabled = *arguments.lastViewedListsEnabled;
    if (arguments.soundEnabled) next.soundEnabled = arguments.soundEnabled;
    if (arguments.talkLanguageCode) next.talkLanguageCode = arguments.talkLanguageCode;
    AccountEvent event(AccountEvent::SettingsChanged{next});
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> DeleteAccountUseCase::call() const {
    AccountEvent event(AccountEvent::Deleted{});
    co_await engine_->sendSynchronousEvent(std::move(event));
}

QCoro::Task<AccountDevice> GetAccountDeviceUseCase::call() const {
    // Taken before the token is awaited, so a slow token does not shift the device's time.
    const zyn::UtcDateTime now = zyn::UtcDateTime::now();
    std::optional<QString> token = co_await deviceToken_();
    co_return AccountDevice{std::move(token), now, zyn::hostPlatform().operatingSystem};
}

QCoro::Task<> AddDeviceToAccountUseCase::call() const {
    const AccountDevice device = co_await device_->call();
    if (!device.deviceId) co_return;
    AccountEvent event(AccountEvent::DeviceAdded{*device.deviceId, device.platform});
    co_await engine_->sendEvent(std::move(event));
}

}  // namespace quillane
