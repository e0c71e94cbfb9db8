/*
 * Keeps the local rows of people and teams in step with the server's collaborators channel, and
 * carries the same operations between engines. A payload from a join reply, a pushed event or a
 * request reply goes through decodeCollaboratorsUpdate and then into the two repositories. The
 * since point comes back out of the users rows, so what was stored decides what the next join or
 * request asks for. The joined channel is shared state that join, leave and requestSyncEvents look
 * at again after suspending. The IPC pair passes updates as JSON and statuses as names.
 */
#include "ui/quillane/business_logic/collaborators/collaborators_service.h"

#include "kit/async/detached.h"
#include "kit/async/operation_errors.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/collaborators/collaborator_teams_repository.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_serving.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/server_method_channel.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_proto/proto/collaborators/actions.pb.h"
#include "ui/zyn_proto/proto3_json.h"

namespace quillane {

namespace {

const QString kCollaboratorsTopicPrefix = QStringLiteral("collaborators:");
const QString kServiceName = QStringLiteral("CollaboratorsService");

}  // namespace

ZynCollaboratorsService::ZynCollaboratorsService(std::shared_ptr<QuillaneUserSocket> socket,
                                                 std::shared_ptr<AccountRepository> accountRepository,
                                                 std::shared_ptr<CollaboratorTeamsRepository> teams, std::shared_ptr<UsersRepository> users,
                                                 std::shared_ptr<ErrorReportingService> errorReporting)
    : socket_(std::move(socket)),
      accountRepository_(std::move(accountRepository)),
      teams_(std::move(teams)),
      users_(std::move(users)),
      errorReporting_(std::move(errorReporting)) {}

ZynCollaboratorsService::~ZynCollaboratorsService() = default;

// The distinct step drops a status equal to the one before it, so adding notSyncing twice in a row
// reaches a listener once.
kit::Stream<SyncingStatus> ZynCollaboratorsService::syncingStatus() { return kit::distinct(status_.stream()); }

// Gives JSON null when no person is stored yet, otherwise the newest updatedAt as SQL date text.
// Only users rows count: a stored team does not move this point.
QCoro::Task<kit::Json> ZynCollaboratorsService::sincePoint() {
    const std::optional<DateTime> latest = co_await users_->getLastUpdatedAt();
    if (!latest) co_return kit::Json(nullptr);
    co_return kit::Json(converters::dateTimeToSql(*latest).toStdString());
}

// Writes people first and teams after them, each awaited. If the users write fails, the teams are
// not written and the error goes to join(), which then releases the channel.
QCoro::Task<> ZynCollaboratorsService::store(CollaboratorsUpdate update) {
    co_await users_->upsertMultiple(std::move(update.users));
    co_await teams_->upsertCollaboratorTeams(std::move(update.collaboratorTeams));
}

QCoro::Task<> ZynCollaboratorsService::join() {
    if (channel_) co_return;
    status_.add(SyncingStatus::syncing);
    const QString topic = kCollaboratorsTopicPrefix + accountRepository_->accountId();
    kit::Json since = co_await sincePoint();
    // Looked at again because sincePoint() suspends: another join may have taken the channel
    // meanwhile, and going on would replace it with a second one.
    if (channel_) co_return;
    kit::Json params = kit::Json::object();
    params["timestamp"] = std::move(since);
    // Held before the join completes, so a second join meanwhile does nothing.
    channel_ = socket_->channel(topic, std::move(params));
    // The local copy keeps the channel alive across the awaits below and is what channel_ is
    // compared with afterwards, since leave() can clear the member in between.
    const auto channel = channel_;
    try {
        const kit::Json reply = co_await channel->join();
        errorReporting_->leaveBreadcrumb(QStringLiteral("Joined the Collaborators channel"), kServiceName);
        co_await store(decodeCollaboratorsUpdate(reply));
    } catch (...) {
        // Released, so that the next join (after the caller's retry or the next connection)
        // joins again instead of finding a channel that never joined.
        if (channel_ == channel) channel_ = nullptr;
        // Not awaited, because C++ does not allow co_await inside a catch handler. The caller gets
        // the join's own error at once, whatever becomes of this leave.
        kit::startDetached(channel->leave());
        throw;
    }
    // A leave() during the awaits above has cleared channel_, or a later join has put another
    // channel there. Listening now would attach this service to a channel it has already given up.
    if (channel_ != channel) co_return;
    status_.add(SyncingStatus::notSyncing);
    updates_.cancel();
    // The listener holds the repositories weakly and does not capture the service, so a live
    // subscription does not keep them from being destroyed. An event that comes after either is
    // gone is decoded and dropped.
    std::weak_ptr<CollaboratorTeamsRepository> teams = teams_;
    std::weak_ptr<UsersRepository> users = users_;
    updates_ = channel->watch(QStringLiteral("Updates")).listen([teams, users](const kit::Json& payload) {
        CollaboratorsUpdate update = decodeCollaboratorsUpdate(payload);
        auto teamsRepository = teams.lock();
        auto usersRepository = users.lock();
        if (!teamsRepository || !usersRepository) return;
        // The callback is no coroutine, so both writes run detached: neither waits for the other,
        // and a row may become readable some time after the event was heard.
        kit::startDetached(usersRepository->upsertMultiple(std::move(update.users)));
        kit::startDetached(teamsRepository->upsertCollaboratorTeams(std::move(update.collaboratorTeams)));
    });
}

QCoro::Task<> ZynCollaboratorsService::leave() {
    // Cleared before the first suspension, so a second leave() finds null and returns, and a
    // join() still waiting sees that its channel is no longer the current one.
    const auto channel = std::exchange(channel_, nullptr);
    updates_.cancel();
    updates_ = kit::Subscription();
    if (!channel) co_return;
    try {
        co_await channel->leave();
    } catch (...) {
        kit::startDetached(errorReporting_->logException(std::current_exception(), QString(), {kServiceName, QStringLiteral("leave")}));
    }
}

// Only fetches and decodes: nothing is written until the caller passes the result to
// handleSyncEvents. The status returns to notSyncing on success and on failure alike.
QCoro::Task<CollaboratorsUpdate> ZynCollaboratorsService::requestSyncEvents() {
    status_.add(SyncingStatus::syncing);
    try {
        const kit::Json since = co_await sincePoint();
        collaborators::RequestUpdates request;
        // With no stored person the since point is null and the timestamp field stays unset.
        if (since.is_string()) request.set_timestamp(since.get<std::string>());
        const kit::Json payload = zyn::Proto3Json::write(request);
        eventSourcingLogger().info(QStringLiteral("requestUpdatesEvent: RequestUpdates\n") + kit::dumpJsonText(payload));
        // Checked inside the try, after the await, so a channel left in the meantime is noticed
        // and the catch still resets the status.
        if (!channel_) throw kit::StateError(QStringLiteral("The collaborators channel is not joined"));
        const auto channel = channel_;
        const QuillaneChannelPushResponse reply = co_await channel->push(QStringLiteral("RequestUpdates"), payload);
        // A timeout gets its own exception type; a reply that is neither a timeout nor a success
        // becomes RequestEventsFailedException.
        if (std::holds_alternative<QuillaneChannelPushResponseTimeout>(reply)) throw SyncWithServerTimeoutException(kServiceName);
        const auto* success = std::get_if<QuillaneChannelPushResponseSuccess>(&reply);
        if (!success) throw RequestEventsFailedException();
        CollaboratorsUpdate update = decodeCollaboratorsUpdate(success->payload);
        status_.add(SyncingStatus::notSyncing);
        co_return update;
    } catch (...) {
        status_.add(SyncingStatus::notSyncing);
        throw;
    }
}

QCoro::Task<> ZynCollaboratorsService::handleSyncEvents(CollaboratorsUpdate update) {
    try {
        co_await users_->upsertMultiple(std::move(update.users));
        // Detached, so the caller resumes once the people are written while the teams may still be
        // on their way. A failure of this later write does not reach the catch below.
        kit::startDetached(teams_->upsertCollaboratorTeams(std::move(update.collaboratorTeams)));
    } catch (...) {
        status_.add(SyncingStatus::notSyncing);
        throw;
    }
    status_.add(SyncingStatus::notSyncing);
}

IpcCollaboratorsService::IpcCollaboratorsService(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kCollaboratorsServiceChannel)) {}

