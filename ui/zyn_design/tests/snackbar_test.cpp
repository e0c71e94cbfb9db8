/*
 * Runs snackbars and banners as real Qt widgets while a fake clock drives their timing. The
 * fixture builds a window with a host and a content widget; a test asks for a snackbar from the
 * content, advances the clock, then reads the entries the host lists for a placement. Geometry and
 * phase checks therefore come after an advance long enough for the entrance or the collapse. Some
 * banner tests bypass the host and drive a banner through show and resize, which makes it measure
 * its text. Colour checks grab a widget into an image and compare single pixels.
 */
#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/banner/zyn_banner_like.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"
#include "kit/widgets/color_math.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using namespace std::chrono_literals;

// Shared setup: a shown 800 by 600 window, with a host that fills it and a content widget inside
// the host from which snackbars are requested.
class SnackbarTest : public ::testing::Test {
protected:
    // The order of these members matters. They are destroyed in reverse, so the window and the
    // widgets it owns go first, while the fake clock and its scope are still alive for any
    // animation or timer they hold.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    ZynSnackbarHost* host = nullptr;
    QWidget* content = nullptr;
    void SetUp() override {
        window.resize(800, 600);
        QuillaneTheme::provide(&window, QuillaneThemeData());
        host = new ZynSnackbarHost({}, &window);
        // The window has no layout, so the host gets its size by hand. Positions expected in the
        // tests, such as 600 - 8, count on the host being as large as the window.
        host->setGeometry(window.rect());
        content = new QWidget;
        host->setChild(content);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // Shows a green-badged snackbar and returns the callback that dismisses it. The request starts
    // from content, so the host is reached through the widget tree and not passed as a target. No
    // duration is set, which leaves the default timeout in force.
    std::function<void()> show(const QString& message, SnackbarPlacement placement, std::function<void()> onDismissed = {}) {
        ZynSnackbarHost::ShowOptions options;
        options.placement = placement;
        options.onDismissed = std::move(onDismissed);
        ZynSnackbarProps props;
        props.badgeColor = Qt::green;
        props.message = message;
        return ZynSnackbarHost::showZynSnackbar(content, makeZynSnackbar(props, host), options);
    }
};

TEST_F(SnackbarTest, StackedPerPlacement) {
    for (int i = 0; i < 3; ++i) show("Bottom " + QString::number(i), SnackbarPlacement::bottomLeft);
    for (int i = 0; i < 3; ++i) show("Top " + QString::number(i), SnackbarPlacement::topRight);
    // 200 ms is enough for the entrance to finish; the phase check at the end of the test expects
    // the bottom entries to be idle by now.
    clock.advance(200ms);
    const auto bottom = host->entries(SnackbarPlacement::bottomLeft);
    const auto top = host->entries(SnackbarPlacement::topRight);
    ASSERT_EQ(bottom.size(), 3u);
    ASSERT_EQ(top.size(), 3u);
    // The first nearest its edge, later ones stacked away from it.
    EXPECT_EQ(bottom[0]->geometry().bottom() + 1, 600 - 8);
    // QRect::bottom() is the last row inside the rectangle, so bottom() + 1 is the edge where the
    // next one may begin. The first entry ends at 592 and is 56 high, so it starts at 536, and the
    // second has to end exactly there.
    EXPECT_EQ(bottom[1]->geometry().bottom() + 1, bottom[0]->geometry().top());
    EXPECT_EQ(bottom[2]->geometry().bottom() + 1, bottom[1]->geometry().top());
    EXPECT_EQ(top[0]->geometry().top(), 0);
    EXPECT_EQ(top[1]->geometry().top(), top[0]->geometry().bottom() + 1);
    // Each 40-high strip with 8 above and below; bottomLeft strips on the left, topRight on the right.
    EXPECT_EQ(bottom[0]->height(), 56);
    // An entry is wider than its strip, so the side is checked on the strip: at bottomLeft the
    // snackbar starts at 0, at topRight its left plus the strip's width lands on the entry's right
    // edge.
    EXPECT_EQ(bottom[0]->snackbar()->geometry().left(), 0);
    EXPECT_EQ(top[0]->snackbar()->geometry().left() + top[0]->snackbar()->stripRect().width(), top[0]->width());
    for (auto* e : bottom) EXPECT_EQ(e->entry().phase(), SnackbarEntry::Phase::idle);
}

TEST_F(SnackbarTest, SwipedAwayAndTimedOut) {
    int dismissed = 0;
    show("Swipe me", SnackbarPlacement::bottomLeft, [&] { ++dismissed; });
    clock.advance(200ms);
    auto* entry = host->entries(SnackbarPlacement::bottomLeft).at(0);
    const QPoint start = entry->snackbar()->geometry().center();
    QTest::mousePress(entry, Qt::LeftButton, {}, start);
    // Built by hand to state a drag exactly: no button changes in this event, while the left
    // button is listed as held. Both the local and the global position carry the 250 pixel shift
    // to the left.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(-250, 0)), entry->mapToGlobal(QPointF(start + QPoint(-250, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(entry, &move);
    EXPECT_EQ(entry->entry().phase(), SnackbarEntry::Phase::dragged);
    EXPECT_NEAR(entry->entry().offset(), -250, 1);
    // Letting go this far out dismisses the entry instead of returning it to its place. The
    // callback count is read after the collapse has had its 400 ms, and by then the entry pointer
    // must no longer be used, as the host has dropped the entry.
    QTest::mouseRelease(entry, Qt::LeftButton, {}, start + QPoint(-250, 0));
    EXPECT_EQ(entry->entry().phase(), SnackbarEntry::Phase::collapsing);
    clock.advance(400ms);
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(host->entries(SnackbarPlacement::bottomLeft).empty());

    // The timer: 4 s, the slide, the collapse.
    auto dismiss = show("Timed", SnackbarPlacement::bottomLeft, [&] { ++dismissed; });
    // At 3900 ms the snackbar is still listed. The next advance brings the total to 4500 ms, which
    // leaves 500 ms beyond the 4 s timer for the slide and the collapse.
    clock.advance(3900ms);
    EXPECT_EQ(host->entries(SnackbarPlacement::bottomLeft).size(), 1u);
    clock.advance(600ms);
    EXPECT_EQ(dismissed, 2);
    dismiss();  // gone: nothing happens
    EXPECT_EQ(dismissed, 2);
}

TEST_F(SnackbarTest, WithoutAHostItIsAStateError) {
    // A parentless widget outside the fixture's window. The fixture's host exists at this moment,
    // so the error shows that a host is looked for among the widget's ancestors and not anywhere
    // in the program.
    QWidget lonely;
    ZynSnackbarProps props;
    props.message = "x";
    try {
        ZynSnackbarHost::showZynSnackbar(&lonely, makeZynSnackbar(props, &lonely), {});
        FAIL() << "no error";
    } catch (const kit::StateError& error) {
        EXPECT_EQ(error.message(), "Could not find ZynSnackbarHost in widget tree.");
    }
    // The launcher on a state that is gone shows nothing.
    auto noop = showSnackbar(nullptr, "x", SnackbarType::error);
    // The launcher hands back a callable even when it showed nothing, so callers can invoke it
    // without a check.
    noop();
    EXPECT_TRUE(host->entries(SnackbarPlacement::bottomLeft).empty());
}

TEST_F(SnackbarTest, BannersMeasureBeforeTheyShowOneAndTwoLines) {
    // A height of -1 means that no exact value is expected; for that case the test asks for more
    // than the 40 of a single line.
    struct Case {
        const char* name;
        QString message;
        bool multiline;
        double height;
    } cases[] = {
        {"one line", "Saved", false, 40},
        {"two lines", "A message long enough that it wraps onto a second line in a strip of this width, and more", true,
         -1},
    };
    for (const auto& c : cases) {
        auto* banner = static_cast<ZynBannerLike*>(
            makeZynBanner(new QWidget, c.message, Qt::black, std::nullopt, std::nullopt, [] {}, false, content));
        // An empty optional means not measured yet, which differs from a measured false. Code that
        // reads the value has to check for it first, as the assertion below does before
        // dereferencing.
        EXPECT_EQ(banner->isMultiline(), std::nullopt) << c.name;
        EXPECT_EQ(banner->heightForWidth(400), 0) << c.name;  // no room until measured
        banner->show();
        // The width is what counts here: it decides whether the message wraps. The height of 10 is
        // arbitrary, and the heights checked below are asked for at the same width of 400.
        banner->resize(400, 10);
        ASSERT_TRUE(banner->isMultiline().has_value()) << c.name;
        EXPECT_EQ(*banner->isMultiline(), c.multiline) << c.name;
        EXPECT_EQ(banner->layoutNow().contentPadding,
                  c.multiline ? ZynBannerContentPadding::large : ZynBannerContentPadding::small)
            << c.name;
        if (c.height > 0) {
            EXPECT_EQ(banner->heightForWidth(400), c.height) << c.name;
        } else {
            EXPECT_GT(banner->heightForWidth(400), 40) << c.name;
        }
    }
    EXPECT_EQ(ZynBannerLikeLayout{}.describe(),
              "ZynBannerLikeLayout(contentPadding: ZynBannerContentPadding.small, rowLayout: ZynBannerRowLayout.oneRow, "
              "actionStyleOverride: null)");
}

// The banner's one leading part stays through the measuring that picks the layout and through
// later layout changes.
TEST_F(SnackbarTest, ABannersLeadingPartOutlivesItsLayoutChanges) {
    auto* mark = new QWidget;
    mark->setFixedSize(32, 32);
    // QPointer turns null when its widget is destroyed, so the test can ask whether the mark
    // survived without touching freed memory.
    QPointer<QWidget> alive(mark);
    auto* banner = static_cast<ZynBannerLike*>(makeZynBanner(mark, "Saved", Qt::black, std::nullopt, std::nullopt, [] {}, true, content));
    banner->show();
    banner->resize(400, 10);
    // Carries out deletions that were put off with deleteLater, for all receivers. Without this
    // step a mark already scheduled for deletion would still look alive in the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive);
    EXPECT_EQ(alive->parentWidget(), banner);
    EXPECT_TRUE(alive->isVisible());
    banner->resize(120, 10);  // now two lines: the other layout
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive);
    EXPECT_TRUE(alive->isVisible());
    // The leading mark is a child of the banner, so it is destroyed along with it.
    delete banner;
}

