/*
 * Carries error reporting from one engine to another over a single method channel. The client half
 * packs each operation's arguments into a map under text keys and awaits the channel's call. The
 * handler half picks the operation by method name, unpacks the same keys and awaits the service it
 * wraps. Method names and keys are plain strings written out in both halves, so a change in one
 * needs the same change in the other.
 */
#include "ui/quillane/business_logic/error_reporting/ipc_error_reporting_service.h"

#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/ipc_exceptions.h"

namespace quillane {

namespace {
using panecraft::ValueMap;

// An absent text becomes a null value, so its key is still present in the map.
IpcValue optionalText(const std::optional<QString>& text) { return text ? IpcValue(text->toStdString()) : IpcValue(); }

// A level's position here is its index on the channel. addBreadcrumb sends the enum's own number,
// so this order must stay that of LogLevel: warning leaves as 2 and comes back as kLevels[2].
constexpr LogLevel kLevels[] = {LogLevel::debug, LogLevel::info, LogLevel::warning, LogLevel::error, LogLevel::fatal};

// Null means the breadcrumb has no level. A value that is not an integer, or an index such as -1
// or 5, throws instead of being mapped to a nearby level.
std::optional<LogLevel> levelAt(const IpcValue& value) {
    if (value.is_null()) return std::nullopt;
    const auto* index = value.as_i64();
    if (!index || *index < 0 || *index >= std::int64_t(std::size(kLevels))) {
        throw kit::ArgumentError(QString::fromStdString(value.debug()), QStringLiteral("level"),
                                 QStringLiteral("Expected a level index from 0 to 4"));
    }
    return kLevels[*index];
}
}  // namespace

IpcErrorReportingService::IpcErrorReportingService(EngineContext& context) : channel_(context, kErrorReportingServiceChannel) {}

// The channel's answer is discarded, as no operation has a result, while an exception from the
// call reaches whoever awaits the task.
QCoro::Task<> IpcErrorReportingService::call(QString method, IpcValue arguments) {
    co_await channel_.invokeMethod(std::move(method), std::move(arguments));
}

QCoro::Task<> IpcErrorReportingService::init() { return call(QStringLiteral("init")); }

QCoro::Task<> IpcErrorReportingService::setUserIdentifier(QString identifier) {
    return call(QStringLiteral("setUserIdentifier"), ValueMap{{"identifier", identifier.toStdString()}});
}

QCoro::Task<> IpcErrorReportingService::clearUserIdentifier() { return call(QStringLiteral("clearUserIdentifier")); }

QCoro::Task<> IpcErrorReportingService::setContext(QString key, kit::Json value) {
    return call(QStringLiteral("setContext"), ValueMap{{"key", key.toStdString()}, {"value", jsonToIpcValue(value)}});
}

QCoro::Task<> IpcErrorReportingService::addBreadcrumb(Breadcrumb b) {
    // All six keys are sent, with null standing for an unset field, and the handler turns those
    // nulls back into unset fields.
    return call(QStringLiteral("addBreadcrumb"),
                ValueMap{{"message", optionalText(b.message)},
                         {"timestamp", b.timestamp ? IpcValue(b.timestamp->toIso8601String().toStdString()) : IpcValue()},
                         {"category", optionalText(b.category)},
                         {"data", b.data ? jsonToIpcValue(*b.data) : IpcValue()},
                         {"level", b.level ? IpcValue(static_cast<int>(*b.level)) : IpcValue()},
                         {"type", optionalText(b.type)}});
}

QCoro::Task<> IpcErrorReportingService::logException(std::exception_ptr error, QString stackTrace, QStringList fingerprint) {
    // An exception object cannot cross between engines, so its text form goes instead. The handler
    // wraps that text in a ForwardedException, which means a check by exception type on the
    // serving side no longer sees the original type.
    return call(QStringLiteral("logException"), ValueMap{{"exception", errorTextForm(error).toStdString()},
                                                         {"stackTrace", stackTrace.toStdString()},
                                                         {"fingerprint", ipcTextList(fingerprint)}});
}

QCoro::Task<> IpcErrorReportingService::logWarning(QString message, QStringList fingerprint) {
    return call(QStringLiteral("logWarning"),
                ValueMap{{"message", message.toStdString()}, {"fingerprint", ipcTextList(fingerprint)}});
}

IpcErrorReportingServiceHandler::IpcErrorReportingServiceHandler(EngineContext& context,
                                                                 std::shared_ptr<ErrorReportingService> service)
    : service_(std::move(service)), channel_(context, kErrorReportingServiceChannel) {
    // The callback uses this object through a bare pointer. channel_ is declared after service_,
    // so it is built once the service is in place and destroyed before the service is released.
    channel_.setMethodCallHandler(
        [this](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> { return handle(std::move(call)); });
}

// The call is taken by value and lives in the coroutine's frame, which keeps the args reference
// valid while the service is awaited.
QCoro::Task<IpcValue> IpcErrorReportingServiceHandler::handle(IpcMethodCall call) {
    const auto& args = call.arguments;
    if (call.method == QLatin1String("init")) {
        co_await service_->init();
    } else if (call.method == QLatin1String("setUserIdentifier")) {
        co_await service_->setUserIdentifier(ipcTextArgument(args, "identifier"));
    } else if (call.method == QLatin1String("clearUserIdentifier")) {
        co_await service_->clearUserIdentifier();
    } else if (call.method == QLatin1String("setContext")) {
        co_await service_->setContext(ipcTextArgument(args, "key"), ipcValueToJson(ipcArgument(args, "value")));
    } else if (call.method == QLatin1String("logWarning")) {
        co_await service_->logWarning(ipcTextArgument(args, "message"), ipcTextListArgument(args, "fingerprint"));
    } else if (call.method == QLatin1String("logException")) {
        // A missing stack trace becomes an empty string, which RemoteErrorReportingService leaves
        // out of its report.
        co_await service_->logException(std::make_exception_ptr(ForwardedException(ipcTextArgument(args, "exception"))),
                                        ipcOptionalTextArgument(args, "stackTrace").value_or(QString()),
                                        ipcTextListArgument(args, "fingerprint"));
    } else if (call.method == QLatin1String("addBreadcrumb")) {
        Breadcrumb b;
        b.message = ipcOptionalTextArgument(args, "message");
        // Without a timestamp the field stays unset, and RemoteErrorReportingService then stamps
        // the breadcrumb with its own current time.
        if (auto timestamp = ipcOptionalTextArgument(args, "timestamp")) b.timestamp = zyn::UtcDateTime::fromIso8601String(*timestamp);
        b.category = ipcOptionalTextArgument(args, "category");
        if (const auto& data = ipcArgument(args, "data"); !data.is_null()) b.data = ipcValueToJson(data);
        // A bad level throws here, before the service has been given any part of the breadcrumb.
        b.level = levelAt(ipcArgument(args, "level"));
        b.type = ipcOptionalTextArgument(args, "type");
        co_await service_->addBreadcrumb(std::move(b));
    } else {
        throw cannotHandleMethodCall(call.method);
    }
    // Reached only once the service's task has finished, so the null answer also tells the client
    // that the operation is done.
    co_return IpcValue();
}

}  // namespace quillane
