#pragma once

#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <map>
#include <memory>

namespace quillane {

class EngineContext;

// A client engine's account repository: reads come from a cache that follows the server
// engine's state (filled by initialize() and kept current by its two watches), writes go to the
// server engine over the channel "AccountRepository". The setters cache at once and send
// without waiting.
class IpcAccountRepository final : public AccountRepository {
public:
    explicit IpcAccountRepository(EngineContext& context);

    // Completes once the account id and the settings have each arrived once; the two watches
    // stay open for the repository's life.
    QCoro::Task<> initialize();

    QString accountId() const override;
    std::optional<QString> accountIdOrNull() const override { return accountId_; }
    void setAccountId(const QString& id) override;
    // Only this proxy's own setter and clear() change it: 0 until then.
    std::int64_t sequenceId() const override { return sequenceId_; }
    void setSequenceId(std::int64_t sequenceId) override;
    AccountSettings accountSettings() const override { return settings_.value_or(AccountSettings::defaults()); }
    std::optional<AccountSettings> storedAccountSettings() const override { return settings_; }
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

private:
    void send(QString method, IpcValue arguments);

    std::shared_ptr<ClientMethodChannel> channel_;
    std::int64_t sequenceId_ = 0;
    std::optional<QString> accountId_;
    std::optional<AccountSettings> settings_;
    kit::Subscription accountIdWatch_;
    kit::Subscription settingsWatch_;
};

// Serves the server engine's repository on "AccountRepository": the methods "clear",
// "setSequenceId", "setAccountId", "setAccountSettings", "addDismissedBannerIds",
// "getInitialSyncDone", "updateInitialSyncDone", "addSharedList" (the list id; answers whether
// it was new) and "getSharedListCount" (each answered once its store is done, so a
// failed store reaches the caller), and the streams "watchAccount", "watchAccountSettings",
// "watchBannerIsDismissed" (the banner id as argument) and "watchInitialSyncDone". Other methods
// fail with "Cannot handle method call!", other streams with "Cannot register event sink
// handler!".
class IpcAccountRepositoryHandler {
public:
    IpcAccountRepositoryHandler(EngineContext& context, std::shared_ptr<AccountRepository> repository);

private:
    QCoro::Task<IpcValue> handle(IpcMethodCall call);
    void listen(const ServerEventSinkPtr& sink);

    std::shared_ptr<AccountRepository> repository_;
    std::map<QString, kit::Subscription> subscriptions_;
    ServerMethodChannel channel_;
};

}  // namespace quillane