// A snackbar still showing when the window turns dark is painted dark, its text and its strip alike.
TEST_F(SnackbarTest, ASnackbarShownAcrossAThemeChangeTakesTheNewTheme) {
    show("Saved", SnackbarPlacement::bottomLeft);
    clock.advance(400ms);
    const auto shown = host->entries(SnackbarPlacement::bottomLeft);
    ASSERT_EQ(shown.size(), 1u);
    ZynBannerLike* banner = shown[0]->findChild<ZynBannerLike*>();
    ASSERT_TRUE(banner);
    // Grabs the banner afresh on each call and reads a pixel at the strip's horizontal centre, 2
    // pixels below its top. That point is above the line of text, so the colour is the strip's own
    // background.
    const auto stripMiddle = [&] {
        const QImage image = banner->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRect strip = banner->stripRect().toRect();
        return QColor(image.pixel(strip.center().x(), strip.top() + 2));
    };
    EXPECT_EQ(stripMiddle(), QuillaneThemeData().colorScheme().backgroundSecondary);
    QuillaneThemeData::Args dark;
    dark.brightness = Brightness::dark;
    QuillaneTheme::provide(&window, QuillaneThemeData(dark));
    // Lets queued updates run after the new theme is provided, before the banner is grabbed a
    // second time.
    QApplication::processEvents();
    EXPECT_EQ(stripMiddle(), QuillaneThemeData(dark).colorScheme().backgroundSecondary);
}

