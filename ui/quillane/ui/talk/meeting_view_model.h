#pragma once

// The talk dialog in meeting mode: each recording is one meeting session (the microphone and
// the system audio, sent in batches), drawn as one waveform of both sources. Once the backend's
// list for the meeting has reached the local database, the meeting-started handler is told the
// list and meeting ids (the container opens the live transcript with them).
//
// Decided here: a pause drops the captured audio until the resume, and the application's
// lifecycle never pauses a meeting; the server closing the socket, or capture ending by itself,
// while recording is the recording's error; a failed end call fails the submit.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/database/meeting.h"
#include "ui/quillane/ui/talk/talk_view_model.h"
#include "ui/quillane/ui/talk/waveform_stream_aggregator.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quillane::meetings {
class MeetingSession;
}

namespace quillane::talk {

class MeetingViewModel final : public TalkBaseViewModel {
public:
    struct Meetings {
        std::shared_ptr<ErrorReportingService> errors;
        // A new session each time.
        std::function<std::shared_ptr<meetings::MeetingSession>()> createSession;
        // The list's meeting, none while it has none (WatchDocumentMeetingUseCase).
        std::function<kit::Stream<std::optional<Meeting>>(QString listId)> watchDocumentMeeting;
    };
    using MeetingStartedHandler = std::function<void(const QString& listId, const QString& meetingId)>;

    MeetingViewModel(Collaborators collaborators, Meetings meetings);
    ~MeetingViewModel() override;

    void setMeetingStartedHandler(MeetingStartedHandler handler) { meetingStartedHandler_ = std::move(handler); }

    // Both sources' louder half, a snapshot each 200 ms once both gave one.
    kit::Stream<zyn::WaveformSnapshot> waveformStream() override;
    // A meeting's results always go to its own new list: the row shows the Inbox, locked.
    void onTargetSetByUser(const TalkTargetStub&) override {}
    bool isWaitingForSound() const override;
    // Meetings go on in the background.
    void onAppBackgrounded() override {}
    void onAppForegrounded() override {}

    bool hasSession() const { return session_ != nullptr; }

    void dispose() override;

protected:
    void stateMachineListener(const TalkState& previous, const TalkState& next) override;

private:
    WaveformStreamAggregator& aggregator();
    meetings::MeetingSession* session() const { return session_.get(); }
    // Takes a new session, starts it and hooks the waveform; the session is kept in `session_`.
    QCoro::Task<> openSession();
    void hookWaveform();
    QCoro::Task<> handleStartingSession();
    QCoro::Task<> handleRedefiningStream();
    QCoro::Task<> handleSubmitting();
    QCoro::Task<> handleCancelling(std::optional<QString> message);
    void handlePauseOrResume(bool pausing);
    QCoro::Task<> disposeSession();
    void onMeetingStarted(const QString& listId, const QString& meetingId);
    void onMeetingEnded(const meetings::MeetingSession* from);
    void onMeetingError(const meetings::MeetingSession* from, std::exception_ptr error, const QString& stackTrace);
    void report(std::exception_ptr error, const QString& step);
    bool isIn(TalkState::Kind kind) { return stateMachine().state().kind() == kind; }

    Meetings m_;
    MeetingStartedHandler meetingStartedHandler_;
    std::shared_ptr<meetings::MeetingSession> session_;
    kit::Subscription meetingWatch_;
    std::optional<WaveformStreamAggregator> aggregator_;
    // The failed end call of the submit under way, told by the session as an error.
    std::exception_ptr submitFailure_;
};

}  // namespace quillane::talk
