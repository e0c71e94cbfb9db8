#pragma once

#include "ui/quillane/business_logic/account/account_preferences.h"
#include "ui/quillane/business_logic/account/account_repository.h"

#include <memory>

#include <functional>

namespace quillane {

// The server engine's account repository over the preference "account". Every setter reads the
// stored state, replaces its one field and stores the whole state, so consecutive setters keep
// each other's changes. A store that fails fails the operation with kit::StateError.
class ZynAccountRepository final : public AccountRepository {
public:
    explicit ZynAccountRepository(AccountSharedPreferences preferences);

    QString accountId() const override;
    std::optional<QString> accountIdOrNull() const override;
    void setAccountId(const QString& id) override;
    std::int64_t sequenceId() const override;
    void setSequenceId(std::int64_t sequenceId) override;
    AccountSettings accountSettings() const override;
    std::optional<AccountSettings> storedAccountSettings() const override;
    void setAccountSettings(const AccountSettings& settings) override;

    QCoro::Task<> addDismissedBannerIds(QStringList ids) override;
    QCoro::Task<> clear() override;
    QCoro::Task<bool> getInitialSyncDone() override;
    QCoro::Task<> updateInitialSyncDone(bool done) override;
    QCoro::Task<bool> addSharedList(QString documentId) override;
    QCoro::Task<std::int64_t> getSharedListCount() override;

    kit::Stream<std::optional<QString>> watchAccountId() override;
    kit::Stream<std::optional<AccountSettings>> watchAccountSettings() override;
    kit::Stream<bool> watchInitialSyncDone() override;
    kit::Stream<bool> watchBannerIsDismissed(QString bannerId) override;

    // The whole state, for logs and tests.
    AccountState state() const { return preferences_.account->getState(); }

    // Whether the file under the state holds less than the state (a write it refused, kept in
    // memory and tried again): told by `unwritten`, which the file's store answers.
    void setUnwrittenCheck(std::function<bool()> unwritten) { unwritten_ = std::move(unwritten); }
    bool unwritten() const { return unwritten_ && unwritten_(); }

private:
    void store(const AccountState& state);
    std::function<bool()> unwritten_;

    AccountSharedPreferences preferences_;
};

}  // namespace quillane
