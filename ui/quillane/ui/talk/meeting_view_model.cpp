/*
 * Drives a meeting recording from the state machine: stateMachineListener turns moves into work on
 * session_, mostly in detached coroutines that ask for the next move when they are done. The
 * session answers through onMeetingStarted, onMeetingEnded and onMeetingError, and the last two
 * act only for the session now held in session_. A co_await may outlast the view model or the
 * state it began in, so the handlers check a weak copy of alive_ first and then the state kind
 * before they move on.
 */
#include "ui/quillane/ui/talk/meeting_view_model.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/meetings/meeting_messages.h"
#include "ui/quillane/business_logic/meetings/meeting_session.h"
#include "ui/quillane/utils/loggers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <chrono>
#include <utility>

namespace quillane::talk {

namespace {

// Taken when called, so a daylight saving change shows in the next session. Two hours ahead of UTC
// gives 7200; zones west of UTC give negative values.
std::chrono::seconds offsetFromUtc() { return std::chrono::seconds(QDateTime::currentDateTime().offsetFromUtc()); }

// Lets go of a session on the next loop turn: its own report may be on the stack.
void releaseLater(std::shared_ptr<meetings::MeetingSession> session) {
    // The lambda has no body because its capture does the work: the reference is dropped when the
    // timer destroys the functor. A null session queues nothing.
    if (session) QTimer::singleShot(0, QCoreApplication::instance(), [held = std::move(session)] {});
}

}  // namespace

MeetingViewModel::MeetingViewModel(Collaborators collaborators, Meetings meetings)
    : TalkBaseViewModel(std::move(collaborators)), m_(std::move(meetings)) {}

MeetingViewModel::~MeetingViewModel() {
    // The class is final, so this virtual call reaches the dispose below even during destruction.
    // The check skips it when the owner has disposed already.
    if (!isDisposed()) dispose();
}

// Built on first use, so a view model that never draws or records has none. The callback can
// outlive this object, hence the alive check before notifying.
WaveformStreamAggregator& MeetingViewModel::aggregator() {
    if (!aggregator_) {
        const std::weak_ptr<bool> alive = alive_;
        aggregator_.emplace([this, alive] {
            if (!alive.expired()) notifyListeners();
        });
    }
    return *aggregator_;
}

kit::Stream<zyn::WaveformSnapshot> MeetingViewModel::waveformStream() { return aggregator().stream(); }

// Const, so it cannot build the aggregator; before there is one, no sound can have come and the
// answer is true.
bool MeetingViewModel::isWaitingForSound() const { return !aggregator_ || aggregator_->isWaitingForAudio(); }

// The base listener runs first. Cases that break reach the common notify at the end; cases that
// return skip it.
void MeetingViewModel::stateMachineListener(const TalkState& previous, const TalkState& next) {
    if (isDisposed()) return;
    baseStateListener(previous, next);
    switch (next.kind()) {
    case TalkState::Kind::startingSession: kit::startDetached(handleStartingSession()); break;
    case TalkState::Kind::redefiningStream: kit::startDetached(handleRedefiningStream()); break;
    // The handler takes the reason by value, so it lives in the coroutine frame after `next` is
    // gone.
    case TalkState::Kind::cancellingStreaming: kit::startDetached(handleCancelling(next.reason())); break;
    case TalkState::Kind::submitting: kit::startDetached(handleSubmitting()); break;
    case TalkState::Kind::listeningPausing: handlePauseOrResume(true); return;  // that move notified already
    case TalkState::Kind::listeningResuming: handlePauseOrResume(false); return;
    case TalkState::Kind::restart:
        // Offline, a restart stops here, and neither the unhook nor the notify below runs for it.
        if (isOffline()) {
            stateMachine().noConnection();
            return;
        }
        aggregator().unhook();
        break;
    default: break;
    }
    notifyListeners();
}

QCoro::Task<> MeetingViewModel::openSession() {
    std::shared_ptr<meetings::MeetingSession> session = m_.createSession();
    // Stored before start is awaited, so a failed start leaves the session where the caller's
    // catch can find and dispose it.
    session_ = session;
    // Used only to compare with session_, never dereferenced. Capturing the shared pointer instead
    // would let the session's own callbacks keep it alive.
    const meetings::MeetingSession* self = session.get();
    const std::weak_ptr<bool> alive = alive_;
    meetings::MeetingSession::Callbacks callbacks{
        [this, alive](const QString& listId, const QString& meetingId) {
            if (!alive.expired()) onMeetingStarted(listId, meetingId);
        },
        [] { meetingLogger().info(QStringLiteral("VM: OnMeetingSubmitted")); },
        [this, alive, self] {
            if (!alive.expired()) onMeetingEnded(self);
        },
        [this, alive, self](std::exception_ptr error, const QString& stackTrace) {
            if (!alive.expired()) onMeetingError(self, std::move(error), stackTrace);
        },
    };
    auto starting = session->start(talkLanguageCode(), std::move(callbacks), offsetFromUtc());
    co_await std::move(starting);
    if (alive.expired()) co_return;
    hookWaveform();
}

// Reads session_ rather than the session just started: if it was disposed during the wait, the
// aggregator gets an empty stream, as it does when the session has no audio stream.
void MeetingViewModel::hookWaveform() {
    const std::optional<kit::Stream<zyn::AudioContainer>> capture = session_ ? session_->audioStream() : std::nullopt;
    aggregator().hook(capture ? *capture : kit::Stream<zyn::AudioContainer>::empty());
    notifyListeners();
}

QCoro::Task<> MeetingViewModel::handleStartingSession() {
    meetingLogger().info(QStringLiteral("=== VM: Starting ==="));
    const std::weak_ptr<bool> alive = alive_;
    try {
        QCoro::Task<> opening = openSession();
        co_await std::move(opening);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (alive.expired()) co_return;
        // A handler cannot contain co_await, so the disposal is detached. It runs at once up to
        // its first suspension, which already clears session_.
        if (session_) kit::startDetached(disposeSession());
        report(error, QStringLiteral("start session"));
        if (isIn(TalkState::Kind::startingSession)) stateMachine().connectingError();
    }
    if (alive.expired()) co_return;
    // Reached after a failure too, so only a state still at startingSession is finished. A cancel
    // during the wait has moved it on and is left alone.
    if (isIn(TalkState::Kind::startingSession)) stateMachine().finishStartListening();
}

// Swaps the running session for a new one, for which openSession reads the language code and UTC
// offset afresh. The old disposal is awaited first, so the two sessions do not overlap.
QCoro::Task<> MeetingViewModel::handleRedefiningStream() {
    const std::weak_ptr<bool> alive = alive_;
    try {
        // Thrown inside the try on purpose of control flow: the catch below reports it and moves
        // to the connecting error like any failed opening.
        if (!session_) throw kit::StateError(QStringLiteral("Cannot redefine stream without a stream"));
        meetingLogger().info(QStringLiteral("=== VM: Redefining ==="));
        QCoro::Task<> disposing = disposeSession();
        co_await std::move(disposing);
        if (alive.expired()) co_return;
        QCoro::Task<> opening = openSession();
        co_await std::move(opening);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (alive.expired()) co_return;
        if (session_) kit::startDetached(disposeSession());
        report(error, QStringLiteral("redefine stream"));
        if (isIn(TalkState::Kind::redefiningStream)) stateMachine().connectingError();
    }
    if (alive.expired()) co_return;
    if (isIn(TalkState::Kind::redefiningStream)) stateMachine().finishRedefineStream();
}

QCoro::Task<> MeetingViewModel::handleSubmitting() {
    meetingLogger().info(QStringLiteral("=== VM: Submitting ==="));
    const std::weak_ptr<bool> alive = alive_;
    try {
        // The local copy keeps the session alive through the await, even if session_ is cleared
        // meanwhile.
        const std::shared_ptr<meetings::MeetingSession> session = session_;
        if (!session) throw kit::StateError(QStringLiteral("Cannot submit without a running meeting"));
        // Cleared before submit, since onMeetingError fills it while submit runs; a value left
        // from an earlier try would fail this one.
        submitFailure_ = nullptr;
        QCoro::Task<> submitting = session->submit();
        co_await std::move(submitting);
        if (alive.expired()) co_return;
        // The session tells a failed end call as an error and returns: the meeting did not end.
        if (const std::exception_ptr failed = std::exchange(submitFailure_, nullptr)) std::rethrow_exception(failed);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (alive.expired()) co_return;
        // session_ is not released on this path, so the session is still held after a failed
        // submit.
        report(error, QStringLiteral("submitting"));
        if (isIn(TalkState::Kind::submitting)) stateMachine().submittingError();
        co_return;
    }
    if (isIn(TalkState::Kind::submitting)) {
        // session_ is emptied before finishSubmit, so listeners run by that move already see
        // hasSession as false.
        releaseLater(std::exchange(session_, nullptr));
        aggregator().unhook();
        stateMachine().finishSubmit();
    }
}

QCoro::Task<> MeetingViewModel::handleCancelling(std::optional<QString> message) {
    meetingLogger().info(QStringLiteral("=== VM: Cancelling ==="));
    const std::weak_ptr<bool> alive = alive_;
    QCoro::Task<> disposing = disposeSession();
    co_await std::move(disposing);
    // Both checks come before the aggregator is touched: the view model may have gone, or another
    // move may have taken over, during the disposal.
    if (alive.expired() || !isIn(TalkState::Kind::cancellingStreaming)) co_return;
    aggregator().unhook();
    if (message)
        stateMachine().customError(*message);
    else
        stateMachine().finishCancelStreaming();
}

void MeetingViewModel::handlePauseOrResume(bool pausing) {
    // The capture goes on; what it gives while paused is dropped. The move ends at once, so the
    // recording stays submittable.
    if (session_) session_->setPaused(pausing);
    if (pausing)
        stateMachine().finishPause();
    else
        stateMachine().finishResume();
}

// session_ is emptied before the await, so a second call returns at once and late end or error
// callbacks no longer match. From then on only the local pointer is used, which lets a detached
// disposal outlive the view model.
QCoro::Task<> MeetingViewModel::disposeSession() {
    std::shared_ptr<meetings::MeetingSession> session = std::exchange(session_, nullptr);
    if (!session) co_return;
    QCoro::Task<> disposing = session->dispose();
    co_await std::move(disposing);
    releaseLater(std::move(session));
}

void MeetingViewModel::onMeetingStarted(const QString& listId, const QString& meetingId) {
    meetingLogger().info(QStringLiteral("VM: OnMeetingStarted - listId:%1, meetingId:%2").arg(listId, meetingId));
    if (!meetingStartedHandler_) {
        kit::reportError(std::make_exception_ptr(kit::StateError(QStringLiteral("No event handler for when meeting is started"))));
        return;
    }
    // A watch from an earlier meeting ends here, so one subscription at most is held.
    meetingWatch_.cancel();
    if (!m_.watchDocumentMeeting) return;
    const std::weak_ptr<bool> alive = alive_;
    // Shared between the listener and the queued cancel, so values that arrive before the cancel
    // runs are ignored.
    const auto told = std::make_shared<bool>(false);
    meetingWatch_ = m_.watchDocumentMeeting(listId).listen(
        [this, alive, told, listId, meetingId](const std::optional<Meeting>& meeting) {
            if (alive.expired() || *told || !meeting) return;  // the list's events have not arrived yet
            // A mismatch is reported without setting `told`, so the watch goes on and a later
            // matching value can still reach the handler.
            if (meeting->id != meetingId) {
                kit::reportError(std::make_exception_ptr(kit::StateError(QStringLiteral("Meeting ID mismatch"))));
                return;
            }
            if (meeting->documentId != listId) {
                kit::reportError(std::make_exception_ptr(kit::StateError(QStringLiteral("List ID mismatch"))));
                return;
            }
            // Told once; the watch ends after this value (it is on the watch's own stack now).
            *told = true;
            // A copy, so the callable survives if the handler replaces meetingStartedHandler_
            // while it runs. It is called last, after which nothing here touches the view model.
            const MeetingStartedHandler handler = meetingStartedHandler_;
            QTimer::singleShot(0, QCoreApplication::instance(), [this, alive, told] {
                if (!alive.expired() && *told) meetingWatch_.cancel();
            });
            handler(listId, meetingId);
        },
        [](std::exception_ptr error) { kit::reportError(std::move(error)); });
}

void MeetingViewModel::onMeetingEnded(const meetings::MeetingSession* from) {
    meetingLogger().info(QStringLiteral("VM: OnMeetingEnded"));
    // The server closed the socket: the capture has stopped, so the recording has failed.
    if (from != session_.get()) return;
    const TalkState::Kind kind = stateMachine().state().kind();
    // In other states, such as submitting, an ended session is expected or dealt with by the
    // handler under way, so it is only logged.
    if (kind == TalkState::Kind::listening || kind == TalkState::Kind::listeningPaused) stateMachine().cancelStreaming();
}

void MeetingViewModel::onMeetingError(const meetings::MeetingSession* from, std::exception_ptr error, const QString& stackTrace) {
    meetingLogger().severe(QStringLiteral("VM: OnMeetingError - ") + kit::describeException(error), stackTrace);
    if (from != session_.get() || !isIn(TalkState::Kind::submitting)) return;
    // Rethrown to learn its type. Only a MeetingSubmitException is kept for handleSubmitting to
    // throw after submit returns; other errors end with the log line above.
    try {
        std::rethrow_exception(error);
    } catch (const meetings::MeetingSubmitException&) {
        submitFailure_ = error;
    } catch (...) {
    }
}

void MeetingViewModel::report(std::exception_ptr error, const QString& step) {
    // With no error service this does nothing, and the caller still makes its state move.
    if (m_.errors) m_.errors->report(std::move(error), {QStringLiteral("MeetingViewModel"), step});
}

void MeetingViewModel::dispose() {
    if (isDisposed()) return;
    meetingLogger().info(QStringLiteral("=== VM: Disposing ==="));
    // The meeting is left open on the backend with what was sent.
    if (session_) kit::startDetached(disposeSession());
    meetingWatch_.cancel();
    // Tested directly because aggregator() would build one just to dispose it.
    if (aggregator_) aggregator_->dispose();
    TalkBaseViewModel::dispose();
}

}  // namespace quillane::talk
