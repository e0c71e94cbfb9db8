/*
 * Carries team events between the app and the account's realtime channel. A successful join sets
 * up channel_ and replies_, the state that watching, sending and fetching share, so join comes
 * first. Outgoing events go through the mapper to proto3 JSON, and each accepted push puts its
 * sequence id into replies_, which watchEvents hands on together with the incoming events.
 * Fetching catches up on what was missed and tells the deleter which snapshots arrived and which
 * teams were denied.
 */
#include "ui/quillane/business_logic/teams/teams_service.h"

#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/realtime/domain_channel.h"
#include "ui/quillane/business_logic/realtime/missing_events_fetcher.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_proto/message_name.h"
#include "ui/zyn_proto/proto/synchronizer/synchronizer.pb.h"
#include "ui/zyn_proto/proto/teams/actions.pb.h"
#include "ui/zyn_proto/proto/teams/events.pb.h"
#include "ui/zyn_proto/proto/teams/snapshots.pb.h"
#include "ui/zyn_proto/proto3_json.h"

namespace quillane {

namespace {

const QString kTeamsTopicPrefix = QStringLiteral("teams:");

QString teamsMessageNameOf(const google::protobuf::Message& message) { return QString::fromStdString(zyn::messageName(message)); }

}  // namespace

TeamsService::TeamsService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<TeamDeleter> deleter,
                           std::shared_ptr<AccountRepository> accountRepository, std::shared_ptr<ErrorReportingService> errorReporting,
                           std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger)
    : socket_(std::move(socket)),
      deleter_(std::move(deleter)),
      accountRepository_(std::move(accountRepository)),
      errorReporting_(std::move(errorReporting)),
      websocketErrorLogger_(std::move(websocketErrorLogger)) {}

QCoro::Task<> TeamsService::join() {
    // Joining again while a channel is held does nothing, so listeners keep the replies_ they
    // already have.
    if (channel_) co_return;
    const QString topic = kTeamsTopicPrefix + accountRepository_->accountId();
    // Each successful join gets a new subject, so its listeners are not replayed sequence ids from
    // an earlier join.
    if (co_await joinDomainChannel(*socket_, topic, channel_)) replies_ = std::make_shared<kit::ReplaySubject<TeamEvent>>();
}

QCoro::Task<> TeamsService::leave() { co_await leaveDomainChannel(channel_, replies_, errorReporting_, QStringLiteral("TeamsService")); }

kit::Stream<TeamEvent> TeamsService::watchEvents() {
    // replies_ is set only after the join has succeeded, so checking it too turns away a caller
    // who arrives while a join is still waiting.
    if (!channel_ || !replies_) throw kit::StateError(QStringLiteral("The teams channel is not joined"));
    // The mapping function holds its own copy of the mapper and so does not need this service to
    // stay alive.
    const TeamEventMapper mapper = mapper_;
    return watchDomainEvents<teams::Event>(*channel_, *replies_, [mapper](const teams::Event& e) { return mapper.fromProto(e); });
}

QCoro::Task<EventResponse> TeamsService::sendEvent(TeamEvent event, QString ulid, std::optional<std::chrono::milliseconds> timeout) {
    auto message = mapper_.toProto(event);
    // Cases without a wire form, such as SequenceIdChanged and Snapshot, end here and nothing is
    // pushed.
    if (!message) co_return EventResponse::ignore();
    // The wire event has no timestamp of its own. Receivers read the time out of the ulid, so it
    // must be set before the message is written.
    message->set_ulid(ulid.toStdString());
    const kit::Json payload = zyn::Proto3Json::write(*message);
    eventSourcingLogger().info(QStringLiteral("sendEvent: TeamEvent\n") + kit::dumpJsonText(payload));
    // Copied now, so a late acknowledgement reaches the subject of the join it was sent under,
    // even if replies_ has changed since.
    const auto replies = replies_;
    const QString id = event.id();
    const QString kind = TeamEvent::baseName();
    // If the server accepts an event of team "t" as number 8, listeners get SequenceIdChanged for
    // "t" with 8, which moves the stored sequence id and nothing else.
    std::function<void(std::int64_t)> acknowledged = [replies, id](std::int64_t sequenceId) {
        if (replies) replies->add(TeamEvent(TeamEvent::SequenceIdChanged{}, id, sequenceId));
    };
    co_return co_await pushDomainEvent(channel_, payload, timeout, websocketErrorLogger_, kind, std::move(acknowledged));
}

QCoro::Task<std::vector<TeamEvent>> TeamsService::requestEvents(std::vector<EventReference> references, bool extend) {
    if (!channel_) throw RequestEventsFailedChannelNotJoined();
    teams::RequestTeamsEvents request;
    for (const auto& reference : references) {
        auto* team = request.add_teams();
        team->set_team_uuid(reference.uuid.toStdString());
        // A team without a known sequence id is still asked for, with the field left unset.
        if (reference.sequenceId) team->set_sequence_id(std::uint32_t(*reference.sequenceId));
    }
    request.set_extend(extend);
    request.set_use_stream(true);
    request.set_use_batches(true);
    const kit::Json payload = zyn::Proto3Json::write(request);
    const QString requestName = teamsMessageNameOf(request);
    eventSourcingLogger().info(QStringLiteral("requestEvents: ") + requestName + QStringLiteral("\n") + kit::dumpJsonText(payload));

    const TeamEventMapper mapper = mapper_;
    MissingEventsFetcher<TeamEvent>::StreamEventMapper events = [mapper](const synchronizer::StreamEvent& event) {
        return mapper.fromProto(event.team_event());
    };
    MissingEventsFetcher<TeamEvent>::StreamSnapshotMapper snapshots = [mapper](const synchronizer::StreamSnapshot& snapshot) {
        return mapper.fromProtoSnapshot(snapshot.team_snapshot());
    };
    MissingEventsFetcher<TeamEvent> fetcher(TeamEvent::baseName(), errorReporting_, websocketErrorLogger_);
    // This copy keeps the channel alive through the wait, even if leave() lets go of channel_
    // meanwhile.
    const auto channel = channel_;
    // Runs deleteTeams on this object, so the service has to live until the fetch is over.
    std::function<void(QStringList)> denied = [this](const QStringList& ids) { deleteTeams(ids); };
    auto fetched = co_await fetcher.perform(*channel, events, payload, requestName, snapshots, std::move(denied));
    for (const auto& event : fetched) {
        // Done before returning, so the next consistency check already counts the snapshot. A
        // snapshot at 5 makes the checker hold at least 4, and 5 then follows without a gap.
        if (event.as<TeamEvent::Snapshot>() && event.sequenceId()) deleter_->acceptSnapshot(event.id(), *event.sequenceId());
    }
    co_return fetched;
}

void TeamsService::deleteTeams(const QStringList& teamIds) {
    eventSourcingLogger().info(QStringLiteral("Deleting teams: ") + teamIds.join(QStringLiteral(", ")));
    // The deletions run on their own. Nobody waits for them, so a fetch can return while denied
    // teams are still being removed.
    for (const QString& id : teamIds) kit::startDetached(deleter_->deletePermanently(id));
}

}  // namespace quillane
