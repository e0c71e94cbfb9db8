#pragma once

#include "kit/async/exception.h"
#include "kit/async/stream.h"
#include "kit/json/json.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/event_response.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace quillane {

// The outcome of every push; pushes never fail.
struct QuillaneChannelPushResponseSuccess {
    kit::Json payload;
    friend bool operator==(const QuillaneChannelPushResponseSuccess&, const QuillaneChannelPushResponseSuccess&) = default;
};
struct QuillaneChannelPushResponseError {
    kit::Json payload;
    friend bool operator==(const QuillaneChannelPushResponseError&, const QuillaneChannelPushResponseError&) = default;
};
struct QuillaneChannelPushResponseTimeout {
    friend bool operator==(const QuillaneChannelPushResponseTimeout&, const QuillaneChannelPushResponseTimeout&) = default;
};
struct QuillaneChannelPushResponseStatusUnknown {
    std::optional<QString> payloadStatus;
    kit::Json payload;
    friend bool operator==(const QuillaneChannelPushResponseStatusUnknown&,
                           const QuillaneChannelPushResponseStatusUnknown&) = default;
};
struct QuillaneChannelPushResponseSocketException {
    QString exception;
    friend bool operator==(const QuillaneChannelPushResponseSocketException&,
                           const QuillaneChannelPushResponseSocketException&) = default;
};
struct QuillaneChannelPushResponsePushFutureException {
    QString exception;
    friend bool operator==(const QuillaneChannelPushResponsePushFutureException&,
                           const QuillaneChannelPushResponsePushFutureException&) = default;
};

using QuillaneChannelPushResponse =
    std::variant<QuillaneChannelPushResponseSuccess, QuillaneChannelPushResponseError, QuillaneChannelPushResponseTimeout,
                 QuillaneChannelPushResponseStatusUnknown, QuillaneChannelPushResponseSocketException,
                 QuillaneChannelPushResponsePushFutureException>;

// The largest message the backend's realtime socket takes: a longer one closes the connection,
// and sent again after each reconnection it would hold up everything behind it for good.
inline constexpr std::size_t kMaxRealtimeMessageBytes = 4 * 1024 * 1024;
// Room in a message for what wraps a push's payload (references, topic, event name).
inline constexpr std::size_t kRealtimeMessageEnvelopeBytes = 4 * 1024;
// The longest request for events ("Request<kind>Events") the backend takes. A full sync names
// every resource the device holds with its sequence id (about 67 bytes a task), and it cannot
// be split: its extend flag asks for every resource it does not name, from the start. So the
// request may be longer than any change: this bound takes about a million tasks.
inline constexpr std::size_t kMaxRealtimeEventRequestBytes = 64 * 1024 * 1024;
// The most a push of `event` may carry as its payload's JSON text.
std::size_t maxPushPayloadBytes(const QString& event);
// The status of the answer to a push whose payload the backend could never take (HTTP's
// "Content Too Large"): refused for good, like the backend's own refusals.
inline constexpr int kPushTooLargeStatus = 413;
// That answer, given without sending a payload of `bytes`: an error payload of the backend's
// form {"error": {"status", "title", "detail"}}.
QuillaneChannelPushResponseError pushTooLargeResponse(std::size_t bytes, std::size_t limit = maxPushPayloadBytes(QString()));
// Whether an error answer is that one: the payload was never sent.
bool isPushTooLargeResponse(const QuillaneChannelPushResponseError& response);

kit::Json pushResponseToJson(const QuillaneChannelPushResponse& response);
QuillaneChannelPushResponse pushResponseFromJson(const kit::Json& json);

// "QuillaneChannelPushResponseSuccess{payload: <payload>}" and so on.
QString pushResponseText(const QuillaneChannelPushResponse& response);

class FailedToJoinChannelException : public kit::Exception {
public:
    explicit FailedToJoinChannelException(QuillaneChannelPushResponse response)
        : Exception(QStringLiteral("FailedToJoinChannelException{originalResponse: %1}").arg(pushResponseText(response))),
          originalResponse_(std::move(response)) {}
    QString typeName() const override { return QStringLiteral("FailedToJoinChannelException"); }
    const QuillaneChannelPushResponse& originalResponse() const { return originalResponse_; }

private:
    QuillaneChannelPushResponse originalResponse_;
};

// The reply mapping of every event push: success; 409 ignore; 403, 404, 422 (and the extra
// codes given) discard; any other error, a timeout, an unknown status or a failure retry.
EventResponse eventResponseOf(const QuillaneChannelPushResponse& response, const std::vector<int>& extraDiscardCodes = {});

// Someone present on a channel.
struct UserPresenceData {
    QString userId;

    kit::Json toJson() const { return kit::Json{{"user_id", userId}}; }
    // Fails with FormatException without a text "user_id".
    static UserPresenceData fromJson(const kit::Json& json);
    QString toString() const { return QStringLiteral("UserPresenceData{userId: %1}").arg(userId); }
    friend bool operator==(const UserPresenceData&, const UserPresenceData&) = default;
};

// The events of a missing-events stream's batches and snapshots. The socket keeps their frames'
// payloads as text, which the stream's reader reads straight into its messages (a first sync's
// frames hold the whole account, a box's snapshot every task of the box).
inline const QString kStreamBatchEvent = QStringLiteral("Batch");
inline const QString kStreamSnapshotEvent = QStringLiteral("StreamSnapshot");

// One topic of the user socket: join, pushes with their replies, leave, the server's messages by
// event name and who is present. Pushes never fail; a join that is not answered ok fails with
// FailedToJoinChannelException; leave never fails.
class QuillaneChannel {
public:
    static constexpr std::chrono::seconds defaultTimeout{10};

    virtual ~QuillaneChannel() = default;
    virtual const QString& topic() const = 0;
    // The success reply's payload.
    virtual QCoro::Task<kit::Json> join() = 0;
    virtual QCoro::Task<> leave() = 0;
    // Without timeout the socket's default of 10 s holds.
    virtual QCoro::Task<QuillaneChannelPushResponse> push(QString event, kit::Json payload,
                                                          std::optional<std::chrono::milliseconds> timeout = std::nullopt) = 0;
    // The payloads of the server's messages of one event name on this topic.
    virtual kit::Stream<kit::Json> watch(const QString& eventName) = 0;
    // The same payloads as their JSON text, for readers that read it straight into their own
    // values. Here each payload is written out again; the socket's channel hands over the
    // frames' own text, never read into a JSON tree, for the events it was told to keep as text.
    virtual kit::Stream<QByteArray> watchText(const QString& eventName);
    // The users present, once per user however many connections they have, after every change.
    virtual kit::Stream<std::vector<UserPresenceData>> watchUserPresences() = 0;
};

}  // namespace quillane
