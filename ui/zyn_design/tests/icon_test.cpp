/*
 * Follows icons from the choice of a file by size, through rendering and tinting, to two widgets
 * that change with time. The file and painting tests work on images alone and read single pixels
 * back. The widget test needs a shown window, and a fake clock that it advances by hand, so that
 * each expected value can be worked out from the elapsed milliseconds.
 */
#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using namespace std::chrono_literals;

TEST(IconFiles, TheSizeTruncatesToItsOwnFileOrTheDefault) {
    // An exact match after truncation or the icon's default, never the nearest file: conversation
    // has a 16 file, yet 14 falls back to 20. The default differs from icon to icon.
    struct Case { const QuillaneIconData* icon; double size; const char* file; } cases[] = {
        {&QuillaneIcons::calendar, 14, "assets/icons/calendar_16.svg"},
        {&QuillaneIcons::calendar, 28, "assets/icons/calendar_28.svg"},
        {&QuillaneIcons::conversation, 16, "assets/icons/conversation_16.svg"},
        {&QuillaneIcons::conversation, 14, "assets/icons/conversation_20.svg"},
        {&QuillaneIcons::comment, 24, "assets/icons/comment_12.svg"},
        {&QuillaneIcons::calendar, 16.9, "assets/icons/calendar_16.svg"},
        {&QuillaneIcons::calendar_filled, 16, "assets/icons/calendar_filled_24.svg"},
        {&QuillaneIcons::filter, 20, "assets/icons/filter_20.svg"},
        {&QuillaneIcons::filter, 16, "assets/icons/filter_12.svg"},
        {&QuillaneIcons::fire, 20, "assets/icons/fire.svg"},
        {&QuillaneIcons::delete_, 12, "assets/icons/delete_12.svg"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.icon->fileFor(c.size), c.file) << c.size;
}

TEST(IconFiles, EveryIconAndSizeRendersFromTheResources) {
    // Pins the size of the set, so adding or removing an icon means changing this number.
    EXPECT_EQ(QuillaneIcons::all().size(), 129);
    int files = 0;
    for (const auto& [name, icon] : QuillaneIcons::all()) {
        for (const QString& file : {icon->path, icon->path12, icon->path16, icon->path20, icon->path24, icon->path28}) {
            // An empty path means that the icon has no file of its own for that size.
            if (file.isEmpty()) continue;
            ++files;
            // pixel() answers premultiplied values for premultiplied images.
            const QImage image =
                quillaneIconImage(file, QSize(24, 24), QColor(Qt::red), 1).convertToFormat(QImage::Format_ARGB32);
            int painted = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    // Source-in tint: only the colour, the file's alpha kept (faint edge
                    // pixels lose precision to premultiplication).
                    if (qAlpha(p) < 32) continue;
                    ++painted;
                    EXPECT_GE(qRed(p), 248) << file.toStdString();
                    EXPECT_LE(qGreen(p) + qBlue(p), 8) << file.toStdString();
                    // Leaves the whole test at the first badly tinted pixel, as one wrong file
                    // could otherwise report up to 576 of them.
                    if (qRed(p) < 248) return;
                }
            }
            // An image that came out blank would pass the colour checks above, having no pixels to
            // look at.
            EXPECT_GT(painted, 10) << name.toStdString() << " " << file.toStdString();
        }
    }
    EXPECT_GT(files, 260);
}

TEST(IconPainting, DefaultsOpacityAndOriginalColours) {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    // Returns the highest alpha and the colour of the first pixel that has it, so half-covered
    // edge pixels don't decide. The image is shared between calls and has to be cleared each time.
    auto maxAlpha = [&](const QuillaneIconProps& props, const IconThemeData& defaults) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        paintQuillaneIcon(p, QRectF(0, 0, 20, 20), props, defaults);
        p.end();
        int best = 0;
        QRgb colour = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                if (qAlpha(image.pixel(x, y)) > best) {
                    best = qAlpha(image.pixel(x, y));
                    colour = image.pixel(x, y);
                }
            }
        }
        return std::pair{best, colour};
    };
    const QColor primary = QColor::fromRgba(0xFF26253B);
    const auto full = maxAlpha({QuillaneIcons::check, 16, std::nullopt}, {16, primary, 1});
    const auto half = maxAlpha({QuillaneIcons::check, 16, std::nullopt}, {16, primary, 0.5});
    EXPECT_EQ(full.first, 255);
    // Half of 255 is 127.5, so rounding may go either way.
    EXPECT_NEAR(half.first, 128, 2);
    // At full alpha the premultiplied and the plain red are equal, so it can be compared directly.
    EXPECT_EQ(qRed(full.second), 0x26);
    // Original colours ignore the tint: the writer mark keeps its purple.
    const auto original = maxAlpha({QuillaneIcons::make_dark, 16, Qt::red, true}, {16, primary, 1});
    EXPECT_EQ(QColor(original.second).name(), "#8f89fa");
}

TEST(IconWidgets, LoadingIconTurnsWhileShownAndAnimatedIconMovesItsColour) {
    kit::FakeClock clock;
    kit::ClockScope scope(clock, clock);
    QWidget window;
    auto* loading = new LoadingIcon(&window);
    auto* icon = new AnimatedQuillaneIcon({QuillaneIcons::chevron_down, 16, QColor(Qt::black), 100}, &window);
    window.show();
    EXPECT_TRUE(loading->isTurning());
    clock.advance(1248ms);
    // 1248 is 78 frames of 16 ms, so the last frame falls on the moment that is checked.
    EXPECT_NEAR(loading->turns(), 1248.0 / 2500, 1e-9);
    clock.advance(2496ms);
    // A full turn takes 2500 ms, after which the value starts again from 0: 3744 ms gives 1244 /
    // 2500, or 0.4976.
    EXPECT_NEAR(loading->turns(), (3744.0 - 2500) / 2500, 1e-9);
    loading->hide();
    EXPECT_FALSE(loading->isTurning());

    EXPECT_EQ(icon->shownColor(), QColor(Qt::black));
    // Frames keep their 16 ms beat: the change starts on one.
    icon->setProps({QuillaneIcons::chevron_down, 20, QColor(Qt::white), 100});
    clock.advance(48ms);
    EXPECT_NEAR(icon->shownSize(), 16 + 4 * 0.48, 1e-9);
    // 255 * 0.48 is 122.4, and the channel is cut to 122 rather than rounded.
    EXPECT_EQ(icon->shownColor().red(), static_cast<int>(255 * 0.48));
    // 100 ms is no multiple of 16, so the end shows on the frame at 112 ms, after 48 + 64.
    clock.advance(64ms);
    EXPECT_EQ(icon->shownColor(), QColor(Qt::white));
}

}  // namespace
}  // namespace zyn
