/*
 * Carries sidebar events over the account's realtime channel in both directions. Outgoing events
 * are mapped to protobuf messages and written as proto3 JSON, and incoming ones go through the
 * same mapper the other way. The two directions meet in replies_: an accepted push puts its new
 * sequence id there, and watchEvents builds its stream from that subject and the channel. join has
 * to come first, because watchEvents and requestEvents throw while no channel is held.
 */
#include "ui/quillane/business_logic/sidebar/sidebar_service.h"

#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/realtime/domain_channel.h"
#include "ui/quillane/business_logic/realtime/missing_events_fetcher.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_proto/message_name.h"
#include "ui/zyn_proto/proto/sidebars/actions.pb.h"
#include "ui/zyn_proto/proto/sidebars/events.pb.h"
#include "ui/zyn_proto/proto/sidebars/snapshots.pb.h"
#include "ui/zyn_proto/proto/synchronizer/synchronizer.pb.h"
#include "ui/zyn_proto/proto3_json.h"
#include "ui/zyn_proto/protobuf_event_deserializer.h"

namespace quillane {

namespace {

// The account id follows directly, so account "42" joins "sidebar:42".
const QString kTopicPrefix = QStringLiteral("sidebar:");

}  // namespace

SidebarService::SidebarService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<AccountRepository> accountRepository,
                               std::shared_ptr<ErrorReportingService> errorReporting, std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger)
    : socket_(std::move(socket)),
      accountRepository_(std::move(accountRepository)),
      errorReporting_(std::move(errorReporting)),
      websocketErrorLogger_(std::move(websocketErrorLogger)) {}

QCoro::Task<> SidebarService::join() {
    if (channel_) co_return;
    const QString topic = kTopicPrefix + accountRepository_->accountId();
    // channel_ is filled in by the helper, while replies_ is created only when the join succeeds.
    // After a failed join the first can therefore be set and the second null, which is why
    // watchEvents checks both.
    if (co_await joinDomainChannel(*socket_, topic, channel_)) replies_ = std::make_shared<kit::PublishSubject<SidebarEvent>>();
}

QCoro::Task<> SidebarService::leave() {
    co_await leaveDomainChannel(channel_, replies_, errorReporting_, QStringLiteral("SidebarService"));
}

kit::Stream<SidebarEvent> SidebarService::watchEvents() {
    if (!channel_ || !replies_) throw kit::StateError(QStringLiteral("The sidebar channel is not joined"));
    // The callbacks hold their own copies instead of `this`, so mapping and error reporting do not
    // reach back into the service while the stream runs.
    const SidebarEventMapper mapper = mapper_;
    const auto errors = errorReporting_;
    return watchDomainEvents<sidebars::Event>(*channel_, *replies_, [mapper](const sidebars::Event& e) { return mapper.fromProto(e); },
                                           [errors](std::exception_ptr e) { errors->report(e, {QStringLiteral("SidebarService"), QStringLiteral("watchEvents")}); });
}

QCoro::Task<EventResponse> SidebarService::sendEvent(SidebarEvent event, QString ulid, std::optional<std::chrono::milliseconds> timeout) {
    auto message = mapper_.toProto(event);
    if (!message) co_return EventResponse::ignore();
    // The mapper sees only the event, so the caller's ulid is added here, before the payload is
    // encoded; set any later it would be absent from the JSON.
    message->set_ulid(ulid.toStdString());
    const kit::Json payload = zyn::Proto3Json::write(*message);
    eventSourcingLogger().info(QStringLiteral("sendEvent: SidebarEvent\n") + kit::dumpJsonText(payload));
    const QString sidebarId = event.id();
    std::function<void(std::int64_t)> accepted = [this, sidebarId](std::int64_t sequenceId) {
        // Checked when the reply arrives and not when the push starts, because leave can run while
        // the push is awaited.
        if (!replies_) throw kit::StateError(QStringLiteral("The sidebar channel was left before the reply"));
        // The accepted push reaches watchers as an event of its own, with the pushed event's id
        // and the new sequence id, so they learn of it on the stream that also brings incoming
        // events.
        replies_->add(SidebarEvent(SidebarEvent::SequenceIdChanged{}, sidebarId, sequenceId));
    };
    const QString unionName = SidebarEvent::baseName();
    co_return co_await pushDomainEvent(channel_, payload, timeout, websocketErrorLogger_, unionName, std::move(accepted));
}

// The unnamed second parameter, extend in the header, has no effect here.
QCoro::Task<std::vector<SidebarEvent>> SidebarService::requestEvents(std::vector<EventReference> references, bool) {
    if (!channel_) throw RequestEventsFailedChannelNotJoined();
    // An empty list fails as well as one of two or more, which makes the front() calls below
    // valid.
    if (references.size() != 1) {
        throw kit::StateError(QStringLiteral("The sidebar is requested by exactly one reference, not %1").arg(references.size()));
    }
    sidebars::RequestSidebarEvents request;
    // A reference without a sequence id leaves the field unset instead of sending 0.
    if (references.front().sequenceId) request.set_sequence_id(std::uint32_t(*references.front().sequenceId));
    request.set_use_stream(true);
    request.set_use_batches(true);
    const kit::Json payload = zyn::Proto3Json::write(request);
    const QString requestName = QString::fromStdString(zyn::messageName(request));
    eventSourcingLogger().info(QStringLiteral("requestEvents: ") + requestName + QStringLiteral("\n") + kit::dumpJsonText(payload));

    // Held by shared_ptr so that copies of the mapping lambdas go on using the same reader.
    auto eventReader = std::make_shared<zyn::ProtobufEventDeserializer<synchronizer::StreamEvent>>();
    auto snapshotReader = std::make_shared<zyn::ProtobufEventDeserializer<synchronizer::StreamSnapshot>>();
    const SidebarEventMapper mapper = mapper_;
    // Read once before the fetch is awaited, so every snapshot of this request gets the same id.
    const QString accountId = accountRepository_->accountId();
    MissingEventsFetcher<SidebarEvent>::Mapper events = [eventReader, mapper](const kit::Json& json) {
        return mapper.fromProto(eventReader->call(json).sidebar_event());
    };
    MissingEventsFetcher<SidebarEvent>::Mapper snapshots = [snapshotReader, mapper, accountId](const kit::Json& json) {
        SidebarEvent::Changes changes;
        changes.id = accountId;
        return mapper.fromProtoSnapshot(snapshotReader->call(json).sidebar_snapshot()).copyWith(changes);
    };
    MissingEventsFetcher<SidebarEvent> fetcher(SidebarEvent::baseName(), errorReporting_, websocketErrorLogger_);
    // The local pointer keeps the channel alive while the fetch is suspended, even if channel_ is
    // reset meanwhile.
    const auto channel = channel_;
    co_return co_await fetcher.perform(*channel, events, payload, requestName, snapshots, {});
}

}  // namespace quillane
