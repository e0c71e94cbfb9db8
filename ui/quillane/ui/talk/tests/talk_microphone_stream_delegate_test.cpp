// One session's audio plumbing against a loopback voice backend: 4096-byte fragments whatever the
// microphone's chunk size, the rest sent at submit before End, the waveform's throttled chunks,
// cancel and retirement, and a microphone stream that fails or ends by itself.
#include "ui/quillane/ui/talk/talk_microphone_stream_delegate.h"

#include "kit/async/fake_clock.h"
#include "kit/async/stream_controller.h"
#include "kit/async/stream_operators.h"
#include "kit/async/wait.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/ui/talk/tests/talk_test_rig.h"


#include <gtest/gtest.h>

namespace quillane::talk {
namespace {

using namespace std::chrono_literals;

struct Plumbing : testing::VoiceRig {
    Plumbing() {
        session = quillane::testing::sessionTalkingTo(backend.url(), errors,
                                                      deviceInfo(),
                                                      writers());
        const auto target = [] { return TalkTargetIdentifier{TodayTargetIdentifier{}}; };
        const auto onError = [](std::exception_ptr, QString) {};
        const auto onFinalized = [] {};
        const auto onTargetSet = [](const TalkTargetIdentifier&) {};
        kit::testing::awaitNetwork(session->start(target, QStringLiteral("en"), onError, onFinalized, onTargetSet, 0));
        EXPECT_TRUE(receivedCount(1));
        TalkMicrophoneStreamDelegate::Microphone microphone = testing::recordingMicrophone(calls);
        delegate = std::make_unique<TalkMicrophoneStreamDelegate>(
            std::move(microphone), chunks.stream(), kit::throttleFirst(chunks.stream(), 100ms), session,
            [this](const QByteArray& chunk) { waveform.append(chunk.size()); },
            [this](std::exception_ptr error) { calls.append(kit::describeException(error)); });
    }
    bool receivedCount(qsizetype n) { return kit::testing::networkUntil([&] { return backend.received.size() == n; }); }
    // "audio <bytes>", "end", "abort" of what reached the backend after the start.
    QStringList sent() const { return backend.sent(1); }

    kit::FakeClock clock{0};
    kit::ClockScope scope{clock, kit::currentTimers()};
    std::shared_ptr<TalkSession> session;
    kit::StreamController<QByteArray> chunks{kit::StreamKind::Broadcast};
    QStringList calls;
    QList<qsizetype> waveform;
    std::unique_ptr<TalkMicrophoneStreamDelegate> delegate;
};

// 10,000 bytes in one chunk are two fragments; the 1,808 left and a later 1,000 go out as the
// last fragment at submit, after the microphone stopped and before End. The waveform sees the
// first chunk of each 100 ms.
TEST(TalkMicrophoneStreamDelegateTest, FragmentsOf4096AndTheRestAtSubmit) {
    Plumbing p;
    p.chunks.add(QByteArray(10000, 'a'));
    p.clock.elapse(50ms);
    p.chunks.add(QByteArray(1000, 'b'));
    p.clock.elapse(50ms);
    p.chunks.add(QByteArray(10, 'c'));
    ASSERT_TRUE(p.receivedCount(3));
    EXPECT_EQ(p.waveform, (QList<qsizetype>{10000, 10}));

    kit::runPostedUntilDone(p.delegate->pause());
    kit::runPostedUntilDone(p.delegate->resume());
    kit::runPostedUntilDone(p.delegate->submit());
    EXPECT_TRUE(p.delegate->isDone());
    p.chunks.add(QByteArray(5000, 'd'));  // after submit: not sent
    kit::runPostedUntilDone(p.delegate->submit());
    kit::runPostedUntilDone(p.delegate->cancel());
    ASSERT_TRUE(p.receivedCount(5));
    EXPECT_EQ(p.sent(), (QStringList{"audio 4096", "audio 4096", "audio 2818", "end"}));
    EXPECT_EQ(p.calls, (QStringList{"pause", "resume", "stop"}));
    EXPECT_EQ(p.waveform.size(), 2);
}

// Cancel aborts and stops the microphone; retiring aborts but leaves the microphone running, drops
// what was buffered and cannot happen twice.
TEST(TalkMicrophoneStreamDelegateTest, CancelAndRetire) {
    struct Case {
        const char* name;
        bool retire;
        QStringList calls;
    };
    const Case cases[] = {{"cancel", false, {"stop"}}, {"retire", true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plumbing p;
        p.chunks.add(QByteArray(5000, 'a'));
        ASSERT_TRUE(p.receivedCount(2));
        if (c.retire)
            kit::runPostedUntilDone(p.delegate->retire());
        else
            kit::runPostedUntilDone(p.delegate->cancel());
        p.chunks.add(QByteArray(5000, 'b'));
        ASSERT_TRUE(p.receivedCount(3));
        EXPECT_EQ(p.sent(), (QStringList{"audio 4096", "abort"}));
        EXPECT_EQ(p.calls, c.calls);
        EXPECT_THROW(kit::runPostedUntilDone(p.delegate->retire()), kit::StateError);
    }
}

// A microphone stream that fails, or ends by itself, cancels the delegate (Abort, microphone
// stopped) and is then told; later events of it change nothing.
TEST(TalkMicrophoneStreamDelegateTest, AFailingOrEndingMicrophoneCancelsThenTells) {
    struct Case {
        const char* name;
        bool ends;
        QString told;
    };
    const Case cases[] = {{"error", false, "StateError: recorder gone"}, {"end", true, "StateError: Microphone stream ended"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plumbing p;
        if (c.ends)
            p.chunks.close();
        else
            p.chunks.addError(std::make_exception_ptr(kit::StateError(QStringLiteral("recorder gone"))));
        ASSERT_TRUE(kit::testing::networkUntil([&] { return p.calls.size() == 2; }));
        EXPECT_EQ(p.calls, (QStringList{"stop", c.told}));
        EXPECT_TRUE(p.delegate->isDone());
        ASSERT_TRUE(p.receivedCount(2));
        EXPECT_EQ(p.sent(), QStringList{"abort"});
    }
}

}  // namespace
}  // namespace quillane::talk
