/*
 * Runs one meeting against the backend over HTTP and a WebSocket and passes the outcomes to the
 * session's delegate. start() creates the meeting, fetches a token, picks the socket base and
 * opens the socket; after that writeAudioBatch() sends binary frames and receive() turns incoming
 * ones into acknowledgements. submit() ends the meeting with an HTTP call and leaves the socket
 * open. start() and submit() keep their own copy of the alive_ flag, because the object can be
 * destroyed while they wait.
 */
#include "ui/quillane/business_logic/meetings/meeting_api.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/http/websocket_channel.h"
#include "ui/quillane/business_logic/ai_voice/zyn_powers.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/utils/loggers.h"

#include <variant>

namespace quillane::meetings {

namespace {

const QString kApi = QStringLiteral("MeetingApi");


}  // namespace

MeetingApi::MeetingApi(Collaborators collaborators) : c_(std::move(collaborators)) {}

// The flag goes down first, so a start() or submit() that resumes later returns without touching
// members. The subscription is cancelled next because its handlers capture this.
MeetingApi::~MeetingApi() {
    *alive_ = false;
    incoming_.cancel();
    closeSocket();
}

QCoro::Task<QString> MeetingApi::start(MeetingWriterDelegate* session, QString languageCode, std::chrono::seconds offsetFromUtc) {
    // session_ is never cleared, not even when start() fails, so each object serves a single
    // attempt and a retry needs a new one.
    if (session_) throw kit::StateError(QStringLiteral("MeetingApi has already been started"));
    session_ = session;
    const std::shared_ptr<bool> alive = alive_;
    // The collaborators are held by this frame through each wait.
    const Collaborators c = c_;

    auto creating = c.zynPowers->meetingsV1Post(std::move(languageCode), ai_voice::utcOffsetHeaderValue(offsetFromUtc),
                                               ai_voice::CreateMeetingRequest::forRecording());
    const RestResponse<ai_voice::CreateMeetingResponse> created = co_await std::move(creating);
    if (!created.isSuccessful()) throw MeetingStartException(created.error.value_or(QString()));
    if (!created.body) throw MeetingStartException(QStringLiteral("body is null"));
    if (!created.body->listUuid) throw MeetingStartException(QStringLiteral("listUuid is null"));
    if (!created.body->meetingUuid) throw MeetingStartException(QStringLiteral("meetingUuid is null"));
    const QString listId = *created.body->listUuid;
    const QString meetingId = *created.body->meetingUuid;
    if (!*alive) co_return QString(meetingId);
    // The session hears of the meeting before the token and socket steps, so a
    // MeetingSocketConnectionException can still follow onMeetingStarted.
    session_->onMeetingStarted(listId, meetingId);
    meetingId_ = meetingId;
    zynpowersLogger().info(QStringLiteral("Meeting started: ") + meetingId);

    QString token;
    try {
        auto fetching = c.tokens->getToken();
        token = co_await std::move(fetching);
    } catch (...) {
        // The original error goes only to the report; the caller gets the fixed text below.
        c.errors->report(std::current_exception(), {kApi, QStringLiteral("getToken")});
        throw MeetingSocketConnectionException(QStringLiteral("Failed to get auth token"));
    }
    std::optional<bool> experimental;
    if (c.featureFlagValue) {
        auto reading = c.featureFlagValue(QStringLiteral("experimentalZynpowers"));
        experimental = co_await std::move(reading);
    }
    // The flag has no value when no reader was supplied or nothing is stored. Both cases log a
    // warning and then fall back to socketBase through value_or(false).
    if (!experimental) {
        kit::startDetached(c.errors->logWarning(QStringLiteral("Expected value for \"experimentalZynpowers\" feature flag"),
                                                {kApi, QStringLiteral("getFeatureFlagValue")}));
    }
    if (!*alive) co_return QString(meetingId);

    std::unique_ptr<kit::WebSocketChannel> socket;
    try {
        const QUrl url = meetingSocketUrl(experimental.value_or(false) ? c.experimentalSocketBase : c.socketBase, meetingId, token);
        // The query is removed from the URL in this error because it carries the token, and the
        // error is reported just below.
        if (const auto refused = kit::WebSocketChannel::refusalOf(url)) throw kit::ArgumentError(url.toString(QUrl::RemoveQuery), QStringLiteral("url"), *refused);
        zynpowersLogger().info(QStringLiteral("Meeting websocket connect url: ") + meetingSocketUrlForLog(url));
        socket = std::make_unique<kit::WebSocketChannel>(url);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        c.errors->report(error, {kApi, QStringLiteral("connectUrl")});
        throw MeetingSocketConnectionException(error);
    }
    kit::WebSocketChannel* channel = socket.get();
    // Stored before the wait for ready(), so that a dispose() during the opening finds the socket
    // and closes it.
    socket_ = std::move(socket);
    try {
        auto opening = channel->ready();
        co_await std::move(opening);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (*alive) c.errors->report(error, {kApi, QStringLiteral("socket.ready")});
        throw MeetingSocketConnectionException(error);
    }
    // closeSocket() empties socket_, so a dispose() during the wait shows up as a different
    // pointer. Only the addresses are compared here, and no listener is attached to a channel that
    // was given up.
    if (!*alive || socket_.get() != channel) co_return QString(meetingId);
    zynpowersLogger().info(QStringLiteral("Meeting websocket connected"));
    // Listening starts once the socket is open. A stream error is wrapped for the session while
    // the report gets the original; the closing handler treats the status as optional and logs
    // "null" without one.
    incoming_ = socket_->incoming().listen(
        [this](const QByteArray& frame) { receive(frame); },
        [this](std::exception_ptr error) {
            c_.errors->report(error, {kApi, QStringLiteral("socket.stream")});
            if (session_) session_->onError(std::make_exception_ptr(MeetingSocketStreamException(error)), QString());
        },
        [this] {
            const auto status = socket_ ? socket_->closeStatus() : std::nullopt;
            zynpowersLogger().info(QStringLiteral("Meeting websocket closed - code:%1 reason:%2")
                                       .arg(status ? QString::number(status->code) : QStringLiteral("null"),
                                            status ? status->reason : QStringLiteral("null")));
            if (session_) session_->onMeetingEnded();
        });
    co_return QString(meetingId);
}

void MeetingApi::receive(const QByteArray& frame) {
    MeetingServerMessage message;
    try {
        message = MeetingServerMessageMapper::parse(frame);
    } catch (...) {
        // An unreadable frame or an unknown channel: reported, later frames still come.
        kit::reportError(std::current_exception());
        return;
    }
    zynpowersLogger().info(QStringLiteral("[Rx] ") + toString(message));
    // A MeetingNoOp is logged above and goes no further; only acknowledgements reach the session.
    if (const auto* ack = std::get_if<Acknowledgement>(&message); ack && session_) session_->onAudioAcknowledged(ack->offset, ack->type);
}

QCoro::Task<> MeetingApi::writeAudioBatch(const std::vector<AudioContainer>& containers) {
    if (containers.empty())
        throw kit::ArgumentError(std::nullopt, QStringLiteral("containers"), QStringLiteral("Empty audio fragments finalizes transcription"));
    const QByteArray bytes = MeetingClientMessageMapper::serialize(containers);
    // This throw reaches the buffer awaiting the write, which then puts its batch back. A failure
    // in add() below takes the other path: it goes to the session's onError and the task still
    // completes normally.
    if (!socket_) throw kit::StateError(QStringLiteral("Cannot send message when socket is null: AudioBatch"));
    try {
        socket_->add(bytes);
        zynpowersLogger().info(QStringLiteral("[Tx] BatchAudio{batch: %1 fragments}").arg(containers.size()));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        c_.errors->report(error, {kApi, QStringLiteral("socket.sink"), QStringLiteral("sendMessage")});
        if (session_) session_->onError(std::make_exception_ptr(MeetingSocketSinkException(error)), QString());
    }
    co_return;
}

QCoro::Task<> MeetingApi::submit() {
    const std::shared_ptr<bool> alive = alive_;
    const std::shared_ptr<ai_voice::ZynPowers> powers = c_.zynPowers;
    auto ending = powers->meetingsV1MeetingUuidEndPut(meetingId_);
    const RestResponse<RestNoBody> ended = co_await std::move(ending);
    // Once the object is gone, the outcome of the end call is dropped, failure included. Otherwise
    // a failure arrives through onError and not as an exception from submit().
    if (!*alive || !session_) co_return;
    if (!ai_voice::meetingSubmitted(ended)) {
        session_->onError(std::make_exception_ptr(MeetingSubmitException(ended.error.value_or(QString()))), QString());
        co_return;
    }
    session_->onMeetingSubmitted();
    zynpowersLogger().info(QStringLiteral("Meeting submitted"));
}

QCoro::Task<> MeetingApi::dispose() {
    // Cancelled before the close, so that closing from this side does not run the handler that
    // calls onMeetingEnded.
    incoming_.cancel();
    closeSocket();
    zynpowersLogger().info(QStringLiteral("Meetings websocket disconnected"));
    co_return;
}

void MeetingApi::closeSocket() {
    // Makes repeated calls harmless: release() below leaves socket_ null, so dispose() followed by
    // the destructor closes the channel once.
    if (!socket_) return;
    socket_->close();
    // The channel may be delivering the frame that led here: let it finish first.
    socket_.release()->deleteLater();
}

}  // namespace quillane::meetings
