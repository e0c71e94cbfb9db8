/*
 * Applies the rules for permission, token and opened messages on top of a messaging client, and
 * carries the same operations between engines over a method channel. A window's proxy sends a
 * method name and decodes the reply; the handler at the other end asks its function for the
 * current service, awaits it and encodes the result. Both ends must agree on the channel and
 * method names. Coroutines copy the shared pointers they need into locals before the first await,
 * so they can finish even if their object is destroyed while they are suspended.
 */
#include "ui/quillane/business_logic/notifications/push_notifications_service.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/quillane/utils/retry.h"

namespace quillane {

namespace {

// The refusal that repeating cannot cure: getDeviceToken neither retries it nor logs it as a
// warning.
const QString kPermissionBlocked = QStringLiteral("permission-blocked");

// An exception_ptr can be inspected only by rethrowing it. Errors of other types have no code and
// give none.
std::optional<QString> codeOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const PushMessagingException& e) {
        return e.code();
    } catch (...) {
        return std::nullopt;
    }
}

QString messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const kit::Exception& e) {
        return e.message();
    } catch (...) {
        return QString();
    }
}

// No data and data without "path" both give none, while an empty path stays an empty text. A plain
// Data argument converts to the optional by itself.
std::optional<QString> pathOf(const std::optional<PushMessagingClient::Data>& data) {
    if (!data) return std::nullopt;
    const auto path = data->find(QStringLiteral("path"));
    if (path == data->end()) return std::nullopt;
    return path->second;
}

IpcValue optionalText(const std::optional<QString>& text) { return text ? IpcValue(text->toStdString()) : IpcValue(); }

// Any value that is not text counts as none, not just the empty one that optionalText sends.
std::optional<QString> optionalTextOf(const IpcValue& value) {
    const std::string* text = value.as_string();
    if (!text) return std::nullopt;
    return QString::fromStdString(*text);
}

}  // namespace

FirebasePushNotificationsService::FirebasePushNotificationsService(std::shared_ptr<PushMessagingClient> messaging,
                                                                   std::shared_ptr<ErrorReportingService> errorReporting)
    : messaging_(std::move(messaging)), errorReporting_(std::move(errorReporting)) {}

QCoro::Task<> FirebasePushNotificationsService::requestPermission() {
    const auto messaging = messaging_;
    const auto errors = errorReporting_;
    bool enabled = true;
    try {
        co_await messaging->requestPermission();
    } catch (...) {
        // C++ forbids co_await inside a catch handler, so the outcome is kept in a flag and
        // reported after it. Any error counts as not enabled.
        enabled = false;
    }
    const kit::Json context{{"enabled", enabled}};
    const QString key = QStringLiteral("Push notifications");
    co_await errors->setContext(key, context);
}

QCoro::Task<std::optional<QString>> FirebasePushNotificationsService::getDeviceToken() {
    const auto messaging = messaging_;
    const auto errors = errorReporting_;
    RetryOptions options;
    options.maxAttempts = kTokenAttempts;
    std::function<QCoro::Task<std::optional<QString>>()> read = [messaging] { return messaging->getToken(); };
    // An error without a code compares unequal to the blocked code, so it is retried too; only a
    // blocked permission stops the attempts early.
    const RetryIf retryIf = [](const std::exception_ptr& error) { return codeOf(error) != kPermissionBlocked; };
    std::exception_ptr failure;
    std::optional<QString> token;
    try {
        token = co_await retry<std::optional<QString>>(std::move(read), options, retryIf);
    } catch (...) {
        // Kept for later because the warning below has to be awaited outside the handler.
        failure = std::current_exception();
    }
    // A token that is none without an error is a valid answer and is returned without a report.
    if (!failure) co_return token;
    const auto code = codeOf(failure);
    if (code == kPermissionBlocked) {
        QString message = messageOf(failure);
        if (message.isEmpty()) message = QStringLiteral("FCM permission denied");
        errors->leaveBreadcrumb(message, QStringLiteral("FirebasePushNotificationsService"));
        co_return std::nullopt;
    }
    QStringList fingerprint{QStringLiteral("firebase"), QStringLiteral("notifications"), QStringLiteral("get token")};
    // The code extends the fingerprint, so failures with different codes carry different
    // fingerprints; one without a code keeps the three general parts.
    if (code) fingerprint.push_back(*code);
    const QString warning = QStringLiteral("Failed to retrieve the FCM token after %1 attempts\n%2").arg(kTokenAttempts).arg(kit::describeException(failure));
    co_await errors->logWarning(warning, fingerprint);
    co_return std::nullopt;
}

QCoro::Task<> FirebasePushNotificationsService::deleteToken() {
    const auto messaging = messaging_;
    co_await messaging->deleteToken();
}

