#pragma once

// The client of the voice backend for one dictation: opens the socket, sends the start message,
// the audio, a heartbeat every 5 s and the end or abort, waits at most 15 s for each answer once
// counting, and hands every server message to its delegate.

#include "kit/async/clock.h"
#include "kit/async/subscription.h"
#include "kit/http/websocket_channel.h"
#include "ui/quillane/business_logic/talk/talk_messages.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>

namespace quillane {
class ErrorReportingService;
}

namespace quillane::talk {

class TalkBreadcrumbLogger;

// What the API tells the session.
class TalkWriterDelegate {
public:
    virtual ~TalkWriterDelegate() = default;
    virtual QCoro::Task<> done() = 0;
    virtual void error(std::exception_ptr error, QString stackTrace) = 0;
    virtual void setTarget(const TalkTargetIdentifier& target) = 0;
    virtual void removeTasks(const QList<QString>& taskIds) = 0;
    virtual void updateTask(const UpdateTask& update) = 0;
    virtual void append(const QString& content) = 0;
    virtual void createNode(TalkNodeType type, const std::optional<QString>& taskId) = 0;
};

class TalkApi {
public:
    // Makes an unopened channel (TalkSocketFactory::call in the program).
    using SocketMaker =
        std::function<QCoro::Task<std::unique_ptr<kit::WebSocketChannel>>(QString contentType, QString language, QString traceId)>;

    TalkApi(std::shared_ptr<ErrorReportingService> errors, std::shared_ptr<TalkBreadcrumbLogger> breadcrumbs,
            SocketMaker makeSocket);
    ~TalkApi();
    TalkApi(const TalkApi&) = delete;
    TalkApi& operator=(const TalkApi&) = delete;

    // Connects and sends Start; the delegate must outlive the API. Fails with
    // TalkConnectionFailedException; a second start fails with StateError.
    QCoro::Task<> start(TalkWriterDelegate* delegate, TalkDeviceInfo deviceInfo, QString language,
                        std::int64_t timeOffsetInMinutes, QString traceId);
    // Empty bytes are refused (ArgumentError "Empty audio fragment finalizes transcription").
    void writeAudioFragment(const QByteArray& bytes);
    void end(TalkLocation location, const std::optional<QString>& resourceId);
    void abort();
    // Releases everything; safe more than once.
    void dispose();

    static constexpr std::chrono::seconds kHeartbeatPeriod{5};
    static constexpr std::chrono::seconds kResponseTimeout{15};

private:
    void send(const TalkClientMessage& message);
    void receive(const QByteArray& frame);
    void restartCountdown();

    std::shared_ptr<ErrorReportingService> errors_;
    std::shared_ptr<TalkBreadcrumbLogger> breadcrumbs_;
    SocketMaker makeSocket_;
    TalkWriterDelegate* delegate_ = nullptr;
    std::unique_ptr<kit::WebSocketChannel> socket_;
    kit::Subscription incoming_;
    std::shared_ptr<kit::Timer> countdown_;
    std::shared_ptr<kit::Timer> heartbeat_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane::talk
