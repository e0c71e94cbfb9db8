// The design gallery's interactive page as a real window under Xvfb, driven by real X input
// through xdotool: a field that logs Enter and Escape, and a popover button at the window's
// right edge whose popover's place the page logs and grabs from the screen.
#include "tests/e2e/e2e_support.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QThread>

namespace quillane::host {
namespace {

using namespace e2e;

// The picture once it is completely written (the page saves it after it logs the place).
QImage loadWhenWritten(const QString& path, int timeout_ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout_ms) {
        QImage image(path);
        if (!image.isNull()) return image;
        QThread::msleep(50);
    }
    return {};
}

class GalleryInputTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GalleryInputTest, TypedEnterAndEscapeReachTheFieldAndThePopoverStandsWhereThePlacementPutsIt) {
    Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().isEmpty()) << "no Xvfb";
    Runtime runtime;
    const QString shot = runtime.dir.path() + "/popover.png";
    QProcess gallery;
    auto env = runtime.environment();
    env.insert("DISPLAY", xvfb.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QUILLANE_GALLERY_SHOT", shot);
    gallery.setProcessEnvironment(env);
    gallery.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gallery.start(QUILLANE_DESIGN_GALLERY, {"--page", "interactive", "--theme", GetParam()});
    ASSERT_TRUE(gallery.waitForStarted(kTimeoutMs));
    LineReader out(gallery);
    const auto says = [&](const QString& text) {
        return out.find([&](const QString& line) { return line == text; }, 20000).has_value();
    };

    const QString window = xdotool(xvfb.display(), {"search", "--sync", "--onlyvisible", "--name", "Zyn design gallery: interactive"})
                               .split('\n').first();
    ASSERT_FALSE(window.isEmpty());
    const auto clickAt = [&](int x, int y) {
        xdotool(xvfb.display(), {"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "1"});
    };
    xdotool(xvfb.display(), {"windowfocus", "--sync", window});

    // The field at (16, 16), 320 × 40: typed text goes in, Enter submits it, Escape dismisses.
    clickAt(100, 36);
    xdotool(xvfb.display(), {"type", "--delay", "40", "Buy milk"});
    xdotool(xvfb.display(), {"key", "Return"});
    EXPECT_TRUE(says("submitted: Buy milk")) << out.transcript().toStdString();
    clickAt(100, 36);
    xdotool(xvfb.display(), {"key", "Escape"});
    EXPECT_TRUE(says("dismissed")) << out.transcript().toStdString();

    // The button at (712, 16), 80 × 40, in an 800 × 500 window: a 320-wide popover would cross the
    // right edge, so its right edge is on the button's (x 792, which keeps the 8 margin), 2 below.
    clickAt(752, 36);
    const auto placed = out.find([](const QString& line) { return line.startsWith("popover at "); }, 5000);
    ASSERT_TRUE(placed.has_value()) << out.transcript().toStdString();
    static const QRegularExpression pattern(R"(^popover at (\d+),(\d+) (\d+)x(\d+); table (\d+),(\d+)$)");
    const auto match = pattern.match(*placed);
    ASSERT_TRUE(match.hasMatch()) << placed->toStdString();
    const QRect box(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                    match.captured(4).toInt());
    EXPECT_EQ(box.topLeft(), QPoint(472, 58));
    EXPECT_EQ(box.width(), 320);
    EXPECT_EQ(QPoint(match.captured(5).toInt(), match.captured(6).toInt()), box.topLeft());
    // What the screen shows: the panel's fill inside the box, the page's background beside it.
    const QImage screen = loadWhenWritten(shot, 5000);
    ASSERT_FALSE(screen.isNull());
    const QColor page = screen.pixelColor(300, 200);
    const QColor panel = screen.pixelColor(box.center());
    EXPECT_NE(panel, page);
    EXPECT_EQ(screen.pixelColor(box.x() - 3, box.center().y()), page);
    EXPECT_EQ(screen.pixelColor(box.right() + 4, box.center().y()), page);
    EXPECT_EQ(screen.pixelColor(box.center().x(), box.bottom() + 4), page);

    // A click on the barrier, away from the panel, closes it.
    clickAt(150, 400);
    EXPECT_TRUE(says("popover closed")) << out.transcript().toStdString();
    end_process(gallery);
}

INSTANTIATE_TEST_SUITE_P(Themes, GalleryInputTest, ::testing::Values("light", "dark"));

}  // namespace
}  // namespace quillane::host
