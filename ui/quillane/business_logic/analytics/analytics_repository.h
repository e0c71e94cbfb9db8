#pragma once

#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

inline const QString kAnalyticsRepositoryChannel = QStringLiteral("AnalyticsRepository");
inline const QString kAnalyticsAnonymousIdKey = QStringLiteral("analyticsAnonymousId");

// The installation's anonymous id, shared by every engine: analytics events and the realtime
// socket's connect parameters carry it.
class AnalyticsRepository {
public:
    virtual ~AnalyticsRepository() = default;
    // The stored id, made (a version 4 UUID) and stored on the first request after a clear.
    virtual QCoro::Task<QString> anonymousId() = 0;
    virtual QCoro::Task<> clear() = 0;
};

// The server engine's repository over its preferences ("analyticsAnonymousId").
class SharedPreferencesAnalyticsRepository final : public AnalyticsRepository {
public:
    explicit SharedPreferencesAnalyticsRepository(std::shared_ptr<PreferencesStore> preferences)
        : preferences_(std::move(preferences)) {}

    QCoro::Task<QString> anonymousId() override;
    QCoro::Task<> clear() override;

private:
    std::shared_ptr<PreferencesStore> preferences_;
};

// A client engine's repository: asks the server engine's over the channel "AnalyticsRepository".
class IpcAnalyticsRepository final : public AnalyticsRepository {
public:
    explicit IpcAnalyticsRepository(EngineContext& context) : channel_(context, kAnalyticsRepositoryChannel) {}

    // Fails with kit::FormatException when the answer is not text.
    QCoro::Task<QString> anonymousId() override;
    QCoro::Task<> clear() override;

private:
    ClientMethodChannel channel_;
};

// Serves the server engine's repository: "anonymousId" gives the id, "clear" clears it (null);
// any other method is answered with null (an older helper answers a newer window so).
class IpcAnalyticsRepositoryHandler {
public:
    IpcAnalyticsRepositoryHandler(EngineContext& context, std::shared_ptr<SharedPreferencesAnalyticsRepository> repository);

private:
    QCoro::Task<IpcValue> handle(IpcMethodCall call);

    std::shared_ptr<SharedPreferencesAnalyticsRepository> repository_;
    ServerMethodChannel channel_;
};

}  // namespace quillane
