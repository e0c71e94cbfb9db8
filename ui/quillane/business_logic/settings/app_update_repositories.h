#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/settings/ipc_preference_calls.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillane {

class EngineContext;
class PreferencesStore;
class StreamingPreferences;
template <class T>
class Preference;

inline const QString kAppUpdateScheduleChannel = QStringLiteral("AppUpdateSchedule");
inline const QString kAppVersionRepositoryChannel = QStringLiteral("AppVersionRepository");

// When the next silent update check is due; the epoch (due at once) until one is set.
class AppUpdateScheduleRepository {
public:
    static inline const QString kNextCheckKey = QStringLiteral("nextCheck");
    virtual ~AppUpdateScheduleRepository() = default;
    virtual QCoro::Task<> setNextCheckTime(zyn::UtcDateTime time) = 0;
    // The current time first, then each one set.
    virtual kit::Stream<zyn::UtcDateTime> watchNextCheckTime() = 0;
};

// Kept as the decimal text of its milliseconds since the epoch.
class SharedPreferencesAppUpdateScheduleRepository final : public AppUpdateScheduleRepository {
public:
    explicit SharedPreferencesAppUpdateScheduleRepository(std::shared_ptr<StreamingPreferences> preferences);
    ~SharedPreferencesAppUpdateScheduleRepository() override;
    QCoro::Task<> setNextCheckTime(zyn::UtcDateTime time) override;
    kit::Stream<zyn::UtcDateTime> watchNextCheckTime() override;

private:
    std::unique_ptr<Preference<zyn::UtcDateTime>> nextCheck_;
};

class IpcAppUpdateScheduleRepository final : public AppUpdateScheduleRepository {
public:
    explicit IpcAppUpdateScheduleRepository(EngineContext& context);
    QCoro::Task<> setNextCheckTime(zyn::UtcDateTime time) override;
    kit::Stream<zyn::UtcDateTime> watchNextCheckTime() override;

private:
    IpcPreferenceCalls calls_;
};

// The last application version the user has seen.
class AppVersionRepository {
public:
    static inline const QString kLastSeenAppVersionKey = QStringLiteral("lastSeenAppVersion");
    virtual ~AppVersionRepository() = default;
    virtual QCoro::Task<std::optional<QString>> getLastSeenAppVersion() = 0;
    virtual QCoro::Task<> setLastSeenAppVersion(QString version) = 0;
};

class SharedPreferencesAppVersionRepository final : public AppVersionRepository {
public:
    explicit SharedPreferencesAppVersionRepository(std::shared_ptr<PreferencesStore> store) : store_(std::move(store)) {}
    QCoro::Task<std::optional<QString>> getLastSeenAppVersion() override;
    QCoro::Task<> setLastSeenAppVersion(QString version) override;

private:
    std::shared_ptr<PreferencesStore> store_;
};

class IpcAppVersionRepository final : public AppVersionRepository {
public:
    explicit IpcAppVersionRepository(EngineContext& context);
    QCoro::Task<std::optional<QString>> getLastSeenAppVersion() override;
    QCoro::Task<> setLastSeenAppVersion(QString version) override;

private:
    IpcPreferenceCalls calls_;
};

// Serves the repository on "AppUpdateScheduleRepository"; other methods are answered with null
// and no other stream is registered.
class IpcAppUpdateScheduleRepositoryHandler {
public:
    IpcAppUpdateScheduleRepositoryHandler(EngineContext& context, std::shared_ptr<AppUpdateScheduleRepository> repository);
    IpcAppUpdateScheduleRepositoryHandler(const IpcAppUpdateScheduleRepositoryHandler&) = delete;
    IpcAppUpdateScheduleRepositoryHandler& operator=(const IpcAppUpdateScheduleRepositoryHandler&) = delete;

private:
    std::shared_ptr<void> channel_;
};

// Serves the repository on "AppVersionRepository"; other methods are answered with
// null and no other stream is registered.
class IpcAppVersionRepositoryHandler {
public:
    IpcAppVersionRepositoryHandler(EngineContext& context, std::shared_ptr<AppVersionRepository> repository);
    IpcAppVersionRepositoryHandler(const IpcAppVersionRepositoryHandler&) = delete;
    IpcAppVersionRepositoryHandler& operator=(const IpcAppVersionRepositoryHandler&) = delete;

private:
    std::shared_ptr<void> channel_;
};

}  // namespace quillane
