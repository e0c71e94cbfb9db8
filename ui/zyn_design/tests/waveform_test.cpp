/*
 * Checks the waveform in two layers. The painter tests call the free functions that compute bars,
 * colours, curves and eyes from plain input, without a widget. The widget tests push snapshots
 * through a subject into a live Waveform, move a fake clock forward and read back the levels, tilt
 * and bar memory it ends up with. A seeded generator makes the shuffled layouts repeatable.
 */
#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "kit/async/random.h"
#include "kit/widgets/color_math.h"
#include "kit/widgets/curves.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/waveform/waveform.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

using namespace std::chrono_literals;
using Flags = std::array<bool, waveformBarCount>;

// Reads waveformBarCount characters, so a pattern must be at least that long. Whatever is not 'x'
// counts as false.
Flags flags(const char* pattern) {
    Flags f{};
    for (int i = 0; i < waveformBarCount; ++i) f[i] = pattern[i] == 'x';
    return f;
}

TEST(WaveformPainter, BarsAndTheirGaps) {
    // Ten bars share the width with eleven gaps of 2, one at each end included: (1000 - 22) / 10 =
    // 97.8.
    EXPECT_DOUBLE_EQ(waveformBarWidth(1000), 97.8);
    WaveformPaintInput in;
    // The same state on both sides and a finished transition give a settled frame with nothing
    // blended in.
    in.state = in.previousState = WaveformState::inactive;
    in.transitionValue = 1;
    in.size = QSizeF(1000, 200);
    auto memory = WaveformBarMemory::forSize(in.size);
    const auto frame = computeWaveformFrame(in, ColorScheme::light(), memory);
    ASSERT_EQ(frame.bars.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        // Bars repeat every 99.8: bar 9 starts at 900.2 and ends at 998, which leaves the last gap
        // of 2 at the right edge.
        EXPECT_NEAR(frame.bars[i].pill.left(), (97.8 + 2) * i + 2, 1e-9);
        EXPECT_NEAR(frame.bars[i].pill.width(), 97.8, 1e-9);
        EXPECT_NEAR(frame.bars[i].pill.height(), 97.8, 1e-9);  // a dot
        EXPECT_NEAR(frame.bars[i].pill.center().y(), 100, 1e-9);
    }
    EXPECT_NEAR(frame.bars[9].pill.right(), 998, 1e-9);
}

TEST(WaveformPainter, PurpleBarsAreSpreadWhereTheRowAllows) {
    // Spreading moves bars but keeps their number, six in each case here. In the first, bars 1, 3
    // and 5 are cleared and 6, 8 and 9 are set. The third is already spread and comes back
    // unchanged, so the pair at its end is accepted.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"xxxxxx....", "x.x.x.x.xx"},
        {"....xxxxxx", "....xxxxxx"},  // no free place after the runs
        {"x.x.x.x.xx", "x.x.x.x.xx"},
        {"xx..xxxx..", "x.x.x.x.xx"},
    };
    for (const auto& c : cases) EXPECT_EQ(spreadPurpleBars(flags(c.in)), flags(c.out)) << c.in;
}

TEST(WaveformPainter, TransitionCurvesAndStateColours) {
    using S = WaveformState;
    const double x = 0.3;
    // The pair of states picks the curve: a face has its own cubic, entering talking uses the
    // steeper ease, and the other two pairs, leaving talking among them, share the plain
    // ease-in-out.
    EXPECT_DOUBLE_EQ(waveformTransitionProgress(S::waiting, S::smile, x), kit::Curve::cubic(0.215, 0.61, 0.355, 1.0).transform(x));
    EXPECT_DOUBLE_EQ(waveformTransitionProgress(S::waiting, S::talking, x), kit::curves::easeInOutCubic().transform(x));
    EXPECT_DOUBLE_EQ(waveformTransitionProgress(S::talking, S::waiting, x), kit::curves::easeInOut().transform(x));
    EXPECT_DOUBLE_EQ(waveformTransitionProgress(S::waiting, S::paused, x), kit::curves::easeInOut().transform(x));
    const ColorScheme& light = ColorScheme::light();
    EXPECT_EQ(waveformStateColor(S::talking, 3, 0, light), accentRed());
    EXPECT_EQ(waveformStateColor(S::sad, 3, 0, light), accentRed());
    EXPECT_EQ(waveformStateColor(S::smile, 3, 0, light), light.green);
    EXPECT_EQ(waveformStateColor(S::waiting, 3, 0, light), kit::alphaBlend(light.fillStrong, light.backgroundSecondary));
    QColor faint = light.textPrimary;
    faint.setAlpha(25);
    // While processing, a bar fades from the text colour to the faint one in the first third of
    // its cycle, hence the factor 3. At 0.2 it is 0.6 of the way there.
    EXPECT_EQ(waveformStateColor(S::processing, 0, 0, light), light.textPrimary);
    EXPECT_EQ(waveformStateColor(S::processing, 0, 0.2, light), kit::lerpColor(light.textPrimary, faint, std::fmod(0.2, 1.0) * 3));
    // Each bar lags the one before by 1.4 / 22 of a cycle. Bar 2 at 0.3 is therefore at about
    // 0.173, which is 0.52 of the way to faint.
    EXPECT_EQ(waveformStateColor(S::processing, 2, 0.3, light),
              kit::lerpColor(light.textPrimary, faint, std::fmod(0.3 - 2 * 1.4 / 22, 1.0) * 3));
    // 0.9 times 3 is 2.7, past the end of the fade, and the bar holds the faint colour.
    EXPECT_EQ(waveformStateColor(S::processing, 0, 0.9, light), faint);
    EXPECT_DOUBLE_EQ(waveformTilt(S::smile), 0.0698);
    EXPECT_DOUBLE_EQ(waveformTilt(S::sad), -0.0698);
    EXPECT_DOUBLE_EQ(waveformTilt(S::talking), 0);
}

