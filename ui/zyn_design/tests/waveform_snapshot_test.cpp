/*
 * Checks how a chunk of 16-bit audio turns into ten levels and a silence flag, and how two such
 * snapshots are joined. The helpers encode sample values as bytes and repeat the level curve, so
 * expected levels are computed, not typed in. A fake clock lets the silence cases compare
 * timestamps exactly.
 */
#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/widgets/waveform/waveform_snapshot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zyn {
namespace {

// Low byte first: 3277 is 0x0CCD and becomes CD 0C.
QByteArray samples(const std::vector<std::int16_t>& values) {
    QByteArray bytes;
    for (std::int16_t v : values) {
        bytes.append(char(v & 0xFF));
        bytes.append(char((v >> 8) & 0xFF));
    }
    return bytes;
}

// n samples of one value.
QByteArray constant(int n, std::int16_t value) { return samples(std::vector<std::int16_t>(std::size_t(n), value)); }

// The clamp makes loud input saturate: full scale gives 10 before it and 1 after. 3277 is about a
// tenth of full scale, and 0.1 to the power 1.4, times 10, is about 0.398.
double levelOf(std::int16_t s) { return std::clamp(10 * std::pow(std::abs(s / 32767.0), 1.4), 0.0, 1.0); }

TEST(WaveformSnapshot, ConvertsChunksToTenBucketMaxima) {
    // Nine samples cannot fill ten buckets and give ten zeros, not an empty list. The odd case has
    // 21 bytes: ten whole samples count and the last byte is dropped.
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<double> levels;
    } cases[] = {
        {"20 bytes of zeros", QByteArray(20, 0), std::vector<double>(10, 0.0)},
        {"full scale", constant(40, 32767), std::vector<double>(10, 1.0)},
        {"negative full scale", constant(40, -32768), std::vector<double>(10, 1.0)},
        {"a tenth of full scale", constant(10, 3277), std::vector<double>(10, levelOf(3277))},
        {"fewer than ten samples", constant(9, 32767), std::vector<double>(10, 0.0)},
        {"an odd last byte", constant(10, 32767) + QByteArray(1, char(0x7F)), std::vector<double>(10, 1.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto levels = convertToWaveformValues(c.bytes);
        ASSERT_EQ(levels.size(), 10u);
        for (int i = 0; i < 10; ++i) EXPECT_NEAR(levels[i], c.levels[i], 1e-12);
    }
    EXPECT_NEAR(levelOf(3277), 0.398, 0.001);
}

TEST(WaveformSnapshot, BucketsIgnoreTheRemainder) {
    // 1,005 samples: buckets of 100; a peak at sample 999 counts in bucket 9, one at 1,000 not.
    std::vector<std::int16_t> values(1005, 0);
    values[150] = 3277;   // bucket 1
    values[999] = 32767;  // bucket 9
    values[1004] = 32767;  // in the ignored remainder
    auto levels = convertToWaveformValues(samples(values));
    EXPECT_NEAR(levels[1], levelOf(3277), 1e-12);
    EXPECT_EQ(levels[9], 1.0);
    // Sample 1004 is still at full scale, so a zero here shows that the remainder is not folded
    // into the last bucket.
    values[999] = 0;
    levels = convertToWaveformValues(samples(values));
    EXPECT_EQ(levels[9], 0.0);
    EXPECT_EQ(levels[0], 0.0);
}

TEST(WaveformSnapshot, SilenceIsJudgedOnTheBucketMaxima) {
    // Inverse of the level curve: the sample that reads as a given level.
    const auto sampleFor = [](double level) { return std::int16_t(std::ceil(32767 * std::pow(level / 10, 1 / 1.4))); };
    // sampleFor rounds up so that 0.2 does not read just below the limit, which itself no longer
    // counts as silent.
    struct Case {
        double peak;
        bool silent;
    } cases[] = {{0.0, true}, {0.19, true}, {0.2, false}, {0.7, false}};
    kit::FakeClock clock;
    kit::ClockScope scope(clock, clock);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peak);
        std::vector<std::int16_t> values(100, 0);
        // One loud sample, in bucket 5, is enough to end the silence.
        values[55] = sampleFor(c.peak);
        const auto snapshot = WaveformSnapshot::fromAudioByteData(samples(values));
        EXPECT_EQ(snapshot.isSilence, c.silent);
        EXPECT_EQ(snapshot.timestamp, LocalDateTime::now());
    }
}

TEST(WaveformSnapshot, EmptyJoinAndText) {
    const auto& empty = WaveformSnapshot::empty();
    EXPECT_EQ(empty.audioSegments, std::vector<double>(10, 0.0));
    EXPECT_TRUE(empty.isSilence);
    EXPECT_EQ(empty.timestamp, LocalDateTime::fromMicrosecondsSinceEpoch(0));
    WaveformSnapshot mic{{0.1, 0.5, 0, 0, 0, 0, 0, 0, 0, 0.05}, false, LocalDateTime::fromMicrosecondsSinceEpoch(5)};
    WaveformSnapshot system{{0.15, 0.1, 0, 0, 0, 0, 0, 0, 0, 0.19}, true, LocalDateTime::fromMicrosecondsSinceEpoch(9)};
    const auto joined = WaveformSnapshot::louderOf(mic, system);
    EXPECT_EQ(joined.audioSegments, (std::vector<double>{0.15, 0.5, 0, 0, 0, 0, 0, 0, 0, 0.19}));
    EXPECT_FALSE(joined.isSilence);
    // The largest joined level is now 0.19, so the result is silent although mic's own flag still
    // says otherwise: the flag is judged anew from the joined maxima.
    mic.audioSegments[1] = 0.1;
    EXPECT_TRUE(WaveformSnapshot::louderOf(mic, system).isSilence);
    EXPECT_TRUE(empty.toString().startsWith("WaveformSnapshot(audioSegments: [0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0], isSilence: true, timestamp: "));
    EXPECT_EQ(toString(WaveformState::processing), "WaveformState.processing");
    EXPECT_EQ(toString(WaveformState::inactive), "WaveformState.inactive");
}

}  // namespace
}  // namespace zyn
