#pragma once

#include "kit/async/stream.h"
#include "kit/json/json.h"
#include "kit/phoenix/phoenix_channel.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/event_response.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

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

kit::Json pushResponseToJson(const QuillaneChannelPushResponse& response);
QuillaneChannelPushResponse pushResponseFromJson(const kit::Json& json);

class FailedToJoinChannelException : public kit::Exception {
public:
    explicit FailedToJoinChannelException(const QuillaneChannelPushResponse& response)
        : Exception(QStringLiteral("FailedToJoinChannelException{originalResponse: %1}")
                        .arg(kit::dumpJsonText(pushResponseToJson(response)))) {}
    QString typeName() const override { return QStringLiteral("FailedToJoinChannelException"); }
};

// The reply mapping of every event push: success; 409 ignore; 403, 404, 422 (and the extra
// codes given) discard; any other error, a timeout, an unknown status or a failure retry.
EventResponse eventResponseOf(const QuillaneChannelPushResponse& response, const std::vector<int>& extraDiscardCodes = {});

// One joined topic of the user socket.
class QuillaneChannel {
public:
    static constexpr std::chrono::seconds defaultTimeout{10};

    QuillaneChannel(std::shared_ptr<kit::PhoenixChannel> channel, std::shared_ptr<ErrorReportingService> errorReporting)
        : channel_(std::move(channel)), errorReporting_(std::move(errorReporting)) {}

    const QString& topic() const { return channel_->topic(); }
    bool isJoined() const { return channel_->isJoined(); }
    // Fails with FailedToJoinChannelException unless the reply is ok.
    QCoro::Task<kit::Json> join();
    QCoro::Task<> leave();
    QCoro::Task<QuillaneChannelPushResponse> push(QString event, kit::Json payload,
                                                  std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // The payloads of the server's messages of one event name.
    kit::Stream<kit::Json> watch(const QString& event);

private:
    std::shared_ptr<kit::PhoenixChannel> channel_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
};

}  // namespace quillane
