/*
 * Runs one dictation over a websocket. start() connects and subscribes receive() to the frames;
 * outgoing messages pass through send(), and incoming ones are decoded, mapped and handed to the
 * delegate. Beside this run a heartbeat and a response countdown. Done, Error, a timeout and
 * abort() lead to dispose(). A callback may destroy the object, so start(), receive() and the
 * countdown copy the shared alive_ flag and test it before touching members again.
 */
#include "ui/quillane/business_logic/talk/talk_api.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/talk/talk_breadcrumbs.h"
#include "ui/quillane/business_logic/talk/talk_failures.h"
#include "ui/quillane/business_logic/talk/talk_message_mappers.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_proto/proto/zynpowers/talk/v1/talk.pb.h"

namespace quillane::talk {
namespace {

// The table is indexed by the variant's position, so its order and length must follow the
// alternatives of TalkClientMessage.
QString typeName(const TalkClientMessage& message) {
    static const char* const names[] = {"Start", "Audio", "End", "Abort", "Ping"};
    return QString::fromLatin1(names[message.index()]);
}

}  // namespace

TalkApi::TalkApi(std::shared_ptr<ErrorReportingService> errors, std::shared_ptr<TalkBreadcrumbLogger> breadcrumbs,
                 SocketMaker makeSocket)
    : errors_(std::move(errors)), breadcrumbs_(std::move(breadcrumbs)), makeSocket_(std::move(makeSocket)) {}

// Clears the flag for code that still holds a copy of it. The timers are cancelled because their
// callbacks capture a bare this.
TalkApi::~TalkApi() {
    *alive_ = false;
    if (countdown_)
        countdown_->cancel();
    if (heartbeat_)
        heartbeat_->cancel();
}

QCoro::Task<> TalkApi::start(TalkWriterDelegate* delegate, TalkDeviceInfo deviceInfo, QString language,
                             std::int64_t timeOffsetInMinutes, QString traceId) {
    // delegate_ doubles as the started mark and is not cleared again, so after a failed connection
    // or dispose() a new TalkApi is needed.
    if (delegate_)
        throw kit::StateError(QStringLiteral("TalkApi has already been started"));
    delegate_ = delegate;
    // Held in the coroutine frame, so it can still be read after a co_await during which the
    // object was destroyed.
    const std::shared_ptr<bool> alive = alive_;
    std::unique_ptr<kit::WebSocketChannel> socket;
    try {
        socket = co_await makeSocket_(ContentType::binary(), language, traceId);
    } catch (const TalkAuthException&) {
        throw TalkConnectionFailedException(std::current_exception());
    }
    if (!*alive)
        co_return;
    socket_ = std::move(socket);
    kit::WebSocketChannel* channel = socket_.get();
    try {
        co_await channel->ready();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // errors_ is a member and may be gone by now; the throw below needs just the local error.
        if (*alive)
            errors_->report(error, {QStringLiteral("TalkApi"), QStringLiteral("socket.ready")});
        throw TalkConnectionFailedException(error);
    }
    // dispose() during the wait leaves the object alive but empties socket_, hence the second
    // test.
    if (!*alive || socket_.get() != channel)
        co_return;
    zynpowersLogger().info(QStringLiteral("Talk websocket connected"));
    breadcrumbs_->websocketConnected();
    // Subscribed before Start goes out, so that an early answer finds a listener.
    incoming_ = socket_->incoming().listen([this](const QByteArray& frame) { receive(frame); });
    send(Start{AudioEncoding::linear16, SampleRate{}, timeOffsetInMinutes, std::move(deviceInfo)});
    heartbeat_ = kit::currentTimers().startPeriodic(kHeartbeatPeriod, [this] { send(Ping{}); });
}

void TalkApi::writeAudioFragment(const QByteArray& bytes) {
    if (bytes.isEmpty())
        throw kit::ArgumentError(std::nullopt, QStringLiteral("bytes"), QStringLiteral("Empty audio fragment finalizes transcription"));
    send(Audio{bytes});
}

// Leaves the socket and heartbeat running, since results still arrive after End; the countdown now
// bounds the wait for them.
void TalkApi::end(TalkLocation location, const std::optional<QString>& resourceId) {
    send(End{location, resourceId});
    restartCountdown();
}

void TalkApi::abort() {
    send(Abort{});
    dispose();
}

// A missing socket throws to the caller, while a failed add() is reported and passed to the
// delegate, and send() then returns normally.
void TalkApi::send(const TalkClientMessage& message) {
    const std::string bytes = ClientMessageMapper{}(message).SerializeAsString();
    if (!socket_)
        throw kit::StateError(QStringLiteral("Cannot send message when socket is null: ") + typeName(message));
    try {
        socket_->add(QByteArray::fromStdString(bytes));
        zynpowersLogger().info(QStringLiteral("[Tx] ") + toString(message));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        errors_->report(error, {QStringLiteral("TalkApi"), QStringLiteral("sendMessage")});
        if (delegate_)
            delegate_->error(std::make_exception_ptr(TalkSendMessageFailedException(error)), QString());
    }
}

void TalkApi::receive(const QByteArray& frame) {
    zynpowers::talk::v1::ServerMessage wire;
    // A frame that fails here or in the mapper is reported and dropped: the dictation goes on and
    // the countdown is not restarted.
    if (!wire.ParseFromArray(frame.constData(), static_cast<int>(frame.size()))) {
        kit::reportError(std::make_exception_ptr(kit::ArgumentError(std::nullopt, QStringLiteral("frame"),
                                                                    QStringLiteral("Not a talk server message"))));
        return;
    }
    TalkServerMessage message;
    try {
        message = ServerMessageMapper{}(wire);
    } catch (...) {
        kit::reportError(std::current_exception());
        return;
    }
    zynpowersLogger().info(QStringLiteral("[Rx] ") + toString(message));
    const std::shared_ptr<bool> alive = alive_;
    std::visit(Overloaded{
                   [&](const Pong&) {
                       // Pong and NoOp extend a wait that is running but do not begin one, so
                       // heartbeat answers alone start no countdown while the user is still
                       // speaking.
                       if (countdown_)
                           restartCountdown();
                   },
                   [&](const NoOp&) {
                       if (countdown_)
                           restartCountdown();
                   },
                   [&](const SetTarget& set) {
                       // Restarted before the delegate is called, because the delegate may dispose
                       // or destroy the API; a countdown started afterwards would run on past
                       // that.
                       restartCountdown();
                       delegate_->setTarget(set.target);
                   },
                   [&](const RemoveTasks& remove) {
                       restartCountdown();
                       delegate_->removeTasks(remove.taskIds);
                   },
                   [&](const UpdateTask& update) {
                       restartCountdown();
                       delegate_->updateTask(update);
                   },
                   [&](const Append& append) {
                       restartCountdown();
                       delegate_->append(append.content);
                   },
                   [&](const CreateNode& create) {
                       restartCountdown();
                       delegate_->createNode(create.type, create.taskId);
                   },
                   [&](const Done&) {
                       // done() may destroy the API before it returns, so the local flag decides
                       // whether dispose() can still be called.
                       kit::startDetached(delegate_->done());
                       if (*alive)
                           dispose();
                   },
                   [&](const Error& error) {
                       delegate_->error(std::make_exception_ptr(TalkApiResponseException(error.message)), QString());
                       if (*alive)
                           dispose();
                   },
               },
               message);
}

// Replaces the running timer instead of adding one. With end() at 0 s the limit is 15 s; a Pong at
// 5 s moves it to 20 s.
void TalkApi::restartCountdown() {
    if (countdown_)
        countdown_->cancel();
    countdown_ = kit::currentTimers().startTimer(kResponseTimeout, [this] {
        countdown_.reset();
        const std::shared_ptr<bool> alive = alive_;
        if (delegate_)
            delegate_->error(std::make_exception_ptr(TalkTimeoutException()), QString());
        if (*alive)
            dispose();
    });
}

void TalkApi::dispose() {
    if (countdown_) {
        countdown_->cancel();
        countdown_.reset();
    }
    if (heartbeat_) {
        heartbeat_->cancel();
        heartbeat_.reset();
    }
    // Unsubscribed before the close, so that no further frame reaches receive() during shutdown.
    incoming_.cancel();
    if (socket_) {
        socket_->close();
        // The channel may be delivering the frame that led here: let it finish first.
        socket_.release()->deleteLater();
    }
    zynpowersLogger().info(QStringLiteral("Talk websocket disconnected"));
    breadcrumbs_->websocketDisconnected();
}

}  // namespace quillane::talk
