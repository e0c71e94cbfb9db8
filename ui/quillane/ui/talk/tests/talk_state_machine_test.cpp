// The capture state machine: every transition from every kind of state, the printed forms, the
// refusal's text and a listener that moves on from inside its notification.
#include "ui/quillane/ui/talk/talk_state_machine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <vector>

namespace quillane::talk {

// Drives a TalkStateMachine through a table of transitions and compares what it does with what the
// table says. Each row pairs a call with its accepted source states, its target and its reason
// text, and the first test crosses the rows with a list of start states, using a new machine per
// pair. The second test fixes the texts and the equality that those comparisons rely on. The last
// runs one machine through a chain of calls, some made by its own listener. PrintTo lives in the
// namespace of TalkState so that GoogleTest finds it by argument-dependent lookup and prints
// states readably in failures.
void PrintTo(const TalkState& state, std::ostream* out) { *out << state.toString().toStdString(); }

namespace {

using K = TalkState::Kind;
using Calls = std::vector<std::pair<TalkState, TalkState>>;

// One of every kind, the two kinds with data twice over.
std::vector<TalkState> everyState() {
    // The payloads "Quota exceeded" and "x" match the targets in everyTransition(). Without these
    // exact values, cancelStreaming(reason) and customError would never meet a start equal to
    // their target, and their ignored-repeat case would go untested.
    return {TalkState::initial(),
            TalkState::startingSession(),
            TalkState::listening(),
            TalkState::listeningPausing(),
            TalkState::listeningPaused(),
            TalkState::listeningResuming(),
            TalkState::redefiningStream(),
            TalkState::submitting(),
            TalkState::cancellingStreaming(),
            TalkState::cancellingStreaming(QStringLiteral("Quota exceeded")),
            TalkState::restart(),
            TalkState::error(ErrorStateKind::talkConnecting()),
            TalkState::error(ErrorStateKind::talkNoConnection()),
            TalkState::error(ErrorStateKind::talkStreaming()),
            TalkState::error(ErrorStateKind::talkSubmitting()),
            TalkState::error(ErrorStateKind::talkProcessing()),
            TalkState::error(ErrorStateKind::customError(QStringLiteral("x")))};
}

// One row of expectations; the test derives all three outcomes (ignored, moved, refused) from
// these fields.
struct Transition {
    // Used only in the failure trace, so two rows that call the same method need different names.
    const char* name;
    // Takes a member function pointer directly, since std::function invokes it on the machine
    // passed in. Calls that pass an argument, or leave out an optional one, need a lambda instead.
    std::function<void(TalkStateMachine&)> call;
    // Receives the whole state rather than its kind, because backOnline accepts just one of the
    // error states.
    std::function<bool(const TalkState&)> allowedFrom;
    // Compared by full value, so a cancel reason or an error kind has to match as well.
    TalkState target;
    // Expected word for word, both as the error's reason() and as the tail of its message().
    QString reason;
};

// The set is captured by value because the returned predicate outlives this function's parameter.
std::function<bool(const TalkState&)> from(std::set<K> kinds) {
    return [kinds](const TalkState& state) { return kinds.contains(state.kind()); };
}

// A new transition in the state machine needs a row here to be covered, and a new state needs an
// entry in everyState().
std::vector<Transition> everyTransition() {
    // Its text must stay the same as the one the customError row passes and the one in
    // everyState().
    const ErrorStateKind custom = ErrorStateKind::customError(QStringLiteral("x"));
    // No row lists its target's kind among its sources. Being in the target already is therefore a
    // case of its own, which the test checks apart from allowedFrom.
    return {
        {"requestStartListening", &TalkStateMachine::requestStartListening, from({K::initial, K::restart}),
         TalkState::startingSession(), QStringLiteral("Request start listening")},
        {"finishStartListening", &TalkStateMachine::finishStartListening, from({K::startingSession}),
         TalkState::listening(), QStringLiteral("Finish start listening")},
        {"requestPause", &TalkStateMachine::requestPause, from({K::listening}), TalkState::listeningPausing(),
         QStringLiteral("Request pause")},
        {"finishPause", &TalkStateMachine::finishPause, from({K::listeningPausing}), TalkState::listeningPaused(),
         QStringLiteral("Finish pause")},
        {"requestResume", &TalkStateMachine::requestResume, from({K::listeningPaused}), TalkState::listeningResuming(),
         QStringLiteral("Request resume")},
        {"finishResume", &TalkStateMachine::finishResume, from({K::listeningResuming}), TalkState::listening(),
         QStringLiteral("Finish resume")},
        {"requestRedefineStream", &TalkStateMachine::requestRedefineStream, from({K::listening, K::listeningPaused}),
         TalkState::redefiningStream(), QStringLiteral("Stream redefined, restart session")},
        {"finishRedefineStream", &TalkStateMachine::finishRedefineStream, from({K::redefiningStream}),
         TalkState::listening(), QStringLiteral("Finish redefine stream")},
        {"requestSubmit", &TalkStateMachine::requestSubmit, from({K::listening, K::listeningPaused}),
         TalkState::submitting(), QStringLiteral("Request submit")},
        {"finishSubmit", &TalkStateMachine::finishSubmit, from({K::submitting}), TalkState::restart(),
         QStringLiteral("Finish submit")},
        {"cancelStreaming", [](TalkStateMachine& m) { m.cancelStreaming(); },
         from({K::listening, K::listeningPausing, K::listeningPaused, K::listeningResuming}),
         TalkState::cancellingStreaming(), QStringLiteral("Cancel streaming")},
        {"cancelStreaming(reason)", [](TalkStateMachine& m) { m.cancelStreaming(QStringLiteral("Quota exceeded")); },
         from({K::listening, K::listeningPausing, K::listeningPaused, K::listeningResuming}),
         TalkState::cancellingStreaming(QStringLiteral("Quota exceeded")), QStringLiteral("Cancel streaming")},
        {"finishCancelStreaming", &TalkStateMachine::finishCancelStreaming, from({K::cancellingStreaming}),
         TalkState::error(ErrorStateKind::talkStreaming()), QStringLiteral("Finish cancel streaming")},
        {"connectingError", &TalkStateMachine::connectingError, from({K::startingSession, K::redefiningStream}),
         TalkState::error(ErrorStateKind::talkConnecting()), QStringLiteral("Connecting error")},
        {"noConnection", &TalkStateMachine::noConnection, from({K::initial, K::restart}),
         TalkState::error(ErrorStateKind::talkNoConnection()), QStringLiteral("No connection")},
        {"submittingError", &TalkStateMachine::submittingError, from({K::submitting}),
         TalkState::error(ErrorStateKind::talkSubmitting()), QStringLiteral("Submitting error")},
        {"processingError", &TalkStateMachine::processingError, from({K::submitting}),
         TalkState::error(ErrorStateKind::talkProcessing()), QStringLiteral("Processing error")},
        {"customError", [](TalkStateMachine& m) { m.customError(QStringLiteral("x")); },
         from({K::submitting, K::cancellingStreaming}), TalkState::error(custom), QStringLiteral("Custom error")},
        {"recoverFromError", &TalkStateMachine::recoverFromError, from({K::error}), TalkState::restart(),
         QStringLiteral("Recover from error")},
        {"backOnline", &TalkStateMachine::backOnline,
         [](const TalkState& state) { return state.isNoConnectionError(); }, TalkState::restart(),
         QStringLiteral("Back online")},
    };
}

// Each transition from each state: it moves and tells the listener once, ignores a repeat of the
// state it would reach, or throws naming both states and its reason with nothing changed.
TEST(TalkStateMachineTest, EveryTransitionFromEveryState) {
    // 20 rows times 17 start states gives 340 pairs.
    for (const Transition& t : everyTransition()) {
        for (const TalkState& start : everyState()) {
            SCOPED_TRACE(std::string(t.name) + " from " + start.toString().toStdString());
            Calls calls;
            // The machine starts directly in the given state, with no calls leading up to it. Its
            // listener writes to calls, which is declared first and so outlives the machine.
            TalkStateMachine machine([&](const TalkState& a, const TalkState& b) { calls.emplace_back(a, b); }, start);
            // Has to come before the allowedFrom check: recoverFromError from RestartState is not
            // an allowed source, yet it must be ignored and not refused. Equality includes data,
            // so cancelStreaming(reason) from a cancellation without a reason does not count as a
            // repeat and is refused.
            if (start == t.target) {
                EXPECT_NO_THROW(t.call(machine));
                EXPECT_EQ(machine.state(), start);
                EXPECT_TRUE(calls.empty());
            } else if (t.allowedFrom(start)) {
                t.call(machine);
                EXPECT_EQ(machine.state(), t.target);
                // Fatal, because the next lines index calls[0]. A failure here also ends the whole
                // test, leaving the remaining pairs unchecked.
                ASSERT_EQ(calls.size(), 1u);
                EXPECT_EQ(calls[0].first, start);
                EXPECT_EQ(calls[0].second, t.target);
            } else {
                try {
                    t.call(machine);
                    // Not fatal, so the checks after the catch still run and show where the
                    // machine went.
                    ADD_FAILURE() << "no refusal";
                } catch (const TalkStateMachineError& error) {
                    EXPECT_EQ(error.from(), start);
                    EXPECT_EQ(error.to(), t.target);
                    EXPECT_EQ(error.reason(), t.reason);
                    // For example, requestPause from the initial state gives "Cannot transition
                    // from InitialState to ListeningPausingState: Request pause".
                    EXPECT_EQ(error.message(), QStringLiteral("Cannot transition from %1 to %2: %3")
                                                   .arg(start.toString(), t.target.toString(), t.reason));
                }
                // Placed after the catch so that it holds for the machine itself: a refusal must
                // leave the state alone and notify nobody.
                EXPECT_EQ(machine.state(), start);
                EXPECT_TRUE(calls.empty());
            }
        }
    }
}

TEST(TalkStateMachineTest, PrintedFormsAndMessages) {
    // The texts are spelled out instead of being built from the kind names, since they do not all
    // follow them: redefiningStream prints as RedefiningState, and a missing cancel reason prints
    // as null.
    const std::pair<TalkState, const char*> printed[] = {
        {TalkState::initial(), "InitialState"},
        {TalkState::startingSession(), "StartingSessionState"},
        {TalkState::listening(), "ListeningState"},
        {TalkState::listeningPausing(), "ListeningPausingState"},
        {TalkState::listeningPaused(), "ListeningPausedState"},
        {TalkState::listeningResuming(), "ListeningResumingState"},
        {TalkState::redefiningStream(), "RedefiningState"},
        {TalkState::submitting(), "SubmittingState"},
        {TalkState::cancellingStreaming(), "CancellingStreamingState(null)"},
        {TalkState::cancellingStreaming(QStringLiteral("Quota exceeded")), "CancellingStreamingState(Quota exceeded)"},
        {TalkState::restart(), "RestartState"},
        {TalkState::error(ErrorStateKind::talkConnecting()), "ErrorState(TalkConnecting)"},
        {TalkState::error(ErrorStateKind::talkNoConnection()), "ErrorState(TalkNoConnection)"},
        {TalkState::error(ErrorStateKind::talkStreaming()), "ErrorState(TalkStreaming)"},
        {TalkState::error(ErrorStateKind::talkSubmitting()), "ErrorState(TalkSubmitting)"},
        {TalkState::error(ErrorStateKind::talkProcessing()), "ErrorState(TalkProcessing)"},
        {TalkState::error(ErrorStateKind::customError(QStringLiteral("x"))), "ErrorState(CustomError(x))"},
    };
    for (const auto& [state, text] : printed)
        EXPECT_EQ(state.toString(), QString::fromUtf8(text));

    // The fixed kinds have a sentence of their own, while a custom error's message is its bare
    // text, without the CustomError(...) wrapper of the printed form.
    const std::pair<ErrorStateKind, const char*> messages[] = {
        {ErrorStateKind::talkConnecting(), "Error while establishing connection"},
        {ErrorStateKind::talkNoConnection(), "Connection could not be detected or was lost during streaming"},
        {ErrorStateKind::talkStreaming(), "Error while streaming microphone audio"},
        {ErrorStateKind::talkSubmitting(), "Error while submitting audio for processing"},
        {ErrorStateKind::talkProcessing(), "Error while processing talk response"},
        {ErrorStateKind::customError(QStringLiteral("Quota exceeded")), "Quota exceeded"},
    };
    for (const auto& [kind, text] : messages)
        EXPECT_EQ(kind.message(), QString::fromUtf8(text));

    // Data decides equality only for the two kinds that carry it.
    EXPECT_EQ(TalkState::error(ErrorStateKind::customError(QStringLiteral("x"))),
              TalkState::error(ErrorStateKind::customError(QStringLiteral("x"))));
    EXPECT_NE(TalkState::error(ErrorStateKind::customError(QStringLiteral("x"))),
              TalkState::error(ErrorStateKind::customError(QStringLiteral("y"))));
    // Both are of kind error and differ only in the ErrorStateKind inside. This is why
    // finishCancelStreaming is ignored from the streaming error but refused from the connecting
    // one.
    EXPECT_NE(TalkState::error(ErrorStateKind::talkConnecting()), TalkState::error(ErrorStateKind::talkStreaming()));
    // No reason and a reason without text are different states: whether a reason is present
    // counts, not just its characters.
    EXPECT_NE(TalkState::cancellingStreaming(), TalkState::cancellingStreaming(QString()));
    EXPECT_TRUE(TalkState::error(ErrorStateKind::talkNoConnection()).isNoConnectionError());
    EXPECT_FALSE(TalkState::error(ErrorStateKind::talkConnecting()).isNoConnectionError());
    EXPECT_FALSE(TalkState::restart().isNoConnectionError());
}

// A whole dictation through its listener, which does the next step the way the view models do:
// the listener sees the new state and may move on from inside its notification.
TEST(TalkStateMachineTest, ListenerMovesOnFromInsideItsNotification) {
    Calls calls;
    // The listener has to call the machine that is being constructed with it, so it goes through
    // this pointer. The pointer is set before the first transition, and construction must not
    // notify, or the listener would dereference null.
    TalkStateMachine* self = nullptr;
    TalkStateMachine machine([&](const TalkState& previous, const TalkState& next) {
        // Recorded before any nested call, so the outer transition comes ahead of the one it
        // triggers.
        calls.emplace_back(previous, next);
        // The machine must store the new state before it notifies. Otherwise the nested
        // finishStartListening() would still start from InitialState and be refused.
        EXPECT_EQ(self->state(), next);
        if (next == TalkState::startingSession())
            self->finishStartListening();
        else if (next == TalkState::cancellingStreaming(QStringLiteral("Quota exceeded")))
            self->customError(*next.reason());
    });
    self = &machine;

    // One call makes two moves: by the time it returns, the listener has already taken the machine
    // from StartingSessionState to ListeningState.
    machine.requestStartListening();
    EXPECT_EQ(machine.state(), TalkState::listening());
    // Again two moves, as the listener turns the cancellation into a custom error carrying the
    // same reason. A cancel without a reason would not match its condition and would stay in the
    // cancelling state.
    machine.cancelStreaming(QStringLiteral("Quota exceeded"));
    EXPECT_EQ(machine.state(), TalkState::error(ErrorStateKind::customError(QStringLiteral("Quota exceeded"))));
    // A second cancel with another reason is refused: the error state is no source of it.
    EXPECT_THROW(machine.cancelStreaming(QStringLiteral("b")), TalkStateMachineError);
    // Needed before noConnection(), which accepts only the initial and restart states as sources.
    machine.recoverFromError();
    machine.noConnection();
    machine.noConnection();  // already there: nothing
    // Accepted here because the current error is the no-connection one; from another error it
    // would be refused, whereas recoverFromError() takes any.
    machine.backOnline();

    // Seven moves from six accepted calls, one of them a repeat: the first two calls give two
    // each, the repeated noConnection() gives none, and neither does the refused cancel. Each
    // entry starts where the one before it ended.
    const Calls expected = {
        {TalkState::initial(), TalkState::startingSession()},
        {TalkState::startingSession(), TalkState::listening()},
        {TalkState::listening(), TalkState::cancellingStreaming(QStringLiteral("Quota exceeded"))},
        {TalkState::cancellingStreaming(QStringLiteral("Quota exceeded")),
         TalkState::error(ErrorStateKind::customError(QStringLiteral("Quota exceeded")))},
        {TalkState::error(ErrorStateKind::customError(QStringLiteral("Quota exceeded"))), TalkState::restart()},
        {TalkState::restart(), TalkState::error(ErrorStateKind::talkNoConnection())},
        {TalkState::error(ErrorStateKind::talkNoConnection()), TalkState::restart()},
    };
    EXPECT_EQ(calls, expected);
}

}  // namespace
}  // namespace quillane::talk
