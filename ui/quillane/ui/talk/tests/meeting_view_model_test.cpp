// The meeting recording's view model over real meeting sessions against the stand-in backend:
// starting and its failure, waiting for sound, the meeting-started handler told
// once, the language change's second meeting, the submit's one end call and its failure, the
// server's close while recording, and a pause that drops what it captured.
#include "ui/quillane/ui/talk/meeting_view_model.h"

#include "kit/async/fake_clock.h"
#include "ui/quillane/ui/talk/talk_content_presentation.h"
#include "ui/quillane/ui/talk/tests/meeting_rig.h"

#include <gtest/gtest.h>

namespace quillane::talk {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;
using kit::testing::networkUntil;
using zyn::AudioContainer;
using zyn::AudioSource;

using testing::tenthOfASecond;

struct MeetingViewModelFixture : ::testing::Test, testing::MeetingRecording {
    void SetUp() override { ASSERT_TRUE(start()) << server.errorString().toStdString(); }
    void TearDown() override {
        if (vm) vm->dispose();
        networkUntil([] { return false; }, 100ms);
    }
    void make(bool withHandler = true) {
        vm = MeetingRecording::make();
        if (withHandler) vm->setMeetingStartedHandler([this](const QString& list, const QString& meeting) { started << list + "/" + meeting; });
        kit::runPostedUntilDone(vm->initialize(true, InboxTargetIdentifier{}, nullptr, nullptr, nullptr, QStringLiteral("en")));
    }
    bool inState(const TalkState& state) { return networkUntil([&] { return vm->state() == state; }); }
    void elapse(std::chrono::milliseconds span) {
        for (auto passed = 0ms; passed < span; passed += 100ms) {
            clock.elapse(100ms);
            networkUntil([] { return false; }, 10ms);
        }
    }

