#pragma once

#include "kit/async/exception.h"
#include "kit/async/stream.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quillane {

class ClientMethodChannel;
class EngineContext;
class ErrorReportingService;

inline const QString kPushNotificationsServiceChannel = QStringLiteral("PushNotificationsService");

// Push messages from the backend's messaging service: the permission, the device's token, and
// the in-app path of every message the user opens.
class PushNotificationsService {
public:
    virtual ~PushNotificationsService() = default;
    virtual QCoro::Task<> requestPermission() = 0;
    virtual QCoro::Task<std::optional<QString>> getDeviceToken() = 0;
    virtual QCoro::Task<> deleteToken() = 0;
    virtual QCoro::Task<std::optional<QString>> getAppLaunchNotificationLink() = 0;
    virtual kit::Stream<QString> onNotificationLink() = 0;
};

// Where no messaging service is supported (this desktop): no permission, no token, no links.
class NoopPushNotificationsService final : public PushNotificationsService {
public:
    QCoro::Task<> requestPermission() override { co_return; }
    QCoro::Task<std::optional<QString>> getDeviceToken() override { co_return std::nullopt; }
    QCoro::Task<> deleteToken() override { co_return; }
    QCoro::Task<std::optional<QString>> getAppLaunchNotificationLink() override { co_return std::nullopt; }
    kit::Stream<QString> onNotificationLink() override { return kit::Stream<QString>::empty(); }
};

// A refusal of the messaging service, by its code ("permission-blocked" among them).
class PushMessagingException : public kit::Exception {
public:
    PushMessagingException(QString code, QString message) : kit::Exception(std::move(message)), code_(std::move(code)) {}
    QString typeName() const override { return QStringLiteral("PushMessagingException"); }
    const QString& code() const { return code_; }

private:
    QString code_;
};

// The messaging service's client as the rules below use it. A message's data map carries the
// in-app path under "path".
class PushMessagingClient {
public:
    using Data = std::map<QString, QString>;
    virtual ~PushMessagingClient() = default;
    virtual QCoro::Task<> requestPermission() = 0;
    virtual QCoro::Task<std::optional<QString>> getToken() = 0;
    virtual QCoro::Task<> deleteToken() = 0;
    // The data of the message that launched the application, if one did.
    virtual QCoro::Task<std::optional<Data>> getInitialMessage() = 0;
    virtual kit::Stream<Data> onMessageOpenedApp() = 0;
};

// The rules over a supported messaging service: permission and token problems end in a context
// value, a breadcrumb or a warning, never in a failure.
class FirebasePushNotificationsService final : public PushNotificationsService {
public:
    static constexpr int kTokenAttempts = 3;

    FirebasePushNotificationsService(std::shared_ptr<PushMessagingClient> messaging, std::shared_ptr<ErrorReportingService> errorReporting);

    QCoro::Task<> requestPermission() override;
    QCoro::Task<std::optional<QString>> getDeviceToken() override;
    QCoro::Task<> deleteToken() override;
    QCoro::Task<std::optional<QString>> getAppLaunchNotificationLink() override;
    kit::Stream<QString> onNotificationLink() override;

private:
    std::shared_ptr<PushMessagingClient> messaging_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
};

// A window's proxy over "PushNotificationsService".
class IpcPushNotificationsService final : public PushNotificationsService {
public:
    explicit IpcPushNotificationsService(EngineContext& context);

    QCoro::Task<> requestPermission() override;
    QCoro::Task<std::optional<QString>> getDeviceToken() override;
    QCoro::Task<> deleteToken() override;
    QCoro::Task<std::optional<QString>> getAppLaunchNotificationLink() override;
    kit::Stream<QString> onNotificationLink() override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the service the function gives at every call on "PushNotificationsService" (other
// methods: "Cannot handle method call!", other streams: "Cannot handle event sink method!").
class IpcPushNotificationsServiceHandler {
public:
    IpcPushNotificationsServiceHandler(EngineContext& context, std::function<std::shared_ptr<PushNotificationsService>()> service);
    IpcPushNotificationsServiceHandler(const IpcPushNotificationsServiceHandler&) = delete;
    IpcPushNotificationsServiceHandler& operator=(const IpcPushNotificationsServiceHandler&) = delete;

private:
    std::shared_ptr<void> channel_;
};

}  // namespace quillane
