/*
 * Follows the account's realtime topic and starts a refresh of the integrations after joining and
 * on each update event. The held channel doubles as the joined state: join() sets it before
 * waiting and leave() clears it before waiting, so calls that overlap see the new state at once. A
 * proxy and a handler carry the same two calls over IPC.
 */
#include "ui/quillane/business_logic/integrations/integrations_service.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/business_logic/realtime/domain_channel.h"
#include "ui/quillane/business_logic/realtime/quillane_channel.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/utils/loggers.h"

#include <utility>

namespace quillane {

ZynIntegrationsService::ZynIntegrationsService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<AccountRepository> account,
                                               UpdateIntegrations updateIntegrations,
                                               std::shared_ptr<ErrorReportingService> errorReporting)
    : socket_(std::move(socket)),
      account_(std::move(account)),
      updateIntegrations_(std::move(updateIntegrations)),
      errorReporting_(std::move(errorReporting)) {}

// An empty function is allowed and makes this a no-op. Runs are detached, so a second event can
// start another run before the first has ended.
void ZynIntegrationsService::startUpdate() {
    if (updateIntegrations_) kit::startDetached(updateIntegrations_());
}

QCoro::Task<> ZynIntegrationsService::join() {
    // A channel counts as held while its join is still pending and after a refused one, so trying
    // again needs a leave() first.
    if (channel_) co_return;
    // For the account id "42" the topic is "integrations:42".
    const QString topic = QStringLiteral("integrations:") + account_->accountId();
    // Held before the join, so a second join meanwhile does nothing.
    channel_ = socket_->channel(topic);
    // The local copy keeps the channel alive through the wait, as leave() may clear the member
    // meanwhile.
    const auto channel = channel_;
    // If this throws, nothing below runs: no breadcrumb, no refresh and no subscription.
    co_await channel->join();
    Breadcrumb joined;
    joined.message = QStringLiteral("Joined the Integrations channel");
    joined.category = QStringLiteral("IntegrationsService");
    kit::startDetached(errorReporting_->addBreadcrumb(std::move(joined)));
    startUpdate();
    // Dropped first because the right side of the next assignment is evaluated before the old
    // value is replaced; otherwise two listeners would exist for a moment.
    updates_ = kit::Subscription();
    // The payload is ignored, as an event just triggers a full refresh. The callback uses this, so
    // the subscription is a member and must not outlive the service.
    updates_ = channel->watch(QStringLiteral("Update")).listen([this](const kit::Json&) {
        integrationsLogger().info(QStringLiteral("Received an update event from the Integrations channel"));
        startUpdate();
    });
}

QCoro::Task<> ZynIntegrationsService::leave() {
    const auto reporting = errorReporting_;
    // Both members are cleared before the wait, so a join() arriving meanwhile is not turned away
    // by the channel being left, and the old subscription no longer triggers refreshes. After this
    // the coroutine works on local copies.
    const auto channel = std::exchange(channel_, nullptr);
    updates_ = kit::Subscription();
    co_await leaveReportingFailure(channel, reporting, QStringLiteral("IntegrationsService"));
}

IpcIntegrationsService::IpcIntegrationsService(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kIntegrationsServiceChannel)) {}

QCoro::Task<> IpcIntegrationsService::join() {
    // Copied into the coroutine frame so that the channel outlives the wait even if this proxy
    // does not.
    const auto channel = channel_;
    co_await channel->invokeMethod(QStringLiteral("join"));
}

QCoro::Task<> IpcIntegrationsService::leave() {
    const auto channel = channel_;
    co_await channel->invokeMethod(QStringLiteral("leave"));
}

IpcIntegrationsServiceHandler::IpcIntegrationsServiceHandler(EngineContext& context, std::function<std::shared_ptr<IntegrationsService>()> service) {
    using Answer = IpcStreamChannelHandler::MethodAnswer;
    using Service = std::shared_ptr<IntegrationsService>;
    // The service is passed to the inner coroutine as a parameter, so the frame owns it while join
    // or leave is suspended. A capture would live in the closure instead.
    std::map<QString, Answer> answers{
        {QStringLiteral("join"), [service](IpcValue) -> QCoro::Task<IpcValue> {
             return [](Service s) -> QCoro::Task<IpcValue> {
                 co_await s->join();
                 co_return IpcValue();
             }(service());
         }},
        {QStringLiteral("leave"), [service](IpcValue) -> QCoro::Task<IpcValue> {
             return [](Service s) -> QCoro::Task<IpcValue> {
                 co_await s->leave();
                 co_return IpcValue();
             }(service());
         }},
    };
    // The map of streams is empty because this channel offers method calls alone.
    channel_ = std::make_shared<IpcStreamChannelHandler>(context, kIntegrationsServiceChannel, std::map<QString, IpcStreamChannelHandler::StreamStarter>{},
                                                         IpcStreamChannelHandler::MethodCalls::refuse, std::move(answers),
                                                         IpcStreamChannelHandler::OtherStreams::cannotHandle);
}

}  // namespace quillane