TEST_F(SnackbarTest, AOneLineBannerIsAFortyPixelPill) {
    // Without a border the fill covers the whole 40-pixel strip, rounded by 20; with one, the
    // border takes the strip's outermost pixel.
    for (bool bordered : {false, true}) {
        // Names the current variant in failure messages, since both passes run the same checks.
        SCOPED_TRACE(bordered ? "bordered" : "plain");
        ZynBannerLike::Props props;
        props.message = "Saved";
        props.backgroundColor = QColor(Qt::red);
        if (bordered) props.borderColor = QColor(Qt::blue);
        auto* banner = new ZynBannerLike(props, content);
        banner->show();
        banner->resize(300, 40);
        ASSERT_EQ(banner->isMultiline(), std::optional<bool>(false));
        ASSERT_EQ(banner->heightForWidth(300), 40);
        // The pixel indexes below are taken as widget coordinates, with the strip starting at row
        // 0. That holds at a device pixel ratio of 1, because grab() returns device pixels.
        const QImage image = banner->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRect strip = banner->stripRect().toRect();
        ASSERT_EQ(strip.height(), 40);
        const int middle = strip.center().x();
        const QRgb edge = bordered ? QColor(Qt::blue).rgb() : QColor(Qt::red).rgb();
        EXPECT_EQ(image.pixel(middle, 0), edge);
        EXPECT_EQ(image.pixel(middle, 39), edge);
        // Row 1 must be fill in both variants, which limits the border to a single pixel.
        EXPECT_EQ(image.pixel(middle, 1), QColor(Qt::red).rgb());
        // Rounded by half the height: each end is a half circle of radius 20 reaching the box's
        // outermost pixels at mid-height, while the box's corners stay clear.
        EXPECT_EQ(image.pixel(20, 0), edge);
        // Pure red and pure blue both have a green value of 0 while the light background is high
        // in green, so one channel tells pill from background in both variants. The limit of 64
        // leaves room for a little antialiasing at the curve's outermost pixel.
        EXPECT_LT(qGreen(image.pixel(0, 20)), 64);
        EXPECT_LT(qGreen(image.pixel(strip.right(), 20)), 64);
        // This pixel's centre, (2.5, 2.5), lies about 24.7 from the arc's centre at (20, 20). That
        // is beyond the radius of 20, so the background has to show through.
        EXPECT_GT(qGreen(image.pixel(2, 2)), 200);
        delete banner;
    }
}