QCoro::Task<> IpcCollaboratorsService::join() { co_await channel_->invokeMethod(QStringLiteral("join")); }

QCoro::Task<> IpcCollaboratorsService::leave() { co_await channel_->invokeMethod(QStringLiteral("leave")); }

QCoro::Task<CollaboratorsUpdate> IpcCollaboratorsService::requestSyncEvents() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("requestSyncEvents"));
    co_return CollaboratorsUpdate::fromJson(ipcValueToJson(answer));
}

QCoro::Task<> IpcCollaboratorsService::handleSyncEvents(CollaboratorsUpdate update) {
    const IpcValue arguments = jsonToIpcValue(update.toJson());
    co_await channel_->invokeMethod(QStringLiteral("handleSyncEvents"), arguments);
}

kit::Stream<SyncingStatus> IpcCollaboratorsService::syncingStatus() {
    // Statuses cross as their names. A value that is not a string raises a FormatException
    // carrying the value's debug text.
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("syncingStatus")), [](const IpcValue& value) {
        const auto* name = value.as_string();
        if (!name) throw kit::FormatException(QStringLiteral("Expected a status name"), QString::fromStdString(value.debug()));
        return syncingStatusFromName(QString::fromStdString(*name));
    });
}

void IpcCollaboratorsService::resetSyncingStatus() {
    throw kit::UnsupportedError(QStringLiteral("resetSyncingStatus() is not supported over IPC"));
}

