// The dictation's view model against a loopback voice backend: a whole dictation from the first
// session to the success, the connection and the application's lifecycle, a language change
// while listening, the backend's errors by state, a microphone that cannot start, and closing the
// dialog while recording. The microphone is a stream the test feeds.
#include "ui/quillane/ui/talk/talk_view_model.h"

#include "ui/quillane/ui/talk/tests/dictation_rig.h"


#include <gtest/gtest.h>

#include <algorithm>


namespace quillane::talk {
namespace {

using namespace std::chrono_literals;
namespace wire = zynpowers::talk::v1;
using testing::Dictation;
using testing::loud;

// Start, 10,000 bytes as two fragments of 4096 and the rest at submit, the waveform leaving its
// waiting look at the first loud chunk, End, and the backend's Done: success with the target's
// stub, then ready for the next dictation with the microphone stopped.
TEST(TalkViewModelTest, ADictationFromStartToSuccess) {
    Dictation d;
    d.backend.answer([](wire::ServerMessage& m) { m.mutable_done(); });
    QList<bool> silences;
    const kit::Subscription waveform = d.vm->waveformStream().listen([&](const zyn::WaveformSnapshot& s) { silences.append(s.isSilence); });
    d.initialize();
    ASSERT_TRUE(d.inState(TalkState::listening()));
    EXPECT_EQ(d.calls, QStringList({"start"}));
    EXPECT_TRUE(d.vm->isWaitingForSpeech());

    d.chunks->add(loud(10000));
    ASSERT_TRUE(d.sentCount(3));
    EXPECT_FALSE(d.vm->isWaitingForSpeech());
    EXPECT_EQ(silences, QList<bool>({true, false}));

    d.vm->submit();
    ASSERT_TRUE(d.inState(TalkState::restart()));
    EXPECT_EQ(d.sent(), QStringList({"start", "audio 4096", "audio 4096", "audio 1808", "end"}));
    EXPECT_EQ(d.told, QStringList({"success InboxTargetStub{}"}));
    EXPECT_EQ(d.calls, QStringList({"start", "stop"}));
    EXPECT_EQ(d.states, QStringList({"StartingSessionState", "ListeningState", "SubmittingState", "RestartState"}));
    EXPECT_TRUE(d.vm->isWaitingForSpeech());
    EXPECT_FALSE(d.vm->isBackFromError());

    // The next dictation is a new session on a new recording.
    d.vm->restartListening();
    ASSERT_TRUE(d.inState(TalkState::listening()));
    ASSERT_TRUE(d.sentCount(6));
    EXPECT_EQ(d.sent().last(), "start");
    EXPECT_EQ(d.calls, QStringList({"start", "stop", "start"}));
}

// Closing the dialog while the backend still works on the words leaves the session running: no
// Abort, no cancellation told, and the backend's Done later is still finalised into the target.
TEST(TalkViewModelTest, ClosingWhileSubmittingStillFinishesTheDictation) {
    Dictation d;
    d.initialize();
    ASSERT_TRUE(d.inState(TalkState::listening()));
    d.chunks->add(loud(5000));
    ASSERT_TRUE(d.sentCount(2));
    d.vm->submit();
    ASSERT_TRUE(d.until([&] { return d.sent().contains("end"); }));
    ASSERT_TRUE(d.until([&] { return d.calls.contains("stop"); }));
    d.vm->dispose();
    const auto finalized = [&] {
        return std::any_of(d.errors->breadcrumbs.begin(), d.errors->breadcrumbs.end(),
                           [](const Breadcrumb& b) { return b.message == QStringLiteral("Talk finalized"); });
    };
    EXPECT_FALSE(finalized());
    d.serverSays([](wire::ServerMessage& m) { m.mutable_done(); });
    EXPECT_TRUE(d.until(finalized)) << "the results are written after the dialog closed";
    EXPECT_EQ(d.sent(), QStringList({"start", "audio 4096", "audio 904", "end"}));
    EXPECT_FALSE(d.told.contains("cancelled")) << d.told.join(", ").toStdString();
}

// A loud chunk right after a quiet one (both within the drawing's 100 ms, which takes only the
// first) still ends the wait for speech: Done is offered once the microphone heard a word.
TEST(TalkViewModelTest, ALoudChunkRightAfterAQuietOneEndsTheWaitForSpeech) {
    Dictation d;
    d.initialize();
    ASSERT_TRUE(d.inState(TalkState::listening()));
    ASSERT_TRUE(d.vm->isWaitingForSpeech());
    d.chunks->add(QByteArray(640, '\0'));
    d.chunks->add(loud(640));
    ASSERT_TRUE(d.sentCount(1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(d.vm->isWaitingForSpeech());
}

// The connection: offline before the first session shows the no-connection error and starts
// nothing; back online it is ready again, showing the way back for 2 seconds. Offline while
// listening cancels the recording (Abort, microphone stopped) unless the application's
// background paused it.
TEST(TalkViewModelTest, TheConnectionDecidesWhetherToRecord) {
    {
        SCOPED_TRACE("offline at first");
        Dictation d;
        d.connectedAtListen = false;
        d.initialize();
        EXPECT_EQ(d.vm->state(), TalkState::error(ErrorStateKind::talkNoConnection()));
        EXPECT_TRUE(d.vm->isOffline());
        EXPECT_TRUE(d.calls.isEmpty());
        d.connection.add(true);
        EXPECT_EQ(d.vm->state(), TalkState::restart());
        EXPECT_TRUE(d.vm->isBackFromError());
        d.clock.elapse(1999ms);
        EXPECT_TRUE(d.vm->isBackFromError());
        d.clock.elapse(1ms);
        EXPECT_FALSE(d.vm->isBackFromError());
        EXPECT_TRUE(d.backend.received.isEmpty());
    }
    struct Case {
        const char* name;
        bool background;
        TalkState after;
        QStringList calls;
    };
    const Case cases[] = {
        {"listening", false, TalkState::error(ErrorStateKind::talkStreaming()), {"start", "stop"}},
        {"paused in the background", true, TalkState::listeningPaused(), {"start", "pause"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dictation d;
        ASSERT_TRUE(d.listening());
        if (c.background) {
            d.vm->onAppBackgrounded();
            ASSERT_TRUE(d.inState(TalkState::listeningPaused()));
        }
        d.connection.add(false);
        ASSERT_TRUE(d.inState(c.after));
        EXPECT_TRUE(d.vm->isOffline());
        EXPECT_EQ(d.calls, c.calls);
        if (!c.background) {
            ASSERT_TRUE(d.sentCount(2));
            EXPECT_EQ(d.sent().last(), "abort");
        }
    }
}

// The application's lifecycle pauses a listening dictation and resumes it on return; a pause by
// the user stays when the application returns.
TEST(TalkViewModelTest, TheBackgroundPausesOnlyWhatItResumes) {
    Dictation d;
    d.initialize();
    ASSERT_TRUE(d.inState(TalkState::listening()));
    d.vm->onAppBackgrounded();
    ASSERT_TRUE(d.inState(TalkState::listeningPaused()));
    EXPECT_TRUE(d.vm->pausedByAppLifecycle());
    d.vm->onAppForegrounded();
    ASSERT_TRUE(d.inState(TalkState::listening()));
    EXPECT_FALSE(d.vm->pausedByAppLifecycle());

    d.vm->pause();
    ASSERT_TRUE(d.inState(TalkState::listeningPaused()));
    d.vm->onAppBackgrounded();
    d.vm->onAppForegrounded();
    EXPECT_EQ(d.vm->state(), TalkState::listeningPaused());
    EXPECT_EQ(d.calls, QStringList({"start", "pause", "resume", "pause"}));
}

// The language: the account's when set, else the system's when offered, else English; a change
// while listening is saved and replaces the session on the same recording (the old one aborted,
// its buffered bytes dropped) and the waveform waits for speech again; the confirmation once
// declined is not asked again.
TEST(TalkViewModelTest, ALanguageChangeReplacesTheSessionNotTheMicrophone) {
    Dictation d;
    d.dialogs = {DoNotShowAgainDialogType::deleteTaskConfirmation};
    d.initialize();
    EXPECT_TRUE(d.vm->askForLanguageChangeConfirmation());
    d.languages.add({{QStringLiteral("en"), QStringLiteral("English")}, {QStringLiteral("fr"), QStringLiteral("French")}});
    d.account.add(std::nullopt);
    EXPECT_EQ(d.vm->talkLanguageCode(), "fr");
    AccountSettings settings;
    settings.appearance = Appearance::dark;
    settings.talkLanguageCode = QStringLiteral("it");
    d.account.add(settings);
    EXPECT_EQ(d.vm->talkLanguageCode(), "it");
    EXPECT_EQ(d.vm->appearance(), Appearance::dark);
    d.languages.add({{QStringLiteral("en"), QStringLiteral("English")}});
    EXPECT_EQ(d.vm->talkLanguageCode(), "en");

    ASSERT_TRUE(d.inState(TalkState::listening()));
    d.chunks->add(loud(5000));
    ASSERT_TRUE(d.sentCount(2));
    ASSERT_FALSE(d.vm->isWaitingForSpeech());
    d.vm->setTalkLanguageCode(QStringLiteral("de"));
    EXPECT_EQ(d.vm->state(), TalkState::redefiningStream());
    ASSERT_TRUE(d.inState(TalkState::listening()));
    EXPECT_TRUE(d.vm->isWaitingForSpeech());
    d.chunks->add(loud(4096));
    ASSERT_TRUE(d.sentCount(5));
    // Two connections: the order between them is the network's.
    QStringList sent = d.sent();
    sent.sort();
    EXPECT_EQ(sent, QStringList({"abort", "audio 4096", "audio 4096", "start", "start"}));
    EXPECT_EQ(d.calls, QStringList({"start", "save language de"}));
    EXPECT_EQ(d.connectedLanguages, QStringList({"en", "de"}));

    d.vm->setAskForLanguageChangeConfirmation(false);
    EXPECT_TRUE(d.vm->askForLanguageChangeConfirmation());
    d.vm->setAskForLanguageChangeConfirmation(true);
    EXPECT_FALSE(d.vm->askForLanguageChangeConfirmation());
    EXPECT_EQ(d.calls.last(), "do not ask again");
}

// The backend's failures by state: its Error message while listening ends in an error with its
// text (Abort sent, microphone stopped), and while submitting too; silence after End is the
// submitting error after 15 seconds. Its Error after the success is ignored.
TEST(TalkViewModelTest, TheBackendsFailuresByState) {
    struct Case {
        const char* name;
        bool submitFirst;
        bool serverError;
        TalkState after;
    };
    const Case cases[] = {
        {"error while listening", false, true, TalkState::error(ErrorStateKind::customError("Quota exceeded"))},
        {"error while submitting", true, true, TalkState::error(ErrorStateKind::customError("Quota exceeded"))},
        {"silence after end", true, false, TalkState::error(ErrorStateKind::talkSubmitting())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dictation d;
        ASSERT_TRUE(d.listening());
        if (c.submitFirst) {
            d.vm->submit();
            ASSERT_TRUE(d.sentCount(2));
            ASSERT_EQ(d.vm->state(), TalkState::submitting());
            EXPECT_THROW(d.vm->onTargetSetByUser(InboxTargetStub{}), kit::StateError);
        }
        if (c.serverError)
            d.serverSays([](wire::ServerMessage& m) { m.mutable_error()->set_message("Quota exceeded"); });
        else
            d.clock.elapse(15s);
        ASSERT_TRUE(d.inState(c.after));
        EXPECT_TRUE(d.calls.contains("stop"));
        EXPECT_TRUE(d.told.isEmpty());
        d.vm->startOver();
        EXPECT_EQ(d.vm->state(), TalkState::restart());
        EXPECT_TRUE(d.vm->isBackFromError());
    }
}

// A microphone that cannot start: the session is aborted, the failure reported, the connecting
// error shown.
TEST(TalkViewModelTest, AMicrophoneThatCannotStart) {
    Dictation d(false);
    d.initialize();
    ASSERT_TRUE(d.inState(TalkState::error(ErrorStateKind::talkConnecting())));
    ASSERT_TRUE(d.sentCount(2));
    EXPECT_EQ(d.sent(), QStringList({"start", "abort"}));
    ASSERT_FALSE(d.errors->reports.empty());
    EXPECT_EQ(d.errors->reports.back().fingerprint, QStringList({"talk", "microphone stream", "starting error"}));
}

// Closing the dialog while recording aborts the session, stops the microphone and tells the view;
// a microphone stream that fails while listening ends in the recording error; one that fails
// while paused leaves nothing to submit, so a submit then is the submitting error rather than a
// wait for a backend that was never asked.
TEST(TalkViewModelTest, ClosingOrLosingTheMicrophoneWhileRecording) {
    {
        SCOPED_TRACE("closed");
        Dictation d;
        ASSERT_TRUE(d.listening());
        d.vm->dispose();
        ASSERT_TRUE(d.sentCount(2));
        EXPECT_EQ(d.sent().last(), "abort");
        EXPECT_EQ(d.told, QStringList({"cancelled"}));
        ASSERT_TRUE(d.until([&] { return d.calls.contains("stop"); }));
    }
    {
        SCOPED_TRACE("microphone failed");
        Dictation d;
        ASSERT_TRUE(d.listening());
        d.chunks->addError(std::make_exception_ptr(kit::StateError(QStringLiteral("recorder gone"))));
        ASSERT_TRUE(d.inState(TalkState::error(ErrorStateKind::talkStreaming())));
        EXPECT_EQ(d.calls, QStringList({"start", "stop"}));
        ASSERT_FALSE(d.errors->reports.empty());
        EXPECT_EQ(d.errors->reports.back().fingerprint, QStringList({"talk", "microphone stream", "error"}));
    }
    {
        SCOPED_TRACE("microphone failed while paused");
        Dictation d;
        ASSERT_TRUE(d.listening());
        d.vm->pause();
        ASSERT_TRUE(d.inState(TalkState::listeningPaused()));
        d.chunks->addError(std::make_exception_ptr(kit::StateError(QStringLiteral("recorder gone"))));
        ASSERT_TRUE(d.until([&] { return d.calls.contains("stop"); }));
        EXPECT_EQ(d.vm->state(), TalkState::listeningPaused());
        d.vm->submit();
        ASSERT_TRUE(d.inState(TalkState::error(ErrorStateKind::talkSubmitting())));
        EXPECT_EQ(d.errors->reports.back().fingerprint, QStringList({"talk", "session", "submitting error"}));
    }
}

}  // namespace
}  // namespace quillane::talk
