/*
 * Connects the activity feed to its realtime channel, one topic per account. After join(),
 * watchEvents() joins what the channel brings with the acknowledgements that sendEvent() puts into
 * the replies subject, so both reach the sync as UpdateEvents. requestEvents() sends the known ids
 * and sequence numbers and fetches what is missing. Watching or requesting before a join throws.
 */
#include "ui/quillane/business_logic/updates/updates_service.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/realtime/domain_channel.h"
#include "ui/quillane/business_logic/realtime/missing_events_fetcher.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_proto/message_name.h"
#include "ui/zyn_proto/proto/synchronizer/synchronizer.pb.h"
#include "ui/zyn_proto/proto/updates/actions.pb.h"
#include "ui/zyn_proto/proto/updates/events.pb.h"
#include "ui/zyn_proto/proto3_json.h"

namespace quillane {

namespace {

const QString kTopicPrefix = QStringLiteral("updates:");

QString name(const google::protobuf::Message& message) { return QString::fromStdString(zyn::messageName(message)); }

}  // namespace

UpdatesService::UpdatesService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<UpdateDeleter> deleter,
                               std::shared_ptr<AccountRepository> accountRepository,
                               std::shared_ptr<ErrorReportingService> errorReporting,
                               std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger)
    : socket_(std::move(socket)),
      deleter_(std::move(deleter)),
      accountRepository_(std::move(accountRepository)),
      errorReporting_(std::move(errorReporting)),
      websocketErrorLogger_(std::move(websocketErrorLogger)) {}

QCoro::Task<> UpdatesService::join() {
    // A second join keeps the present channel and its replies; a new subject would cut off those
    // already watching the old one.
    if (channel_) co_return;
    const QString topic = kTopicPrefix + accountRepository_->accountId();
    // The subject exists only after a successful join. Being a replay subject, it also hands
    // earlier acknowledgements to a watcher that starts later.
    if (co_await joinDomainChannel(*socket_, topic, channel_)) replies_ = std::make_shared<kit::ReplaySubject<UpdateEvent>>();
}

QCoro::Task<> UpdatesService::leave() {
    co_await leaveDomainChannel(channel_, replies_, errorReporting_, QStringLiteral("UpdatesService"));
}

kit::Stream<UpdateEvent> UpdatesService::watchEvents() {
    if (!channel_ || !replies_) throw kit::StateError(QStringLiteral("The updates channel is not joined"));
    // The mapper is copied so that the callback does not hold this service; it has no state, so
    // the copy behaves the same.
    const UpdateEventMapper mapper = mapper_;
    return watchDomainEvents<updates::Event>(*channel_, *replies_, [mapper](const updates::Event& e) { return mapper.fromProto(e); });
}

QCoro::Task<EventResponse> UpdatesService::sendEvent(UpdateEvent event, QString ulid, std::optional<std::chrono::milliseconds> timeout) {
    auto message = mapper_.toProto(event);
    if (!message) co_return EventResponse::ignore();
    // toProto() leaves the ULID out, so it has to be set before the message is written as JSON.
    message->set_ulid(ulid.toStdString());
    kit::Json payload = zyn::Proto3Json::write(*message);
    // The origin is no field of the message; it is added to the finished JSON, and only when the
    // event has one.
    if (event.origin()) payload["context"] = kit::Json{{"origin", *event.origin()}};
    eventSourcingLogger().info(QStringLiteral("sendEvent: UpdateEvent\n") + kit::dumpJsonText(payload));
    // The callback gets its own pointer to the subject of this join. A late reply thus cannot land
    // in the subject of a later join.
    const auto replies = replies_;
    const QString kind = UpdateEvent::baseName();
    // A reply after leave finds its subject closed, and so becomes a retry.
    std::function<void(std::int64_t)> acknowledged = [replies, event](std::int64_t sequenceId) {
        if (!replies) return;
        replies->add(acknowledgement(event, sequenceId));
    };
    co_return co_await pushDomainEvent(channel_, payload, timeout, websocketErrorLogger_, kind, std::move(acknowledged));
}

// A deletion stays a deletion, so the handler deletes the entry once more if it came back
// meanwhile. Other events become a change of sequence number: a read mark acknowledged with 57
// stores 57 and leaves the read flag alone.
UpdateEvent UpdatesService::acknowledgement(const UpdateEvent& sent, std::int64_t sequenceId) {
    if (sent.as<UpdateEvent::DeletedPermanently>()) return UpdateEvent(UpdateEvent::DeletedPermanently{}, sent.id(), sequenceId);
    return UpdateEvent(UpdateEvent::SequenceIdChanged{}, sent.id(), sequenceId);
}

QCoro::Task<std::vector<UpdateEvent>> UpdatesService::requestEvents(std::vector<EventReference> references, bool extend) {
    if (!channel_) throw RequestEventsFailedChannelNotJoined();
    updates::RequestUpdatesEvents request;
    for (const auto& reference : references) {
        auto* update = request.add_updates();
        update->set_uuid(reference.uuid.toStdString());
        // An entry without a sequence number is still sent, with its uuid only.
        if (reference.sequenceId) update->set_sequence_id(std::uint32_t(*reference.sequenceId));
    }
    request.set_extend(extend);
    request.set_use_batches(true);
    const kit::Json payload = zyn::Proto3Json::write(request);
    const QString requestName = name(request);
    eventSourcingLogger().info(QStringLiteral("requestEvents: ") + requestName + QStringLiteral("\n") + kit::dumpJsonText(payload));

    const UpdateEventMapper mapper = mapper_;
    MissingEventsFetcher<UpdateEvent>::StreamEventMapper events = [mapper](const synchronizer::StreamEvent& event) {
        return mapper.fromProto(event.update_event());
    };
    MissingEventsFetcher<UpdateEvent> fetcher(UpdateEvent::baseName(), errorReporting_, websocketErrorLogger_);
    // This copy keeps the channel alive while the fetch is awaited, even if the member is reset in
    // the meantime.
    const auto channel = channel_;
    std::function<void(QStringList)> denied = [this](const QStringList& ids) { deleteUpdates(ids); };
    co_return co_await fetcher.perform(*channel, events, payload, requestName, {}, std::move(denied));
}

void UpdatesService::deleteUpdates(const QStringList& ids) {
    eventSourcingLogger().info(QStringLiteral("Deleting updates: ") + ids.join(QStringLiteral(", ")));
    // Nothing waits for these deletions, so requestEvents() can return before they are finished.
    for (const QString& id : ids) kit::startDetached(deleter_->deletePermanently(id));
}

}  // namespace quillane