IpcCollaboratorsServiceHandler::IpcCollaboratorsServiceHandler(EngineContext& context, ServiceProvider service)
    : service_(std::move(service)), channel_(std::make_unique<ServerMethodChannel>(context, kCollaboratorsServiceChannel)) {
    // The provider is asked anew for each call, so a service it replaces is picked up without
    // registering the handler again. An error thrown here, such as the one for an unknown method,
    // leaves the coroutine as its failure.
    channel_->setMethodCallHandler([this](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> {
        const QString& method = call.method;
        if (method == QLatin1String("join")) {
            co_await service_()->join();
        } else if (method == QLatin1String("leave")) {
            co_await service_()->leave();
        } else if (method == QLatin1String("requestSyncEvents")) {
            const CollaboratorsUpdate update = co_await service_()->requestSyncEvents();
            co_return jsonToIpcValue(update.toJson());
        } else if (method == QLatin1String("handleSyncEvents")) {
            CollaboratorsUpdate update = CollaboratorsUpdate::fromJson(ipcValueToJson(call.arguments));
            co_await service_()->handleSyncEvents(std::move(update));
        } else {
            throw cannotHandleMethodCall(method);
        }
        // The answer for join, leave and handleSyncEvents, which have no result of their own.
        co_return IpcValue();
    });
    channel_->setEventSinkHandlers(
        [this](const ServerEventSinkPtr& sink) {
            if (sink->method() != QLatin1String("syncingStatus")) {
                sink->addError(std::make_exception_ptr(
                    kit::ArgumentError(sink->method(), QStringLiteral("sink.method"), QStringLiteral("Cannot handle event sink method!"))));
                sink->close();
                return;
            }
            // Kept under the sink's id, so several listeners can follow the status at once and the
            // second callback drops just the one that ended.
            subscriptions_[sink->id()] = serveStream(service_()->syncingStatus(), sink, [](SyncingStatus status) {
                return IpcValue(syncingStatusName(status).toStdString());
            });
        },
        [this](const ServerEventSinkPtr& sink) { subscriptions_.erase(sink->id()); });
}

// Defined here because the header only declares ServerMethodChannel, and its unique_ptr needs the
// complete type. Members go in reverse order: the channel first, then the subscriptions, then the
// provider.
IpcCollaboratorsServiceHandler::~IpcCollaboratorsServiceHandler() = default;

}  // namespace quillane
