#pragma once

// Where one voice capture (a dictation or a meeting recording) stands. The view models never set a
// state: they call one transition per event, and the machine moves, ignores a repeat of the state
// it is in, or refuses with TalkStateMachineError. Each move is told to one listener, which does
// the work of the new state. Synchronous; the listener runs after the state is set, so a listener
// that calls another transition sees the new state.

#include "kit/async/exception.h"

#include <QString>

#include <functional>
#include <optional>

namespace quillane::talk {

// Why a capture failed; the fixed kinds carry their own message, the custom kind the given one.
class ErrorStateKind {
public:
    enum class Kind { talkConnecting, talkNoConnection, talkStreaming, talkSubmitting, talkProcessing, customError };

    static ErrorStateKind talkConnecting() { return ErrorStateKind(Kind::talkConnecting, {}); }
    static ErrorStateKind talkNoConnection() { return ErrorStateKind(Kind::talkNoConnection, {}); }
    static ErrorStateKind talkStreaming() { return ErrorStateKind(Kind::talkStreaming, {}); }
    static ErrorStateKind talkSubmitting() { return ErrorStateKind(Kind::talkSubmitting, {}); }
    static ErrorStateKind talkProcessing() { return ErrorStateKind(Kind::talkProcessing, {}); }
    static ErrorStateKind customError(QString message) { return ErrorStateKind(Kind::customError, std::move(message)); }

    Kind kind() const { return kind_; }
    // "Error while establishing connection", ...; the custom kind's own message.
    QString message() const;
    // "TalkConnecting", ...; "CustomError(<message>)".
    QString toString() const;
    friend bool operator==(const ErrorStateKind&, const ErrorStateKind&) = default;

private:
    ErrorStateKind(Kind kind, QString customMessage) : kind_(kind), customMessage_(std::move(customMessage)) {}
    Kind kind_;
    QString customMessage_;
};

class TalkState {
public:
    enum class Kind {
        initial,
        startingSession,
        listening,
        listeningPausing,
        listeningPaused,
        listeningResuming,
        redefiningStream,
        submitting,
        cancellingStreaming,
        restart,
        error,
    };

    static TalkState initial() { return TalkState(Kind::initial); }
    static TalkState startingSession() { return TalkState(Kind::startingSession); }
    static TalkState listening() { return TalkState(Kind::listening); }
    static TalkState listeningPausing() { return TalkState(Kind::listeningPausing); }
    static TalkState listeningPaused() { return TalkState(Kind::listeningPaused); }
    static TalkState listeningResuming() { return TalkState(Kind::listeningResuming); }
    static TalkState redefiningStream() { return TalkState(Kind::redefiningStream); }
    static TalkState submitting() { return TalkState(Kind::submitting); }
    static TalkState cancellingStreaming(std::optional<QString> reason = std::nullopt);
    static TalkState restart() { return TalkState(Kind::restart); }
    static TalkState error(ErrorStateKind kind);

    Kind kind() const { return kind_; }
    // The cancel's reason (a backend's message), only for cancellingStreaming.
    const std::optional<QString>& reason() const { return reason_; }
    // The failure, only for error.
    const std::optional<ErrorStateKind>& errorKind() const { return errorKind_; }
    bool isError() const { return kind_ == Kind::error; }
    // True only for the error state of a missing connection.
    bool isNoConnectionError() const;

    // "InitialState", ..., "RedefiningState", "CancellingStreamingState(<reason>)", "ErrorState(<kind>)".
    QString toString() const;
    friend bool operator==(const TalkState&, const TalkState&) = default;

private:
    explicit TalkState(Kind kind) : kind_(kind) {}
    Kind kind_;
    std::optional<QString> reason_;
    std::optional<ErrorStateKind> errorKind_;
};

// A transition that the table does not allow from the current state: a programming fault of the
// caller. "Cannot transition from <from> to <to>: <reason>".
class TalkStateMachineError final : public kit::Exception {
public:
    TalkStateMachineError(TalkState from, TalkState to, QString reason);
    QString typeName() const override { return QStringLiteral("TalkStateMachineError"); }

    const TalkState& from() const { return from_; }
    const TalkState& to() const { return to_; }
    const QString& reason() const { return reason_; }

private:
    TalkState from_;
    TalkState to_;
    QString reason_;
};

class TalkStateMachine {
public:
    using Listener = std::function<void(const TalkState& previous, const TalkState& next)>;

    explicit TalkStateMachine(Listener listener, TalkState initial = TalkState::initial());

    const TalkState& state() const { return state_; }

    void requestStartListening();
    void finishStartListening();
    void requestPause();
    void finishPause();
    void requestResume();
    void finishResume();
    void requestRedefineStream();
    void finishRedefineStream();
    void requestSubmit();
    void finishSubmit();
    void cancelStreaming(std::optional<QString> reason = std::nullopt);
    void finishCancelStreaming();
    void connectingError();
    void noConnection();
    void submittingError();
    void processingError();
    void customError(QString message);
    void recoverFromError();
    void backOnline();

private:
    void transition(std::initializer_list<TalkState::Kind> allowedFrom, TalkState target, const QString& reason);
    void transition(bool allowed, TalkState target, const QString& reason);

    Listener listener_;
    TalkState state_;
};

}  // namespace quillane::talk
