/*
 * Keeps the backend's required version and maintenance flag current and lets a client read them
 * over ipc. ZynMonitorService joins the realtime channel, passes the join's reply and the later
 * update events through handleUpdate, and gives the values out as stored copies and as streams.
 * IpcMonitorServiceHandler puts such a service on a method channel, and IpcMonitorService offers
 * the same interface as calls on that channel. The two sides agree by method and stream names, and
 * by a null that stands for a value not known yet. No value arrives before join.
 */
#include "ui/quillane/business_logic/app_state/monitor_service.h"

#include "ui/quillane/utils/text_or_null.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/app_state/connection_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/business_logic/realtime/domain_channel.h"
#include "ui/quillane/business_logic/realtime/quillane_channel.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/quillane/utils/semantic_version.h"
#include "ui/zyn_proto/proto/monitor/messages.pb.h"
#include "ui/zyn_proto/protobuf_event_deserializer.h"


namespace quillane {

std::optional<bool> checkUpgradeNeeded(const std::optional<QString>& requiredVersion, const QString& appVersionName) {
    // A version text that cannot be read gives no verdict instead of an error, so callers have one
    // case for "unknown". Exceptions of other types still reach the caller.
    try {
        return CheckUpgradeNeededUseCase(appVersionName).check(requiredVersion);
    } catch (const kit::FormatException&) {
        return std::nullopt;
    }
}

ZynMonitorService::ZynMonitorService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<ErrorReportingService> errorReporting)
    : socket_(std::move(socket)), errorReporting_(std::move(errorReporting)) {}

QCoro::Task<> ZynMonitorService::join() {
    // The channel is held from before the join, so two joins started together make one; a
    // refused join lets it go again, so the next join tries anew.
    if (channel_) co_return;
    const auto reply = co_await joinDomainChannelWithReply(*socket_, QStringLiteral("monitor"), channel_);
    // Without a reply no listener is set up, and the stored values stay as they were.
    if (!reply) co_return;
    const auto channel = channel_;
    eventSourcingLogger().info(QStringLiteral("Successfully joined the monitor channel"));
    // The reply has the same form as an update event, so the values are known as soon as the join
    // succeeds and need not wait for the backend's next change.
    handleUpdate(*reply);
    // The listener holds this. updates_ is the last member of the class and so is destroyed before
    // the subjects that handleUpdate writes to; keep it last.
    updates_ = channel->watch(QStringLiteral("update")).listen([this](const kit::Json& payload) { handleUpdate(payload); });
}

void ZynMonitorService::handleUpdate(const kit::Json& payload) {
    zyn::ProtobufEventDeserializer<quillane::monitor::Update> read;
    const auto& update = read(payload);
    eventSourcingLogger().info(QStringLiteral("Received update event: %1").arg(QString::fromStdString(update.ShortDebugString())));
    // An unset protobuf string reads as "", so after an update the version is never none, though
    // it may be empty. Each value is stored before it is published, so a listener that asks the
    // getter gets the new one.
    requiredVersion_ = QString::fromStdString(update.app_required_version());
    versionSubject_.add(requiredVersion_);
    maintenanceMode_ = update.maintenance_mode();
    maintenanceSubject_.add(maintenanceMode_);
}

QCoro::Task<> ZynMonitorService::leave() {
    // The member is emptied before the await, so a join that comes while the leave is still under
    // way makes a new channel instead of returning early. The last known version and flag are
    // kept.
    const auto channel = std::move(channel_);
    channel_.reset();
    // Assigning an empty subscription lets go of the update listener before the channel is left.
    updates_ = kit::Subscription();
    co_await leaveReportingFailure(channel, errorReporting_, QStringLiteral("MonitorService"));
}

kit::Stream<std::optional<QString>> ZynMonitorService::watchAppRequiredVersion() {
    // The values pass through unchanged; the map is there to log them. The subject begins with
    // none, which is logged and passed on like any other value.
    return kit::map(versionSubject_.stream(), [](const std::optional<QString>& value) {
        eventSourcingLogger().info(QStringLiteral("Received app required version: %1").arg(textOrNull(value)));
        return value;
    });
}

kit::Stream<std::optional<bool>> ZynMonitorService::watchMaintenanceMode() {
    return kit::map(maintenanceSubject_.stream(), [](const std::optional<bool>& value) {
        eventSourcingLogger().info(QStringLiteral("Received maintenance mode: %1").arg(textOrNull(value)));
        return value;
    });
}

