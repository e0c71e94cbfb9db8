#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/account/account_settings.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

namespace quillane {

inline const QString kAccountRepositoryChannel = QStringLiteral("AccountRepository");

// The signed-in account's local state: its id (also the signed-in user's row id, from which the
// domains build their realtime topics), the account aggregate's sequence number, the settings,
// the dismissed banners and whether the first full sync has finished. The server engine keeps it
// in the preferences; client engines reach it over the channel "AccountRepository".
class AccountRepository {
public:
    virtual ~AccountRepository() = default;

    // Fails with kit::StateError when no account id is known; code that may run before sign-in
    // reads accountIdOrNull().
    virtual QString accountId() const = 0;
    virtual std::optional<QString> accountIdOrNull() const = 0;
    virtual void setAccountId(const QString& id) = 0;
    virtual std::int64_t sequenceId() const = 0;
    virtual void setSequenceId(std::int64_t sequenceId) = 0;
    // The settings, or the default settings while none are known.
    virtual AccountSettings accountSettings() const = 0;
    // The settings, none while the account holds none yet.
    virtual std::optional<AccountSettings> storedAccountSettings() const { return accountSettings(); }
    virtual void setAccountSettings(const AccountSettings& settings) = 0;

    virtual QCoro::Task<> addDismissedBannerIds(QStringList ids) = 0;
    virtual QCoro::Task<> clear() = 0;
    virtual QCoro::Task<bool> getInitialSyncDone() = 0;
    virtual QCoro::Task<> updateInitialSyncDone(bool done) = 0;
    // Counts a list as shared by this account (kept with the account's state and cleared with
    // it); true when it was not counted before.
    virtual QCoro::Task<bool> addSharedList(QString documentId) = 0;
    // How many different lists this account shared.
    virtual QCoro::Task<std::int64_t> getSharedListCount() = 0;

    virtual kit::Stream<std::optional<QString>> watchAccountId() = 0;
    // Absent settings as nothing (no default applied).
    virtual kit::Stream<std::optional<AccountSettings>> watchAccountSettings() = 0;
    virtual kit::Stream<bool> watchInitialSyncDone() = 0;
    // Nothing while no banner was ever dismissed, then whether this one is.
    virtual kit::Stream<bool> watchBannerIsDismissed(QString bannerId) = 0;
};

}  // namespace quillane
