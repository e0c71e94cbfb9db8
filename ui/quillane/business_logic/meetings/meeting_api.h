#pragma once

// One meeting's connection to the meeting backend: the create call (which also makes the
// meeting's list), the audio socket with its acknowledgements, and the end call. Everything that
// happens is told to the session that started it.

#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/meetings/meeting_messages.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class WebSocketChannel;
}
namespace quillane {
class AuthTokenSource;
class ErrorReportingService;
}  // namespace quillane
namespace quillane::ai_voice {
class ZynPowers;
}

namespace quillane::meetings {

// What a meeting's connection tells its session.
class MeetingWriterDelegate {
public:
    virtual ~MeetingWriterDelegate() = default;
    virtual void onMeetingStarted(const QString& listId, const QString& meetingId) = 0;
    virtual void onAudioAcknowledged(std::chrono::microseconds offset, AudioSource source) = 0;
    virtual void onMeetingSubmitted() = 0;
    // The socket closed, by either side.
    virtual void onMeetingEnded() = 0;
    virtual void onError(std::exception_ptr error, const QString& stackTrace) = 0;
};

class MeetingWriter {
public:
    virtual ~MeetingWriter() = default;
    // Creates the meeting, tells the session, then opens the audio socket; answers the meeting
    // id. Fails with MeetingStartException or MeetingSocketConnectionException; a second start
    // fails with StateError.
    virtual QCoro::Task<QString> start(MeetingWriterDelegate* session, QString languageCode, std::chrono::seconds offsetFromUtc) = 0;
    // ArgumentError for an empty list; a failed write goes to the session's onError.
    virtual QCoro::Task<> writeAudioBatch(const std::vector<AudioContainer>& containers) = 0;
    // Ends the meeting on the backend; the outcome goes to the session.
    virtual QCoro::Task<> submit() = 0;
    virtual QCoro::Task<> dispose() = 0;
};

class MeetingApi final : public MeetingWriter {
public:
    struct Collaborators {
        std::shared_ptr<ErrorReportingService> errors;
        std::shared_ptr<ai_voice::ZynPowers> zynPowers;
        std::shared_ptr<AuthTokenSource> tokens;
        // The stored value of a feature flag (none without one).
        std::function<QCoro::Task<std::optional<bool>>(QString)> featureFlagValue;
        QUrl socketBase;              // the voice backend's WebSocket root
        QUrl experimentalSocketBase;  // used while "experimentalZynpowers" is true
    };

    explicit MeetingApi(Collaborators collaborators);
    ~MeetingApi() override;
    MeetingApi(const MeetingApi&) = delete;
    MeetingApi& operator=(const MeetingApi&) = delete;

    QCoro::Task<QString> start(MeetingWriterDelegate* session, QString languageCode, std::chrono::seconds offsetFromUtc) override;
    QCoro::Task<> writeAudioBatch(const std::vector<AudioContainer>& containers) override;
    QCoro::Task<> submit() override;
    QCoro::Task<> dispose() override;

    bool hasSocket() const { return socket_ != nullptr; }

private:
    void receive(const QByteArray& frame);
    void closeSocket();

    Collaborators c_;
    MeetingWriterDelegate* session_ = nullptr;
    QString meetingId_;
    std::unique_ptr<kit::WebSocketChannel> socket_;
    kit::Subscription incoming_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane::meetings
