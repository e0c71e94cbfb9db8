/*
 * Guards the moves of one voice capture between its states and tells a listener about each move
 * made. An event method supplies the states it may leave from, the target state and a label, and
 * transition then compares, checks, stores and notifies, in that order. States and error kinds are
 * values compared by all their fields, so two errors of different kinds are different states. A
 * capture without trouble runs initial, startingSession, listening, submitting, restart, and
 * starts again from restart. Error is left only for restart.
 */
#include "ui/quillane/ui/talk/talk_state_machine.h"

#include <algorithm>
#include <utility>

namespace quillane::talk {

QString ErrorStateKind::message() const {
    switch (kind_) {
    case Kind::talkConnecting: return QStringLiteral("Error while establishing connection");
    case Kind::talkNoConnection: return QStringLiteral("Connection could not be detected or was lost during streaming");
    case Kind::talkStreaming: return QStringLiteral("Error while streaming microphone audio");
    case Kind::talkSubmitting: return QStringLiteral("Error while submitting audio for processing");
    case Kind::talkProcessing: return QStringLiteral("Error while processing talk response");
    case Kind::customError: return customMessage_;
    }
    // Reached only when kind_ holds no named value; without a default case the compiler can warn
    // when a new kind has no branch.
    return {};
}

QString ErrorStateKind::toString() const {
    switch (kind_) {
    case Kind::talkConnecting: return QStringLiteral("TalkConnecting");
    case Kind::talkNoConnection: return QStringLiteral("TalkNoConnection");
    case Kind::talkStreaming: return QStringLiteral("TalkStreaming");
    case Kind::talkSubmitting: return QStringLiteral("TalkSubmitting");
    case Kind::talkProcessing: return QStringLiteral("TalkProcessing");
    // The text is embedded, so customError("Quota") prints as CustomError(Quota), and inside a
    // state as ErrorState(CustomError(Quota)).
    case Kind::customError: return QStringLiteral("CustomError(%1)").arg(customMessage_);
    }
    return {};
}

// The reason takes part in the comparison of states. A second cancel with the same reason is
// therefore a repeat and ignored, while one with another reason goes on to the table check and is
// refused there.
TalkState TalkState::cancellingStreaming(std::optional<QString> reason) {
    TalkState state(Kind::cancellingStreaming);
    state.reason_ = std::move(reason);
    return state;
}

TalkState TalkState::error(ErrorStateKind kind) {
    TalkState state(Kind::error);
    state.errorKind_ = std::move(kind);
    return state;
}

bool TalkState::isNoConnectionError() const {
    return kind_ == Kind::error && errorKind_ && errorKind_->kind() == ErrorStateKind::Kind::talkNoConnection;
}

QString TalkState::toString() const {
    switch (kind_) {
    case Kind::initial: return QStringLiteral("InitialState");
    case Kind::startingSession: return QStringLiteral("StartingSessionState");
    case Kind::listening: return QStringLiteral("ListeningState");
    case Kind::listeningPausing: return QStringLiteral("ListeningPausingState");
    case Kind::listeningPaused: return QStringLiteral("ListeningPausedState");
    case Kind::listeningResuming: return QStringLiteral("ListeningResumingState");
    case Kind::redefiningStream: return QStringLiteral("RedefiningState");
    case Kind::submitting: return QStringLiteral("SubmittingState");
    case Kind::cancellingStreaming:
        // A cancel without a reason prints as CancellingStreamingState(null), which keeps it apart
        // from one with an empty reason.
        return QStringLiteral("CancellingStreamingState(%1)").arg(reason_ ? *reason_ : QStringLiteral("null"));
    case Kind::restart: return QStringLiteral("RestartState");
    case Kind::error: return QStringLiteral("ErrorState(%1)").arg(errorKind_ ? errorKind_->toString() : QString());
    }
    return {};
}

// The base class is initialised before the members, so the message is built while from, to and
// reason are still whole; only then are they moved away. The three-string arg fills all places in
// one pass, so a %1 inside the reason stays literal.
TalkStateMachineError::TalkStateMachineError(TalkState from, TalkState to, QString reason)
    : kit::Exception(QStringLiteral("Cannot transition from %1 to %2: %3").arg(from.toString(), to.toString(), reason)),
      from_(std::move(from)), to_(std::move(to)), reason_(std::move(reason)) {}

// The listener is not told about the initial state; its first call comes with the first move.
TalkStateMachine::TalkStateMachine(Listener listener, TalkState initial)
    : listener_(std::move(listener)), state_(std::move(initial)) {}

void TalkStateMachine::transition(std::initializer_list<TalkState::Kind> allowedFrom, TalkState target,
                                  const QString& reason) {
    // Only the kind is looked up here. A rule that depends on what the state carries has to use
    // the bool overload, as backOnline does.
    const bool allowed = std::find(allowedFrom.begin(), allowedFrom.end(), state_.kind()) != allowedFrom.end();
    transition(allowed, std::move(target), reason);
}

void TalkStateMachine::transition(bool allowed, TalkState target, const QString& reason) {
    // A repeat of the current state is no event at all, whatever the table says.
    if (state_ == target)
        return;
    // Thrown before state_ is written, so a refused move leaves the state as it was and the
    // listener uncalled. Calling finishPause while listening gives "Cannot transition from
    // ListeningState to ListeningPausedState: Finish pause".
    if (!allowed)
        throw TalkStateMachineError(state_, std::move(target), reason);
    const TalkState previous = std::exchange(state_, std::move(target));
    if (listener_) {
        // The listener may transition again; it gets its own copies of both states.
        const TalkState next = state_;
        // A nested transition is stored and announced in full before this call returns, so state_
        // may by then be past next. An exception from the listener reaches the caller with the new
        // state already in place.
        listener_(previous, next);
    }
}

using K = TalkState::Kind;

void TalkStateMachine::requestStartListening() {
    transition({K::initial, K::restart}, TalkState::startingSession(), QStringLiteral("Request start listening"));
}
void TalkStateMachine::finishStartListening() {
    transition({K::startingSession}, TalkState::listening(), QStringLiteral("Finish start listening"));
}
void TalkStateMachine::requestPause() {
    transition({K::listening}, TalkState::listeningPausing(), QStringLiteral("Request pause"));
}
void TalkStateMachine::finishPause() {
    transition({K::listeningPausing}, TalkState::listeningPaused(), QStringLiteral("Finish pause"));
}
void TalkStateMachine::requestResume() {
    transition({K::listeningPaused}, TalkState::listeningResuming(), QStringLiteral("Request resume"));
}
void TalkStateMachine::finishResume() {
    transition({K::listeningResuming}, TalkState::listening(), QStringLiteral("Finish resume"));
}
// Both listening and listeningPaused lead back to listening here, since finishRedefineStream has
// no other target.
void TalkStateMachine::requestRedefineStream() {
    transition({K::listening, K::listeningPaused}, TalkState::redefiningStream(),
               QStringLiteral("Stream redefined, restart session"));
}
void TalkStateMachine::finishRedefineStream() {
    transition({K::redefiningStream}, TalkState::listening(), QStringLiteral("Finish redefine stream"));
}
void TalkStateMachine::requestSubmit() {
    transition({K::listening, K::listeningPaused}, TalkState::submitting(), QStringLiteral("Request submit"));
}
void TalkStateMachine::finishSubmit() {
    transition({K::submitting}, TalkState::restart(), QStringLiteral("Finish submit"));
}
// Covers the four listening kinds only. Failures while a session opens or is redefined go through
// connectingError, and those while submitting have their own events below.
void TalkStateMachine::cancelStreaming(std::optional<QString> reason) {
    transition({K::listening, K::listeningPausing, K::listeningPaused, K::listeningResuming},
               TalkState::cancellingStreaming(std::move(reason)), QStringLiteral("Cancel streaming"));
}
// The way out for a cancel without a message; customError is the other exit from
// cancellingStreaming.
void TalkStateMachine::finishCancelStreaming() {
    transition({K::cancellingStreaming}, TalkState::error(ErrorStateKind::talkStreaming()),
               QStringLiteral("Finish cancel streaming"));
}
void TalkStateMachine::connectingError() {
    transition({K::startingSession, K::redefiningStream}, TalkState::error(ErrorStateKind::talkConnecting()),
               QStringLiteral("Connecting error"));
}
// Allowed from the two states in which no capture runs. Calling it again in the no-connection
// error is a repeat and does nothing.
void TalkStateMachine::noConnection() {
    transition({K::initial, K::restart}, TalkState::error(ErrorStateKind::talkNoConnection()),
               QStringLiteral("No connection"));
}
void TalkStateMachine::submittingError() {
    transition({K::submitting}, TalkState::error(ErrorStateKind::talkSubmitting()), QStringLiteral("Submitting error"));
}
void TalkStateMachine::processingError() {
    transition({K::submitting}, TalkState::error(ErrorStateKind::talkProcessing()), QStringLiteral("Processing error"));
}
void TalkStateMachine::customError(QString message) {
    transition({K::submitting, K::cancellingStreaming}, TalkState::error(ErrorStateKind::customError(std::move(message))),
               QStringLiteral("Custom error"));
}
// Accepts any error kind, whereas backOnline accepts just the missing connection.
void TalkStateMachine::recoverFromError() {
    transition({K::error}, TalkState::restart(), QStringLiteral("Recover from error"));
}
// The permission depends on the error kind, not just on the state kind:
// ErrorState(TalkNoConnection) moves to restart, ErrorState(TalkStreaming) throws.
void TalkStateMachine::backOnline() {
    transition(state_.isNoConnectionError(), TalkState::restart(), QStringLiteral("Back online"));
}

}  // namespace quillane::talk