TEST(WaveformPainter, FacesCurveTheMouthAndOpenTheEyes) {
    for (WaveformState face : {WaveformState::smile, WaveformState::sad}) {
        WaveformPaintInput in;
        in.state = face;
        in.previousState = WaveformState::talking;
        in.transitionValue = 1;
        in.size = QSizeF(322, 200);  // bars 30 wide
        auto memory = WaveformBarMemory::forSize(in.size);
        const auto frame = computeWaveformFrame(in, ColorScheme::light(), memory);
        // The two outer bars on either side turn transparent, which leaves bars 2 to 7 to form the
        // mouth.
        for (int i : {0, 1, 8, 9}) EXPECT_EQ(frame.bars[i].color.alpha(), 0);
        // y grows downwards, so a larger centre is lower on the screen. Bar 2 is a corner of the
        // mouth and bar 4 is near its middle.
        const double edge = frame.bars[2].pill.center().y(), middle = frame.bars[4].pill.center().y();
        if (face == WaveformState::smile) {
            EXPECT_DOUBLE_EQ(edge, 100 + 0.75 * 30);
            EXPECT_GT(middle, edge);  // the middle hangs lower: a smile
        } else {
            EXPECT_DOUBLE_EQ(edge, 100 + 1.65 * 30);
            EXPECT_LT(middle, edge);
        }
        ASSERT_EQ(frame.eyes.size(), 2u);
        // The eyes are shapes of their own, 48 high here, and line up with the left edges of bars
        // 3 and 6.
        EXPECT_DOUBLE_EQ(frame.eyes[0].height(), 1.6 * 30);
        EXPECT_DOUBLE_EQ(frame.eyes[0].left(), frame.bars[3].pill.left());
        EXPECT_DOUBLE_EQ(frame.eyes[1].left(), frame.bars[6].pill.left());
        EXPECT_EQ(frame.eyeColor.alpha(), 255);
    }
}

// Members are destroyed in reverse order, so the window and the Waveform it owns go first, while
// the subject, the generator and the clock still exist. Keep the window last.
class WaveformTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    kit::SeededRandom random{42};
    kit::RandomScope randomScope{random};
    kit::PublishSubject<WaveformSnapshot> snapshots;
    QWidget window;

    // The theme is provided before the widget is built under the window. A width of 322 makes the
    // bars 30 wide: (322 - 22) / 10.
    Waveform* make(WaveformState state) {
        QuillaneTheme::provide(&window, QuillaneThemeData());
        auto* waveform = new Waveform({.state = state, .waveformStream = snapshots.stream()}, &window);
        waveform->setGeometry(0, 0, 322, 200);
        window.resize(322, 200);
        window.show();
        return waveform;
    }
    // The silence flag follows from the level, so despite the name loud(0.1) is a silent snapshot.
    WaveformSnapshot loud(double level) {
        return {std::vector<double>(10, level), level < WaveformSnapshot::silenceThreshold, LocalDateTime::now()};
    }
};

TEST_F(WaveformTest, TheFirstSoundReshufflesThePurpleLayersOnce) {
    auto* waveform = make(WaveformState::waiting);
    waveform->setProps({.state = WaveformState::talking, .waveformStream = snapshots.stream()});
    const auto before = waveform->memory().purpleVisibility;
    snapshots.add(loud(0.1));
    EXPECT_FALSE(waveform->hasSound());
    snapshots.add(loud(0.8));
    EXPECT_TRUE(waveform->hasSound());
    // A copy, so that the comparisons after the next snapshot are made against the layout as it
    // was at the first sound.
    const auto shuffled = waveform->memory();
    EXPECT_EQ(shuffled.previousPurpleVisibility, before);
    snapshots.add(loud(0.9));
    EXPECT_EQ(waveform->memory().purpleVisibility, shuffled.purpleVisibility);
    EXPECT_EQ(waveform->memory().redHeightFactors, shuffled.redHeightFactors);
    EXPECT_EQ(std::count(shuffled.purpleVisibility.begin(), shuffled.purpleVisibility.end(), true), 6);
}

