/*
 * Keeps one realtime channel for the account and moves events through it both ways. join() must
 * finish before watchEvents() can be called, since the two members it needs, channel_ and
 * replies_, are filled at the start and at the end of the join. sendEvent() puts the sequence id
 * of an accepted push into replies_, from where watchEvents() hands it on together with the
 * channel's own events. requestEvents() fetches missed events over the same channel and returns
 * them directly. Events from the channel or the fetch are given the id that the repository holds.
 */
#include "ui/quillane/business_logic/account/account_service.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/account/join_account_channel_forbidden_exception.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/realtime/domain_channel.h"
#include "ui/quillane/business_logic/realtime/missing_events_fetcher.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_proto/message_name.h"
#include "ui/zyn_proto/proto/account/actions.pb.h"
#include "ui/zyn_proto/proto/account/events.pb.h"
#include "ui/zyn_proto/proto/results/results.pb.h"
#include "ui/zyn_proto/proto/synchronizer/synchronizer.pb.h"
#include "ui/zyn_proto/proto3_json.h"
#include "ui/zyn_proto/protobuf_event_deserializer.h"

namespace quillane {

namespace {

const QString kTopicPrefix = QStringLiteral("account:");

// The "status" of a refused join's error payload, when it is 403, with its "detail".
std::optional<QString> forbiddenDetail(const FailedToJoinChannelException& failure) {
    // Nothing means the refusal was not a 403, so the caller rethrows the original failure. A 403
    // without a text "detail" still counts as forbidden and gives an empty text: {"status": 403}
    // gives "", {"status": 404} gives nothing. A status sent as the text "403" is no number and
    // does not match.
    const auto* error = std::get_if<QuillaneChannelPushResponseError>(&failure.originalResponse());
    if (!error || !error->payload.is_object()) return std::nullopt;
    const auto status = error->payload.find("status");
    if (status == error->payload.end() || !status->is_number() || status->get<double>() != 403) return std::nullopt;
    const auto detail = error->payload.find("detail");
    return detail != error->payload.end() && detail->is_string() ? QString::fromStdString(detail->get<std::string>()) : QString();
}

// The message's type name doubles as the name of the push, so the payload and the name it is sent
// under come from the same message.
QString name(const google::protobuf::Message& message) { return QString::fromStdString(zyn::messageName(message)); }

}  // namespace

AccountService::AccountService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<AccountRepository> accountRepository,
                               std::shared_ptr<ErrorReportingService> errorReporting,
                               std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger, AccountEventMapper mapper)
    : socket_(std::move(socket)),
      accountRepository_(std::move(accountRepository)),
      errorReporting_(std::move(errorReporting)),
      websocketErrorLogger_(std::move(websocketErrorLogger)),
      mapper_(mapper) {}

QCoro::Task<> AccountService::join() {
    if (channel_) co_return;
    // Held before the join completes, so a second join meanwhile does nothing.
    channel_ = socket_->channel(kTopicPrefix + accountRepository_->accountId());
    // The local copy keeps this channel alive across the wait and lets the code below see whether
    // channel_ changed meanwhile.
    const auto channel = channel_;
    try {
        co_await channel->join();
    } catch (const FailedToJoinChannelException& failure) {
        // Only a 403 becomes the dedicated exception; every other refusal leaves unchanged through
        // the throw below.
        if (const auto detail = forbiddenDetail(failure)) {
            auto forbidden = std::make_exception_ptr(JoinAccountChannelForbiddenException(*detail));
            // A coroutine cannot co_await inside a catch handler, so the report runs detached and
            // the exception goes on without waiting for it.
            kit::startDetached(errorReporting_->logException(forbidden, QString()));
            std::rethrow_exception(forbidden);
        }
        throw;
    }
    // If channel_ no longer holds the channel that was joined, this join is outdated and must not
    // set up replies. A fresh subject for each join keeps sequence ids of an earlier join from
    // being replayed to new listeners.
    if (channel_ == channel) replies_ = std::make_shared<kit::ReplaySubject<AccountEvent>>();
}

QCoro::Task<> AccountService::leave() {
    co_await leaveDomainChannel(channel_, replies_, errorReporting_, QStringLiteral("AccountService"));
}

kit::Stream<AccountEvent> AccountService::watchEvents() {
    // Also fails while a join is still under way: channel_ is set by then, but replies_ is not.
    if (!channel_ || !replies_) throw kit::StateError(QStringLiteral("The account channel is not joined"));
    const AccountEventMapper mapper = mapper_;
    // Events from the channel are mapped from their protobuf form first; the account id is put in
    // afterwards, in one place for both sources.
    return kit::map(watchDomainEvents<account::Event>(*channel_, *replies_, [mapper](const account::Event& e) { return mapper.fromProto(e); }),
                    [this](const AccountEvent& event) { return withAccountId(event); });
}

