/*
 * Box events go out and come in over one realtime channel, and what was missed is fetched on the
 * same channel. join fills channel_ and, once it succeeds, replies_; the other methods work from
 * these two. sendEvent turns an event into a protobuf message and then JSON, and the sequence id
 * of an accepted push is fed into replies_, so that watchEvents delivers it beside the events the
 * channel brings. requestEvents asks for the events and snapshots after the given references and
 * maps both kinds to BoxEvent.
 */
#include "ui/quillane/business_logic/boxes/boxes_service.h"

#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/realtime/domain_channel.h"
#include "ui/quillane/business_logic/realtime/missing_events_fetcher.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_proto/message_name.h"
#include "ui/zyn_proto/proto/boxes/actions.pb.h"
#include "ui/zyn_proto/proto/boxes/events.pb.h"
#include "ui/zyn_proto/proto/boxes/snapshots.pb.h"
#include "ui/zyn_proto/proto/synchronizer/synchronizer.pb.h"
#include "ui/zyn_proto/proto3_json.h"

namespace quillane {

namespace {

const QString kBoxesTopicPrefix = QStringLiteral("boxes:");

QString messageNameOf(const google::protobuf::Message& message) { return QString::fromStdString(zyn::messageName(message)); }

}  // namespace

BoxesService::BoxesService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<AccountRepository> accountRepository,
                           std::shared_ptr<ErrorReportingService> errorReporting, std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger)
    : socket_(std::move(socket)),
      accountRepository_(std::move(accountRepository)),
      errorReporting_(std::move(errorReporting)),
      websocketErrorLogger_(std::move(websocketErrorLogger)) {}

QCoro::Task<> BoxesService::join() {
    // A held channel ends the call here, even one whose join failed, so trying again needs a leave
    // first.
    if (channel_) co_return;
    boxes::Options options;
    options.set_use_snapshot(true);
    kit::Json parameters = zyn::Proto3Json::write(options);
    const QString topic = kBoxesTopicPrefix + accountRepository_->accountId();
    // channel_ is handed over to be filled during the join, while replies_ is made after it has
    // succeeded. watchEvents tests both, since a channel alone does not mean that the join went
    // through.
    if (co_await joinDomainChannel(*socket_, topic, channel_, std::move(parameters)))
        replies_ = std::make_shared<kit::PublishSubject<BoxEvent>>();
}

QCoro::Task<> BoxesService::leave() { co_await leaveDomainChannel(channel_, replies_, errorReporting_, QStringLiteral("BoxesService")); }

kit::Stream<BoxEvent> BoxesService::watchEvents() {
    if (!channel_ || !replies_) throw kit::StateError(QStringLiteral("The boxes channel is not joined"));
    // The mapper and the error service are copied into the callbacks, so the stream can go on
    // mapping and reporting without reaching back into this object.
    const BoxEventMapper mapper = mapper_;
    const auto errors = errorReporting_;
    return watchDomainEvents<boxes::Event>(*channel_, *replies_, [mapper](const boxes::Event& e) { return mapper.fromProto(e); },
                                           [errors](std::exception_ptr e) { errors->report(e, {QStringLiteral("BoxesService"), QStringLiteral("watchEvents")}); });
}

QCoro::Task<EventResponse> BoxesService::sendEvent(BoxEvent event, QString ulid, std::optional<std::chrono::milliseconds> timeout) {
    auto message = mapper_.toProto(event);
    // An event with no message to send is answered with ignore before anything is logged or
    // pushed.
    if (!message) co_return EventResponse::ignore();
    message->set_ulid(ulid.toStdString());
    const kit::Json payload = zyn::Proto3Json::write(*message);
    eventSourcingLogger().info(QStringLiteral("sendEvent: BoxEvent\n") + kit::dumpJsonText(payload));
    const QString boxId = event.id();
    // The reply subject as it is when the reply comes: gone after leave.
    std::function<void(std::int64_t)> accepted = [this, boxId](std::int64_t sequenceId) {
        if (!replies_) throw kit::StateError(QStringLiteral("The boxes channel was left before the reply"));
        replies_->add(BoxEvent(BoxEvent::SequenceIdChanged{}, boxId, sequenceId));
    };
    const QString unionName = BoxEvent::baseName();
    co_return co_await pushDomainEvent(channel_, payload, timeout, websocketErrorLogger_, unionName, std::move(accepted));
}

// Each reference names a box and, where known, the sequence id held for it. The second argument is
// not used here.
QCoro::Task<std::vector<BoxEvent>> BoxesService::requestEvents(std::vector<EventReference> references, bool) {
    if (!channel_) throw RequestEventsFailedChannelNotJoined();
    boxes::RequestBoxesEvents request;
    for (const auto& reference : references) {
        auto* box = request.add_boxes();
        box->set_box_id(reference.uuid.toStdString());
        // A box without a known sequence id is still listed, with the field left unset rather than
        // sent as zero.
        if (reference.sequenceId) box->set_sequence_id(std::uint32_t(*reference.sequenceId));
    }
    request.set_use_stream(true);
    request.set_use_batches(true);
    const kit::Json payload = zyn::Proto3Json::write(request);
    const QString requestName = messageNameOf(request);
    eventSourcingLogger().info(QStringLiteral("requestEvents: ") + requestName + QStringLiteral("\n") + kit::dumpJsonText(payload));

    const BoxEventMapper mapper = mapper_;
    MissingEventsFetcher<BoxEvent>::StreamEventMapper events = [mapper](const synchronizer::StreamEvent& event) {
        return mapper.fromProto(event.box_event());
    };
    MissingEventsFetcher<BoxEvent>::StreamSnapshotMapper snapshots = [mapper](const synchronizer::StreamSnapshot& snapshot) {
        return mapper.fromProtoSnapshot(snapshot.box_snapshot());
    };
    MissingEventsFetcher<BoxEvent> fetcher(BoxEvent::baseName(), errorReporting_, websocketErrorLogger_);
    // A share of its own keeps the channel alive while the fetch is suspended, even if channel_ is
    // cleared in the meantime.
    const auto channel = channel_;
    co_return co_await fetcher.perform(*channel, events, payload, requestName, snapshots, {});
}

}  // namespace quillane