TEST_F(WaveformTest, ASeededGeneratorRepeatsThePurpleLayout) {
    auto* first = make(WaveformState::talking);
    // Building the first waveform may have used up numbers from the fixture's generator, so the
    // second gets a fresh one with the same seed. The other window is declared after the scope and
    // is destroyed before it.
    kit::SeededRandom again{42};
    kit::RandomScope scope2{again};
    QWidget other;
    QuillaneTheme::provide(&other, QuillaneThemeData());
    auto* second = new Waveform({.state = WaveformState::talking, .waveformStream = snapshots.stream()}, &other);
    second->setGeometry(0, 0, 322, 200);
    other.show();
    EXPECT_EQ(first->memory().purpleVisibility, second->memory().purpleVisibility);
    EXPECT_EQ(first->memory().purpleHeightFactors, second->memory().purpleHeightFactors);
}

TEST_F(WaveformTest, LevelsRiseEasingOutAndFallEasingInAndOut) {
    auto* waveform = make(WaveformState::talking);
    // Frames come every 16 ms, so after 96 ms the last one drew between 80 and 96 ms.
    const auto rise = kit::Curve::cubic(0.39, 0.575, 0.565, 1.0), fall = kit::Curve::cubic(0.445, 0.05, 0.55, 0.95);
    snapshots.add(loud(0.8));
    clock.advance(96ms);
    // The level takes 200 ms to reach its target, so the last frame lies between 0.4 and 0.48 of
    // the way in time.
    double level = waveform->shownLevels()[0];
    EXPECT_GE(level, 0.8 * rise.transform(80.0 / 200) - 1e-9);
    EXPECT_LE(level, 0.8 * rise.transform(96.0 / 200) + 1e-9);
    EXPECT_GT(level, 0.8 * 96.0 / 200);  // faster than linear at first: an ease-out
    clock.advance(200ms);
    EXPECT_DOUBLE_EQ(waveform->shownLevels()[0], 0.8);
    snapshots.add(loud(0.4));
    clock.advance(96ms);
    level = waveform->shownLevels()[0];
    // The level falls by 0.4 from 0.8, so the bounds swap: the earlier frame time now gives the
    // upper one.
    EXPECT_LE(level, 0.8 - 0.4 * fall.transform(80.0 / 200) + 1e-9);
    EXPECT_GE(level, 0.8 - 0.4 * fall.transform(96.0 / 200) - 1e-9);
    EXPECT_GT(level, 0.8 - 0.4 * rise.transform(80.0 / 200));  // slower than the ease-out: in and out
}

TEST_F(WaveformTest, PausingShrinksTheBarsToDotsAndResumingGrowsThem) {
    auto* waveform = make(WaveformState::waiting);
    waveform->setProps({.state = WaveformState::talking, .waveformStream = snapshots.stream()});
    snapshots.add(loud(0.9));
    clock.advance(600ms);
    // The heights are read from what the last paint left in the bar memory, so each reading is
    // preceded by a grab, which renders the widget at the current fake time.
    waveform->grab();
    const double dot = waveformBarWidth(322);
    const double talking = waveform->memory().previousHeights[4];
    EXPECT_GT(talking, 2 * dot);
    waveform->setProps({.state = WaveformState::paused, .waveformStream = snapshots.stream()});
    // 150 ms falls inside the shrinking, so the height is between the two ends. After 350 ms in
    // all it is exactly one bar width, 30.
    clock.advance(150ms);
    waveform->grab();
    EXPECT_GT(waveform->memory().previousHeights[4], dot);
    EXPECT_LT(waveform->memory().previousHeights[4], talking);
    clock.advance(200ms);
    waveform->grab();
    EXPECT_DOUBLE_EQ(waveform->memory().previousHeights[4], dot);
    waveform->setProps({.state = WaveformState::talking, .waveformStream = snapshots.stream()});
    clock.advance(400ms);
    waveform->grab();
    EXPECT_GT(waveform->memory().previousHeights[4], 2 * dot);
}

TEST_F(WaveformTest, ATiltForFacesAndAFreshSubscriptionAfterAThemeChange) {
    auto* waveform = make(WaveformState::talking);
    waveform->setProps({.state = WaveformState::sad, .waveformStream = snapshots.stream()});
    clock.advance(250ms);
    EXPECT_DOUBLE_EQ(waveform->shownTilt(), -0.0698);
    // Providing a theme again must not cost the widget its stream: it still listens, and the next
    // sound still reaches it.
    QuillaneTheme::provide(&window, themeFor(InterfaceTheme::dark, Brightness::light));
    EXPECT_TRUE(snapshots.hasListener());
    snapshots.add(loud(0.7));
    EXPECT_TRUE(waveform->hasSound());
    // Deleting the child also takes it off the window's list of children, so the window does not
    // delete it again. The subject must be left without a listener.
    delete waveform;
    EXPECT_FALSE(snapshots.hasListener());
}

}  // namespace
}  // namespace zyn
