/*
 * Checks where strikethrough lines are placed and how their strokes are animated. The geometry
 * test feeds hand-written text metrics to a plain function, while the fixture tests lay out real
 * wrapped text and step a fake clock in 16 ms frames. Progress holds one number per text line,
 * from 0 for no stroke to 1 for a full one, and changes of props or width are judged by how that
 * list moves.
 */
#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/animated_strike_through/animated_strikethrough.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using namespace std::chrono_literals;

// The height of a line is baseline - factor * line height: 16 - 0.18 * 20 = 12.4, and 36 - 3.6 =
// 32.4 for the second. The argument 1 extends the stroke at both ends, so text from 0 to 100 is
// struck from -1 to 101.
TEST(Strikethrough, LinesSitAtTheFactorOfTheLineHeightAboveTheBaseline) {
    kit::TextMetrics metrics;
    metrics.lines = {{.left = 0, .width = 100, .height = 20, .baseline = 16}, {.left = 3, .width = 40, .height = 20, .baseline = 36}};
    const auto lines = strikeLinesFor(metrics, 1, 0.18);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].start.y(), 12.4);
    EXPECT_EQ(lines[0].start.x(), -1);
    EXPECT_EQ(lines[0].end.x(), 101);
    EXPECT_DOUBLE_EQ(lines[1].end.y(), 32.4);
    EXPECT_EQ(lines[1].start.x(), 2);
}

class StrikethroughTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;

    // Builds the widget as a child of the window and shows it. The width decides how the text
    // wraps, and so how many entries progress has.
    AnimatedStrikethrough* make(bool struck, const QString& text, int width) {
        QuillaneTheme::provide(&window, QuillaneThemeData());
        auto* label = new QLabel(text);
        label->setWordWrap(true);
        auto* strike = new AnimatedStrikethrough({.struck = struck, .text = {.text = text, .maxLines = 3}, .thickness = 1.5},
                                                 label, &window);
        strike->setGeometry(0, 0, width, 80);
        window.resize(width, 80);
        window.show();
        return strike;
    }
    // Frames until `done`, at most `limit`; the frame count it took.
    int framesUntil(const std::function<bool()>& done, int limit = 200) {
        // The condition is tested before each advance, so 0 means it already held and -1 means it
        // never did within the limit. Callers assert at least 0 to rule out a timeout, or at least
        // 1 to demand that a frame passed first.
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            clock.advance(16ms);
        }
        return -1;
    }
};

const QString twoLines = QStringLiteral("Finish the quarterly report and send it");

TEST_F(StrikethroughTest, StrokesRunLineByLineEachFromTheLeft) {
    auto* strike = make(false, twoLines, 170);
    ASSERT_EQ(strike->lines().size(), 2u);
    EXPECT_EQ(strike->progress(), (std::vector<double>{0, 0}));
    // Only the text is carried over; the fields not named here return to their defaults.
    strike->setProps({.struck = true, .text = strike->props().text});
    clock.advance(16ms);
    auto p = strike->progress();
    EXPECT_GT(p[0], 0);
    EXPECT_EQ(p[1], 0);  // waits for the first line
    ASSERT_GE(framesUntil([&] { return strike->progress()[1] > 0; }), 1);
    p = strike->progress();
    EXPECT_GT(p[0], 0.95);  // the second started only once the first passed 0.95
    ASSERT_GE(framesUntil([&] { return strike->progress()[1] >= 1; }), 0);
    EXPECT_EQ(strike->progress(), (std::vector<double>{1, 1}));
}

TEST_F(StrikethroughTest, ReopeningStopsTheRunAndRetractsFromTheLastLine) {
    auto* strike = make(false, twoLines, 170);
    strike->setProps({.struck = true, .text = strike->props().text});
    clock.advance(32ms);
    ASSERT_LT(strike->progress()[0], 0.95);
    // The second line had not begun its stroke, yet it jumps to 1 so that there is something to
    // retract. The first line keeps the progress it had reached.
    strike->setProps({.struck = false, .text = strike->props().text});
    // The last line retracts first, from its full length; the first line's stroke goes on.
    EXPECT_EQ(strike->progress()[1], 1);
    clock.advance(16ms);
    EXPECT_LT(strike->progress()[1], 1);
    EXPECT_GT(strike->progress()[0], 0);
    ASSERT_GE(framesUntil([&] { return strike->progress()[1] < 0.05; }), 0);
    // Then the first line, also from its full length.
    EXPECT_EQ(strike->progress()[0], 1);
    clock.advance(16ms);
    EXPECT_LT(strike->progress()[0], 1);
    ASSERT_GE(framesUntil([&] { return strike->progress() == std::vector<double>{0, 0}; }), 0);
}

TEST_F(StrikethroughTest, ShownStruckOrReWrappedWhileStruckDrawsFullLines) {
    auto* strike = make(true, twoLines, 170);
    EXPECT_EQ(strike->progress(), (std::vector<double>{1, 1}));
    // The clock is not advanced anywhere in this test, so the full values after each resize show
    // that new lines appear struck at once, without a run.
    strike->resize(110, 80);  // three lines now
    ASSERT_EQ(strike->lines().size(), 3u);
    EXPECT_EQ(strike->progress(), (std::vector<double>{1, 1, 1}));
    strike->resize(400, 80);
    EXPECT_EQ(strike->progress(), (std::vector<double>{1}));
}

}  // namespace
}  // namespace zyn
