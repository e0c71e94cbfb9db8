/*
 * Declares the installation's settings as one interface with two implementations, and the handler
 * that joins them. In the server engine the local repository reads and writes the preferences
 * directly. A window uses the channel-backed one, which answers synchronous reads from its own
 * fields and sends writes to the handler. Changes come back through watch streams, which also
 * refresh those fields. The window's repository has to be initialized before its getters reflect
 * stored values.
 */
#pragma once

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/settings/local_settings.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace quillane {

class ClientMethodChannel;
class EngineContext;

// Used by both the window's repository and the handler, since calls meet only when the two ends
// name the same channel.
inline const QString kSettingsRepositoryChannel = QStringLiteral("SettingsRepository");

// The installation's own settings. Reads are synchronous; a write completes once stored and
// fails when the store could not keep it.
class SettingsRepository {
public:
    virtual ~SettingsRepository() = default;
    // Platform, the orderings and the cover image can be read synchronously; the device id and
    // country are offered only as streams.
    virtual QString platform() const = 0;
    virtual OrderingOption inboxOrderingOption() const = 0;
    virtual OrderingOption todayOrderingOption() const = 0;
    virtual OrderingOption allTasksOrderingOption() const = 0;
    virtual bool showCoverImage() const = 0;
    virtual QCoro::Task<> updateInboxOrderingOption(OrderingOption option) = 0;
    virtual QCoro::Task<> updateTodayOrderingOption(OrderingOption option) = 0;
    virtual QCoro::Task<> updateAllTasksOrderingOption(OrderingOption option) = 0;
    virtual QCoro::Task<> updateShowCoverImage(bool value) = 0;
    virtual kit::Stream<OrderingOption> watchInboxOrderingOption() = 0;
    virtual kit::Stream<OrderingOption> watchTodayOrderingOption() = 0;
    virtual kit::Stream<OrderingOption> watchAllTasksOrderingOption() = 0;
    virtual kit::Stream<bool> watchShowCoverImage() = 0;
    virtual kit::Stream<QString> watchPlatform() = 0;
    virtual kit::Stream<QString> watchDeviceUuid() = 0;
    virtual kit::Stream<QString> watchCountry() = 0;
    // Adding a dialog that is already in the set changes nothing and succeeds.
    virtual QCoro::Task<> addDoNotShowAgainDialog(DoNotShowAgainDialogType type) = 0;
    // A task rather than a plain getter, because a window has no copy of the set and must ask the
    // server.
    virtual QCoro::Task<DialogSet> getDoNotShowAgainDialogs() = 0;
    // Country and platform "", the three orderings their defaults; the device id, the cover
    // image and the dialogs stay.
    virtual QCoro::Task<> clear() = 0;
};

// The implementation over the preferences themselves. It caches nothing of its own: getters and
// watches go to the entries of LocalSettings, so whatever shares that object sees the same values.
class LocalSettingsRepository final : public SettingsRepository {
public:
    // `settings` must not be null, as each method dereferences it unchecked.
    explicit LocalSettingsRepository(std::shared_ptr<LocalSettings> settings) : settings_(std::move(settings)) {}

    QString platform() const override { return settings_->platform.getValue(); }
    OrderingOption inboxOrderingOption() const override { return settings_->inboxOrderingOption.getValue(); }
    OrderingOption todayOrderingOption() const override { return settings_->todayOrderingOption.getValue(); }
    OrderingOption allTasksOrderingOption() const override { return settings_->allTasksOrderingOption.getValue(); }
    bool showCoverImage() const override { return settings_->showCoverImage.getValue(); }
    QCoro::Task<> updateInboxOrderingOption(OrderingOption option) override;
    QCoro::Task<> updateTodayOrderingOption(OrderingOption option) override;
    QCoro::Task<> updateAllTasksOrderingOption(OrderingOption option) override;
    QCoro::Task<> updateShowCoverImage(bool value) override;
    kit::Stream<OrderingOption> watchInboxOrderingOption() override { return settings_->inboxOrderingOption.watch(); }
    kit::Stream<OrderingOption> watchTodayOrderingOption() override { return settings_->todayOrderingOption.watch(); }
    kit::Stream<OrderingOption> watchAllTasksOrderingOption() override { return settings_->allTasksOrderingOption.watch(); }
    kit::Stream<bool> watchShowCoverImage() override { return settings_->showCoverImage.watch(); }
    kit::Stream<QString> watchPlatform() override { return settings_->platform.watch(); }
    kit::Stream<QString> watchDeviceUuid() override { return settings_->deviceUuid.watch(); }
    kit::Stream<QString> watchCountry() override { return settings_->country.watch(); }
    QCoro::Task<> addDoNotShowAgainDialog(DoNotShowAgainDialogType type) override;
    QCoro::Task<DialogSet> getDoNotShowAgainDialogs() override { co_return settings_->doNotShowAgainDialogs.getValue(); }
    QCoro::Task<> clear() override;

    // These three are outside the SettingsRepository interface, so code holding only the interface
    // cannot call them. The handler still answers them by name on the channel.
    QCoro::Task<> setPlatform(QString platform);
    QCoro::Task<> setDeviceUuid(QString uuid);
    QCoro::Task<> setCountry(QString country);

private:
    std::shared_ptr<LocalSettings> settings_;
};

// A window's settings: a copy of the values views read synchronously, kept current by seven
// watch streams of the server's. An update changes the copy at once and is undone when the
// server could not store it.
class IpcSettingsRepository final : public SettingsRepository {
public:
    // Only opens the channel. Until initialize has run, the getters return the initial values of
    // the fields below.
    explicit IpcSettingsRepository(EngineContext& context);
    ~IpcSettingsRepository() override;

    // Completes once each of the seven streams has delivered its first value.
    QCoro::Task<> initialize();

    // The getters return the local copy, which may be an update the server has not confirmed yet.
    QString platform() const override { return platform_; }
    OrderingOption inboxOrderingOption() const override { return inbox_; }
    OrderingOption todayOrderingOption() const override { return today_; }
    OrderingOption allTasksOrderingOption() const override { return allTasks_; }
    bool showCoverImage() const override { return showCoverImage_; }
    QCoro::Task<> updateInboxOrderingOption(OrderingOption option) override;
    QCoro::Task<> updateTodayOrderingOption(OrderingOption option) override;
    QCoro::Task<> updateAllTasksOrderingOption(OrderingOption option) override;
    QCoro::Task<> updateShowCoverImage(bool value) override;
    kit::Stream<OrderingOption> watchInboxOrderingOption() override;
    kit::Stream<OrderingOption> watchTodayOrderingOption() override;
    kit::Stream<OrderingOption> watchAllTasksOrderingOption() override;
    kit::Stream<bool> watchShowCoverImage() override;
    kit::Stream<QString> watchPlatform() override;
    kit::Stream<QString> watchDeviceUuid() override;
    kit::Stream<QString> watchCountry() override;
    QCoro::Task<> addDoNotShowAgainDialog(DoNotShowAgainDialogType type) override;
    QCoro::Task<DialogSet> getDoNotShowAgainDialogs() override;
    QCoro::Task<> clear() override;

private:
    // Shared by the three ordering updates; `copy` must be the field belonging to `method`,
    // because it is restored by reference after the await.
    QCoro::Task<> updateOrdering(OrderingOption& copy, OrderingOption option, QString method);

    std::shared_ptr<ClientMethodChannel> channel_;
    // Empty until the first watchPlatform event, whereas the server's entry defaults to "macos".
    QString platform_;
    // The orderings and the cover image start with the same defaults as in LocalSettings, so an
    // early read matches an installation where nothing has been changed.
    OrderingOption inbox_ = OrderingOption::none;
    OrderingOption today_ = OrderingOption::groupByDueDate;
    OrderingOption allTasks_ = OrderingOption::none;
    bool showCoverImage_ = true;
    // Filled by initialize, seven entries for each run. As the last member it is destroyed first,
    // while the fields its listeners write to still exist.
    std::vector<kit::Subscription> watches_;
};

// Serves the repository on "SettingsRepository": every write is awaited and its failure
// replied; another method fails with "Cannot handle method call!", another stream with
// "Cannot register event sink handler!".
class IpcSettingsRepositoryHandler {
public:
    // Registers the answers and streams during construction; the repository is shared with them,
    // so the caller need not keep its own reference.
    IpcSettingsRepositoryHandler(EngineContext& context, std::shared_ptr<LocalSettingsRepository> repository);
    IpcSettingsRepositoryHandler(const IpcSettingsRepositoryHandler&) = delete;
    IpcSettingsRepositoryHandler& operator=(const IpcSettingsRepositoryHandler&) = delete;

private:
    // Holds the channel handler with its type erased, so this header needs no declaration of it;
    // shared_ptr still runs the right destructor. The handler must be kept here for the channel to
    // be served.
    std::shared_ptr<void> channel_;
};

}  // namespace quillane