QCoro::Task<EventResponse> AccountService::sendEvent(AccountEvent event, QString ulid, std::optional<std::chrono::milliseconds> timeout) {
    auto message = mapper_.toProto(event);
    // An event without a protobuf form has nothing to push, so it is answered with ignore and
    // never reaches the channel or the log.
    if (!message) co_return EventResponse::ignore();
    try {
        // The ulid is written only for events that are not virtual; a virtual one is pushed
        // without it.
        if (!event.isVirtual()) message->set_ulid(ulid.toStdString());
        const kit::Json payload = zyn::Proto3Json::write(*message);
        eventSourcingLogger().info(QStringLiteral("sendEvent: AccountEvent\n") + kit::dumpJsonText(payload));
        // Thrown inside the try, so a missing channel does not fail the task: the caller gets a
        // retry response with the exception's description.
        if (!channel_) throw kit::StateError(QStringLiteral("The account channel is not joined"));
        // Both are copied before the push, so a leave() during the wait neither frees the channel
        // in use nor sends the reply's sequence id to a later join's listeners.
        const auto channel = channel_;
        const auto replies = replies_;
        const QuillaneChannelPushResponse reply = co_await channel->push(name(*message), payload, timeout);
        if (const auto* success = std::get_if<QuillaneChannelPushResponseSuccess>(&reply)) {
            zyn::ProtobufEventDeserializer<results::Result> reader;
            const auto& result = reader.call(success->payload);
            // A push made while the join is still running has no replies subject yet; its sequence
            // id is then not published, but the response is still returned. An accepted push
            // answered with sequence id 42 publishes a SequenceIdChanged event carrying 42.
            if (result.has_success() && result.success().has_sequence_id() && replies) {
                replies->add(AccountEvent(AccountEvent::SequenceIdChanged{}, QString(), std::int64_t(result.success().sequence_id())));
            }
        } else if (const auto* error = std::get_if<QuillaneChannelPushResponseError>(&reply)) {
            zyn::ProtobufEventDeserializer<results::Result> reader;
            const auto& result = reader.call(error->payload);
            // The refusal is logged with the payload that was sent; this changes nothing in the
            // response, which is derived from the reply below.
            websocketErrorLogger_->pushResponseError(result.error().status(), QString::fromStdString(result.error().detail()),
                                                     QString::fromStdString(result.error().title()), AccountEvent::baseName(),
                                                     payload, EventType::sendEvent);
        }
        co_return eventResponseOf(reply);
    } catch (...) {
        // Whatever was thrown while writing, pushing or reading the reply ends here as a retry, so
        // callers need not catch these failures.
        co_return EventResponse::retry(kit::describeException(std::current_exception()));
    }
}

QCoro::Task<std::vector<AccountEvent>> AccountService::requestEvents(std::vector<EventReference> references, bool) {
    if (!channel_) throw RequestEventsFailedChannelNotJoined();
    account::RequestAccountEvents request;
    // A starting point is sent only for exactly one reference that has a sequence id: one
    // reference with 41 sets sequence_id to 41, while none, or two or more, leave the field unset.
    if (references.size() == 1 && references.front().sequenceId) request.set_sequence_id(std::uint32_t(*references.front().sequenceId));
    request.set_use_stream(true);
    request.set_use_batches(true);
    const kit::Json payload = zyn::Proto3Json::write(request);
    eventSourcingLogger().info(QStringLiteral("requestEvents: ") + name(request) + QStringLiteral("\n") + kit::dumpJsonText(payload));

    const AccountEventMapper mapper = mapper_;
    MissingEventsFetcher<AccountEvent>::StreamEventMapper events = [this, mapper](const synchronizer::StreamEvent& event) {
        return withAccountId(mapper.fromProto(event.account_event()));
    };
    MissingEventsFetcher<AccountEvent>::StreamSnapshotMapper snapshots = [this, mapper](const synchronizer::StreamSnapshot& snapshot) {
        return withAccountId(mapper.fromProtoSnapshot(snapshot.account_snapshot()));
    };
    MissingEventsFetcher<AccountEvent> fetcher(AccountEvent::baseName(), errorReporting_, websocketErrorLogger_);
    // Holds the channel for the whole fetch, even if channel_ is reset while it runs.
    const auto channel = channel_;
    co_return co_await fetcher.perform(*channel, events, payload, name(request), snapshots);
}

AccountEvent AccountService::withAccountId(const AccountEvent& event) const {
    // Returns a copy and leaves the given event untouched. accountId() fails with kit::StateError
    // when no id is known, so mapping an event needs a signed-in account.
    return event.copyWith({.id = accountRepository_->accountId()});
}

}  // namespace quillane
