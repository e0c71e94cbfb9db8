#include "ui/quillane/ui/quick_command/quick_command_placement.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(QuickCommandPlacement, CentredAcrossTheWholeFrameAQuarterDown) {
    const struct {
        QRect frame;
        QPoint origin;
    } cases[] = {
        {{0, 0, 1920, 1080}, {648, 270}},
        {{1920, 0, 2560, 1440}, {1920 + 968, 360}},  // a second screen to the right
        {{-1280, -200, 1280, 1024}, {-1280 + 328, -200 + 256}},
        {{0, 0, 1366, 769}, {371, 192}},  // halves and quarters round down
        {{0, 0, 600, 400}, {-12, 100}},  // narrower than the window: it overhangs both sides
    };
    for (const auto& c : cases) EXPECT_EQ(quickCommandWindowOrigin(c.frame), c.origin) << c.frame.x() << "," << c.frame.y();
}

TEST(QuickCommandPlacement, TheMainScreenElseTheFirst) {
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 2560, 1440);
    EXPECT_EQ(quickCommandScreenFrame(right, {left, right}), right);
    EXPECT_EQ(quickCommandScreenFrame(std::nullopt, {left, right}), left);
    EXPECT_EQ(quickCommandScreenFrame(std::nullopt, {}), std::nullopt);
}

}  // namespace
}  // namespace quillane