// Shows a snackbar with two icon actions and a plain one under each brightness, then checks where
// the icon circle sits, how its colour is blended and which callback a click runs.
TEST_F(SnackbarTest, AnIconActionDrawsItsIconAfterTheLabel) {
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        const QString themeName = brightness == Brightness::dark ? "dark" : "light";
        QuillaneTheme::provide(&window, themeFor(std::nullopt, brightness));
        SCOPED_TRACE(themeName.toStdString());
        QStringList calls;
        ZynSnackbarProps props;
        props.badgeColor = Qt::green;
        props.message = "Task moved";
        // No colour is given here, while the next action has its own. The two take different
        // circle colours further down.
        props.actions.push_back(ZynSnackbarIconAction("Open", std::nullopt, [&] { calls << "open"; }, QuillaneIcons::arrow_up_right));
        props.actions.push_back(ZynSnackbarIconAction("Undo", QColor(0xFF2590F2), [&] { calls << "undo"; }, QuillaneIcons::arrow_undo));
        props.actions.push_back({"Plain", std::nullopt, [&] { calls << "plain"; }});
        ZynSnackbarHost::ShowOptions options;
        auto dismiss = ZynSnackbarHost::showZynSnackbar(content, makeZynSnackbar(props, host), options);
        clock.advance(200ms);
        auto entries = host->entries(SnackbarPlacement::bottomLeft);
        ASSERT_EQ(entries.size(), 1u);
        auto buttons = entries[0]->findChildren<ZynButton*>();
        ASSERT_EQ(buttons.size(), 3u);
        // findChildren follows the object tree, which need not match what is on screen. Sorting by
        // x makes index 0, 1 and 2 the Open, Undo and Plain buttons that the later checks assume.
        std::sort(buttons.begin(), buttons.end(), [](ZynButton* a, ZynButton* b) { return a->x() < b->x(); });
        const QColor fill = QuillaneTheme::of(&window).colorScheme().fill;
        entries[0]->grab().save(QString("/tmp/snackbar-icon-action-%1.png").arg(themeName));
        for (int i = 0; i < 2; ++i) {
            ZynButton* button = buttons[i];
            ASSERT_EQ(button->children().size() > 0, true);
            QWidget* inside = nullptr;
            // The loop keeps the last visible child widget that is not a tooltip, which is the
            // content holding the label and the icon.
            for (QObject* o : button->children())
                if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible() && !qobject_cast<ZynTooltip*>(w)) inside = w;
            ASSERT_NE(inside, nullptr) << i;
            // The label, 8, then a 20-wide circle, 6 from the box's right edge.
            const QRectF box = button->boxRect();
            EXPECT_NEAR(inside->geometry().right() + 1, box.right() - 6, 1) << i;
            EXPECT_EQ(inside->height() >= 20, true) << i;
            const QImage grab = button->grab().toImage();
            // The circle is 20 wide and ends at the content's right edge, so its centre is 10 to
            // the left of that edge. The sample is taken close to the circle's top, away from the
            // icon in its middle.
            const QPoint circleTop(int(inside->geometry().right() + 1 - 10), inside->geometry().center().y() - 10 + 1);
            const QColor circle = grab.pixelColor(circleTop);
            // What the button shows around its content, just left of the label.
            const QColor around = grab.pixelColor(inside->geometry().left() - 3, circleTop.y());
            // An action without a colour gets the theme's fill, a coloured one gets white at alpha
            // 0x38, or 56 of 255. Over a channel value of 37 that white gives about 37 + 218 * 56
            // / 255 = 85. QColor::fromRgba is needed because the QColor constructor taking a QRgb
            // drops the alpha.
            const QColor expected = kit::alphaBlend(i == 0 ? fill : QColor::fromRgba(0x38FFFFFF), around);
            EXPECT_NEAR(circle.red(), expected.red(), 6) << i;
            EXPECT_NEAR(circle.green(), expected.green(), 6) << i;
            EXPECT_NEAR(circle.blue(), expected.blue(), 6) << i;
            // The fills are faint, so a tolerance of 6 alone says little. This check makes sure
            // that a circle was painted at all.
            EXPECT_NE(circle, around) << i;
        }
        // The plain action keeps its painted label; every press reaches its own action only.
        EXPECT_EQ(buttons[2]->props().label, "Plain");
        for (ZynButton* button : buttons) QTest::mouseClick(button, Qt::LeftButton, {}, button->boxRect().center().toPoint());
        EXPECT_EQ(calls, (QStringList{"open", "undo", "plain"}));
        EXPECT_EQ(props.actions[1].describe(), "ZynSnackbarAction{text: Undo, color: Color(0xff2590f2)}");
        dismiss();
        // Gives the dismissed snackbar time to leave, since the next pass expects to find exactly
        // one entry. It also ends the snackbar's life before calls, which its actions refer to,
        // goes out of scope.
        clock.advance(1s);
    }
}

}  // namespace
}  // namespace zyn