namespace {

// Null means that no version is known. A value of another type is refused rather than read as
// none, which would look like a backend that has not answered yet.
std::optional<QString> optionalVersionOf(const IpcValue& value) {
    if (value.is_null()) return std::nullopt;
    const auto* text = value.as_string();
    if (!text) throw kit::FormatException(QStringLiteral("Expected the required version as text"), QString::fromStdString(value.debug()));
    return QString::fromStdString(*text);
}

// Three results have to stay apart: none before the first update, false in normal running and true
// in maintenance.
std::optional<bool> optionalFlagOf(const IpcValue& value) {
    if (value.is_null()) return std::nullopt;
    const auto* flag = value.as_bool();
    if (!flag) throw kit::FormatException(QStringLiteral("Expected the maintenance flag as a bool"), QString::fromStdString(value.debug()));
    return *flag;
}

// These undo optionalVersionOf and optionalFlagOf. The test is for presence, not content, so ""
// crosses as text and false as a bool, and only none becomes null.
IpcValue optionalVersionValue(const std::optional<QString>& text) { return text ? IpcValue(text->toStdString()) : IpcValue(); }
IpcValue boolValue(const std::optional<bool>& flag) { return flag ? IpcValue(*flag) : IpcValue(); }

}  // namespace

IpcMonitorService::IpcMonitorService(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kMonitorServiceChannel)) {}

// The names sent here and below must equal the keys in the handler's two maps; a method or stream
// renamed on one side alone is refused by the other.
QCoro::Task<> IpcMonitorService::join() { co_await channel_->invokeMethod(QStringLiteral("join")); }
QCoro::Task<> IpcMonitorService::leave() { co_await channel_->invokeMethod(QStringLiteral("leave")); }

QCoro::Task<std::optional<QString>> IpcMonitorService::getAppRequiredVersion() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getAppRequiredVersion"));
    co_return optionalVersionOf(answer);
}

kit::Stream<std::optional<QString>> IpcMonitorService::watchAppRequiredVersion() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchAppRequiredVersion")), optionalVersionOf);
}

QCoro::Task<std::optional<bool>> IpcMonitorService::getMaintenanceMode() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getMaintenanceMode"));
    co_return optionalFlagOf(answer);
}

kit::Stream<std::optional<bool>> IpcMonitorService::watchMaintenanceMode() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchMaintenanceMode")), optionalFlagOf);
}

IpcMonitorServiceHandler::IpcMonitorServiceHandler(EngineContext& context, std::function<std::shared_ptr<MonitorService>()> service) {
    using Answer = IpcStreamChannelHandler::MethodAnswer;
    // Each answer calls service() anew and hands the pointer to an inner coroutine as a parameter.
    // A coroutine copies its parameters into its frame but not its lambda's captures, so this
    // keeps the service alive across the co_await.
    std::map<QString, Answer> answers{
        {QStringLiteral("join"), [service](IpcValue) -> QCoro::Task<IpcValue> { return [](std::shared_ptr<MonitorService> s) -> QCoro::Task<IpcValue> {
             co_await s->join();
             // A null value answers a method that has no result.
             co_return IpcValue();
         }(service()); }},
        {QStringLiteral("leave"), [service](IpcValue) -> QCoro::Task<IpcValue> { return [](std::shared_ptr<MonitorService> s) -> QCoro::Task<IpcValue> {
             co_await s->leave();
             co_return IpcValue();
         }(service()); }},
        {QStringLiteral("getAppRequiredVersion"), [service](IpcValue) -> QCoro::Task<IpcValue> { return [](std::shared_ptr<MonitorService> s) -> QCoro::Task<IpcValue> {
             co_return optionalVersionValue(co_await s->getAppRequiredVersion());
         }(service()); }},
        {QStringLiteral("getMaintenanceMode"), [service](IpcValue) -> QCoro::Task<IpcValue> { return [](std::shared_ptr<MonitorService> s) -> QCoro::Task<IpcValue> {
             co_return boolValue(co_await s->getMaintenanceMode());
         }(service()); }},
    };
    // The service is looked up when a stream is started, and that stream stays with the service it
    // found then.
    std::map<QString, IpcStreamChannelHandler::StreamStarter> streams{
        {QStringLiteral("watchAppRequiredVersion"), [service](const IpcValue&) { return kit::map(service()->watchAppRequiredVersion(), optionalVersionValue); }},
        {QStringLiteral("watchMaintenanceMode"), [service](const IpcValue&) { return kit::map(service()->watchMaintenanceMode(), boolValue); }},
    };
    channel_ = std::make_shared<IpcStreamChannelHandler>(context, kMonitorServiceChannel, std::move(streams),
                                                         IpcStreamChannelHandler::MethodCalls::refuse, std::move(answers),
                                                         IpcStreamChannelHandler::OtherStreams::cannotHandle);
}

}  // namespace quillane