    QStringList started;
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    std::shared_ptr<MeetingViewModel> vm;
};

// The meeting cannot be created: the session goes, the start is reported and the dialog shows
// the connection error, not the listening state.
TEST_F(MeetingViewModelFixture, AFailedCreateEndsInTheConnectionError) {
    ASSERT_EQ(server.control(QStringLiteral("rest-fault"), json{{"method", "POST"}, {"path", "/zynpowers/meetings/v1"}, {"status", 500}}).status, 200);
    make();
    ASSERT_TRUE(inState(TalkState::error(ErrorStateKind::talkConnecting())));
    EXPECT_TRUE(reported({"MeetingViewModel", "start session"}));
    EXPECT_FALSE(vm->hasSession());
    EXPECT_TRUE(meetingLog().empty());
}

// A start listens and waits for sound until a 200 ms tick combines both sources' first loud
// fragments; the list's meeting, absent twice and then there, tells the handler once.
TEST_F(MeetingViewModelFixture, ARecordingWaitsForSoundAndTellsTheHandlerOnceTheMeetingArrives) {
    make();
    ASSERT_TRUE(inState(TalkState::listening()));
    ASSERT_TRUE(capture);
    ASSERT_TRUE(networkUntil([&] { return !watchedLists.isEmpty(); }));
    EXPECT_TRUE(vm->isWaitingForSound());
    const auto waveform = vm->waveformStream().listen([](const zyn::WaveformSnapshot&) {});
    capture->add(tenthOfASecond(AudioSource::mic, 0, false));
    capture->add(tenthOfASecond(AudioSource::system, 0, false));
    elapse(400ms);
    EXPECT_TRUE(vm->isWaitingForSound()) << "silence is still waiting";
    capture->add(tenthOfASecond(AudioSource::mic, 500'000));
    capture->add(tenthOfASecond(AudioSource::system, 500'000));
    elapse(400ms);
    EXPECT_FALSE(vm->isWaitingForSound());

    const QString list = watchedLists.front();
    const QString id = meetingId();
    ASSERT_FALSE(id.isEmpty());
    documentMeeting.add(std::nullopt);
    documentMeeting.add(std::nullopt);
    EXPECT_TRUE(started.isEmpty());
    Meeting meeting;
    meeting.id = id;
    meeting.documentId = list;
    documentMeeting.add(meeting);
    documentMeeting.add(meeting);
    networkUntil([] { return false; }, 50ms);
    documentMeeting.add(meeting);
    EXPECT_EQ(started, QStringList{list + "/" + id});
}

// The list's meeting under another id or list is a fault that the global hook hears; the watch
// stays and the right meeting still tells the handler.
TEST_F(MeetingViewModelFixture, AMismatchedMeetingIsRefusedAndTheWatchStays) {
    QStringList hooked;
    kit::ErrorHookScope hook([&](std::exception_ptr error) { hooked << kit::describeException(error); });
    make();
    ASSERT_TRUE(inState(TalkState::listening()));
    ASSERT_TRUE(networkUntil([&] { return !watchedLists.isEmpty(); }));
    Meeting other;
    other.id = QStringLiteral("someone-else");
    other.documentId = watchedLists.front();
    documentMeeting.add(other);
    Meeting right;
    right.id = meetingId();
    right.documentId = QStringLiteral("another-list");
    documentMeeting.add(right);
    ASSERT_EQ(hooked.size(), 2);
    EXPECT_TRUE(hooked[0].contains("Meeting ID mismatch")) << hooked[0].toStdString();
    EXPECT_TRUE(hooked[1].contains("List ID mismatch")) << hooked[1].toStdString();
    right.documentId = watchedLists.front();
    documentMeeting.add(right);
    EXPECT_EQ(started.size(), 1);
}

// Without a handler, the started meeting is a fault for the global hook; the recording goes on.
TEST_F(MeetingViewModelFixture, WithoutAHandlerTheStartIsAFaultAndTheRecordingGoesOn) {
    QStringList hooked;
    kit::ErrorHookScope hook([&](std::exception_ptr error) { hooked << kit::describeException(error); });
    make(false);
    ASSERT_TRUE(inState(TalkState::listening()));
    ASSERT_TRUE(networkUntil([&] { return !hooked.isEmpty(); }));
    EXPECT_TRUE(hooked[0].contains("No event handler for when meeting is started")) << hooked[0].toStdString();
    EXPECT_TRUE(watchedLists.isEmpty());
}

// "Done" sends the rest, ends the meeting with one end call and restarts with a flat waveform;
// a changed language before it made a second meeting and never ended the first.
TEST_F(MeetingViewModelFixture, ALanguageChangeMakesASecondMeetingAndDoneEndsOnlyIt) {
    make();
    ASSERT_TRUE(inState(TalkState::listening()));
    vm->setTalkLanguageCode(QStringLiteral("de"));
    ASSERT_TRUE(networkUntil([&] { return meetingLog().size() == 2 && vm->state() == TalkState::listening(); }));
    const QString second = meetingId(1);
    std::vector<zyn::WaveformSnapshot> drawn;
    const auto waveform = vm->waveformStream().listen([&](const zyn::WaveformSnapshot& s) { drawn.push_back(s); });
    for (int i = 0; i < 5; ++i) {
        capture->add(tenthOfASecond(AudioSource::mic, i * 100'000));
        capture->add(tenthOfASecond(AudioSource::system, i * 100'000));
    }
    elapse(200ms);
    vm->submit();
    ASSERT_TRUE(inState(TalkState::restart()));
    EXPECT_EQ(meetingCalls(), (QStringList{"POST en", "POST de", "PUT " + second}));
    EXPECT_EQ(meetingLog()[1]["batches"].size(), 2u) << "the rest of each source at submit";
    EXPECT_FALSE(vm->hasSession());
    elapse(400ms);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back(), zyn::WaveformSnapshot::empty());
}

// A failed end call fails the submit (the meeting did not end): the submitting error, reported.
TEST_F(MeetingViewModelFixture, AFailedEndCallIsTheSubmittingError) {
    make();
    ASSERT_TRUE(inState(TalkState::listening()));
    const QString id = meetingId();
    ASSERT_EQ(server.control(QStringLiteral("rest-fault"), json{{"method", "PUT"}, {"path", ("/zynpowers/meetings/v1/" + id + "/end").toStdString()}, {"status", 500}})
                  .status,
              200);
    vm->submit();
    ASSERT_TRUE(inState(TalkState::error(ErrorStateKind::talkSubmitting())));
    EXPECT_TRUE(reported({"MeetingViewModel", "submitting"}));
}

// The server closes the socket while recording: the capture stopped, so the dialog shows the
// recording's error instead of listening on.
TEST_F(MeetingViewModelFixture, TheServersCloseWhileRecordingIsTheRecordingError) {
    ASSERT_EQ(server.control(QStringLiteral("meeting-script"), json{{"closeAfterBatches", 1}}).status, 200);
    make();
    ASSERT_TRUE(inState(TalkState::listening()));
    for (int i = 0; i < 12; ++i) capture->add(tenthOfASecond(AudioSource::mic, i * 100'000));
    elapse(1000ms);
    ASSERT_TRUE(inState(TalkState::error(ErrorStateKind::talkStreaming())));
    EXPECT_EQ(talkErrorText(*vm->state().errorKind()), "Error while recording");
    EXPECT_FALSE(vm->hasSession());
}

// A pause ends at once and drops what the capture gives until the resume; the recording stays
// submittable; the application going to the background pauses nothing.
TEST_F(MeetingViewModelFixture, APauseDropsTheCapturedAudioUntilTheResume) {
    make();
    ASSERT_TRUE(inState(TalkState::listening()));
    vm->onAppBackgrounded();
    EXPECT_EQ(vm->state(), TalkState::listening());
    vm->pause();
    EXPECT_EQ(vm->state(), TalkState::listeningPaused());
    for (int i = 0; i < 12; ++i) capture->add(tenthOfASecond(AudioSource::mic, i * 100'000));
    vm->resume();
    EXPECT_EQ(vm->state(), TalkState::listening());
    capture->add(tenthOfASecond(AudioSource::mic, 2'000'000));
    vm->pause();
    vm->submit();
    ASSERT_TRUE(inState(TalkState::restart()));
    const json batches = meetingLog()[0]["batches"];
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]["fragments"].size(), 1u) << "only the fragment after the resume";
}

}  // namespace
}  // namespace quillane::talk