QCoro::Task<std::optional<QString>> FirebasePushNotificationsService::getAppLaunchNotificationLink() {
    const auto messaging = messaging_;
    const auto initial = co_await messaging->getInitialMessage();
    const auto path = pathOf(initial);
    // Logged only when there is a link; a normal launch leaves no line.
    if (path) pushNotificationsLogger().info(QStringLiteral("App launch notification link: %1").arg(*path));
    co_return path;
}

kit::Stream<QString> FirebasePushNotificationsService::onNotificationLink() {
    return kit::map(messaging_->onMessageOpenedApp(), [](const PushMessagingClient::Data& data) {
        // A message opened without a path still produces an event and leads to "/", whereas
        // getAppLaunchNotificationLink answers none in that case.
        const QString path = pathOf(data).value_or(QStringLiteral("/"));
        pushNotificationsLogger().info(QStringLiteral("Notification link: %1").arg(path));
        return path;
    });
}

IpcPushNotificationsService::IpcPushNotificationsService(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kPushNotificationsServiceChannel)) {}

QCoro::Task<> IpcPushNotificationsService::requestPermission() {
    const auto channel = channel_;
    co_await channel->invokeMethod(QStringLiteral("requestPermission"));
}

QCoro::Task<std::optional<QString>> IpcPushNotificationsService::getDeviceToken() {
    const auto channel = channel_;
    const IpcValue reply = co_await channel->invokeMethod(QStringLiteral("getDeviceToken"));
    co_return optionalTextOf(reply);
}

QCoro::Task<> IpcPushNotificationsService::deleteToken() {
    const auto channel = channel_;
    co_await channel->invokeMethod(QStringLiteral("deleteToken"));
}

QCoro::Task<std::optional<QString>> IpcPushNotificationsService::getAppLaunchNotificationLink() {
    const auto channel = channel_;
    const IpcValue reply = co_await channel->invokeMethod(QStringLiteral("getAppLaunchNotificationLink"));
    co_return optionalTextOf(reply);
}

kit::Stream<QString> IpcPushNotificationsService::onNotificationLink() {
    // An event that is not text becomes an empty path rather than being dropped, so each event
    // received gives one event out.
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("onNotificationLink")),
                    [](const IpcValue& value) { return optionalTextOf(value).value_or(QString()); });
}

IpcPushNotificationsServiceHandler::IpcPushNotificationsServiceHandler(EngineContext& context, std::function<std::shared_ptr<PushNotificationsService>()> service) {
    using Answer = IpcStreamChannelHandler::MethodAnswer;
    using Service = std::shared_ptr<PushNotificationsService>;
    std::map<QString, Answer> answers{
        {QStringLiteral("requestPermission"), [service](IpcValue) -> QCoro::Task<IpcValue> {
             // The service is passed as a parameter because a coroutine keeps its parameters in
             // its own frame, while a lambda's captures stay in the lambda object, which may be
             // gone when the coroutine resumes. The outer lambda is no coroutine and uses its
             // capture only before returning. The other answers follow the same pattern.
             return [](Service s) -> QCoro::Task<IpcValue> {
                 co_await s->requestPermission();
                 co_return IpcValue();
             }(service());
         }},
        {QStringLiteral("getDeviceToken"), [service](IpcValue) -> QCoro::Task<IpcValue> {
             return [](Service s) -> QCoro::Task<IpcValue> {
                 const auto token = co_await s->getDeviceToken();
                 co_return optionalText(token);
             }(service());
         }},
        {QStringLiteral("deleteToken"), [service](IpcValue) -> QCoro::Task<IpcValue> {
             return [](Service s) -> QCoro::Task<IpcValue> {
                 co_await s->deleteToken();
                 co_return IpcValue();
             }(service());
         }},
        {QStringLiteral("getAppLaunchNotificationLink"), [service](IpcValue) -> QCoro::Task<IpcValue> {
             return [](Service s) -> QCoro::Task<IpcValue> {
                 const auto link = co_await s->getAppLaunchNotificationLink();
                 co_return optionalText(link);
             }(service());
         }},
    };
    std::map<QString, IpcStreamChannelHandler::StreamStarter> streams{
        {QStringLiteral("onNotificationLink"), [service](const IpcValue&) {
             // The service is asked for when the stream is started, not when the handler is built,
             // so a service replaced in between is the one heard.
             return kit::map(service()->onNotificationLink(), [](const QString& path) { return IpcValue(path.toStdString()); });
         }},
    };
    // The answers and streams capture only the service function, not this handler.
    channel_ = std::make_shared<IpcStreamChannelHandler>(context, kPushNotificationsServiceChannel, std::move(streams),
                                                         IpcStreamChannelHandler::MethodCalls::refuse, std::move(answers),
                                                         IpcStreamChannelHandler::OtherStreams::cannotHandle);
}

}  // namespace quillane
