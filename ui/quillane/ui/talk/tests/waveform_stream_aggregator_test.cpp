// A meeting's one waveform from its two sources on the fake clock: nothing until both have
// given a snapshot, the louder of the two each 200 ms, at most one fragment per 40 ms of each
// source, the wait for sound, and the flat line once unhooked or both sources end.
#include "ui/quillane/ui/talk/waveform_stream_aggregator.h"

#include "kit/async/fake_clock.h"
#include "kit/async/stream_controller.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quillane::talk {
namespace {

using namespace std::chrono_literals;
using zyn::AudioContainer;
using zyn::AudioSource;
using zyn::WaveformSnapshot;

// 160 samples of one amplitude, 16-bit little-endian.
AudioContainer fragment(AudioSource source, std::int16_t amplitude) {
    AudioContainer c;
    c.source = source;
    for (int i = 0; i < 160; ++i) {
        c.data.push_back(static_cast<std::uint8_t>(amplitude & 0xff));
        c.data.push_back(static_cast<std::uint8_t>((amplitude >> 8) & 0xff));
    }
    return c;
}

struct Aggregated : ::testing::Test {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    int changes = 0;
    WaveformStreamAggregator aggregator{[this] { ++changes; }};
    kit::StreamController<AudioContainer> capture{kit::StreamKind::Broadcast};
    std::vector<WaveformSnapshot> drawn;
    bool ended = false;
    kit::Subscription listening =
        aggregator.stream().listen([this](const WaveformSnapshot& s) { drawn.push_back(s); }, {}, [this] { ended = true; });
};

TEST_F(Aggregated, BothSourcesLouderOfEachTickAndTheWaitForSound) {
    aggregator.hook(capture.stream());
    EXPECT_TRUE(aggregator.isWaitingForAudio());
    EXPECT_EQ(changes, 1);
    capture.add(fragment(AudioSource::mic, 0));
    clock.elapse(200ms);
    EXPECT_TRUE(drawn.empty()) << "the system has given nothing yet";

    capture.add(fragment(AudioSource::system, 0));
    clock.elapse(200ms);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(drawn.back().isSilence);
    EXPECT_TRUE(aggregator.isWaitingForAudio());

    // A loud microphone fragment 10 ms after a silent one is not taken (one per 40 ms).
    capture.add(fragment(AudioSource::mic, 0));
    clock.elapse(10ms);
    capture.add(fragment(AudioSource::mic, 30000));
    clock.elapse(190ms);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_TRUE(drawn.back().isSilence);

    capture.add(fragment(AudioSource::mic, 30000));
    clock.elapse(200ms);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_FALSE(drawn.back().isSilence) << "the louder side wins";
    EXPECT_FALSE(aggregator.isWaitingForAudio());
    EXPECT_EQ(changes, 2);

    aggregator.unhook();
    clock.elapse(200ms);
    EXPECT_EQ(drawn.back().audioSegments, WaveformSnapshot::empty().audioSegments) << "flat once unhooked";
    capture.add(fragment(AudioSource::mic, 30000));
    clock.elapse(200ms);
    EXPECT_EQ(drawn.back().audioSegments, WaveformSnapshot::empty().audioSegments);

    aggregator.hook(capture.stream());
    EXPECT_TRUE(aggregator.isWaitingForAudio()) << "a new capture waits again";
    EXPECT_EQ(changes, 3);
}

// A short word on the microphone, in fragments the drawing does not take (each after the first of
// its 40 ms window, and over before the tick): the drawn line stays flat, but the sound is heard.
TEST_F(Aggregated, AShortSoundBetweenWindowsAndTicksEndsTheWait) {
    aggregator.hook(capture.stream());
    capture.add(fragment(AudioSource::system, 0));
    for (int window = 0; window < 5; ++window) {
        capture.add(fragment(AudioSource::mic, 0));
        clock.elapse(10ms);
        capture.add(fragment(AudioSource::mic, window == 2 ? 12000 : 0));
        clock.elapse(30ms);
    }
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(drawn.back().isSilence) << "the drawing keeps to its samples";
    EXPECT_FALSE(aggregator.isWaitingForAudio());
    EXPECT_EQ(changes, 2);
    capture.add(fragment(AudioSource::mic, 30000));
    clock.elapse(200ms);
    EXPECT_EQ(changes, 2) << "told once";

    aggregator.hook(capture.stream());
    capture.add(fragment(AudioSource::mic, 1000));
    capture.add(fragment(AudioSource::system, 1000));
    EXPECT_TRUE(aggregator.isWaitingForAudio()) << "quiet fragments are silence";
    capture.add(fragment(AudioSource::system, -12000));
    EXPECT_FALSE(aggregator.isWaitingForAudio()) << "either source";
    aggregator.unhook();
    aggregator.hook(kit::Stream<AudioContainer>::empty());
    capture.add(fragment(AudioSource::mic, 30000));
    EXPECT_TRUE(aggregator.isWaitingForAudio()) << "an unhooked capture is not heard";
}

TEST_F(Aggregated, TheLineFallsFlatWhenBothSourcesEnd) {
    aggregator.hook(capture.stream());
    capture.add(fragment(AudioSource::mic, 30000));
    capture.add(fragment(AudioSource::system, 30000));
    clock.elapse(200ms);
    ASSERT_FALSE(drawn.empty());
    EXPECT_FALSE(drawn.back().isSilence);
    capture.close();
    clock.elapse(200ms);
    EXPECT_EQ(drawn.back().audioSegments, WaveformSnapshot::empty().audioSegments);
    EXPECT_FALSE(ended);
    aggregator.dispose();
    EXPECT_TRUE(ended) << "disposed, the waveform's stream ends";
    const std::size_t seen = drawn.size();
    clock.elapse(400ms);
    EXPECT_EQ(drawn.size(), seen);
    EXPECT_EQ(clock.pendingTimers(), 0u) << "and its ticker stops";
}

}  // namespace
}  // namespace quillane::talk
