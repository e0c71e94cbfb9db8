/*
 * Checks the layout and the painted pixels of the bottom navigation bar and the floating action
 * button, first alone and then placed by a page card. Each test runs once per brightness, with the
 * theme set on a window of 600 by 400. Geometry is compared exactly, while colours are sampled
 * from grabbed images and compared with a small tolerance. A fake clock steps the fades, and the
 * images are also saved under /tmp for viewing, with the theme's name in the file name.
 */
#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/bottom_bar/bottom_bar.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using namespace std::chrono_literals;

class Row final : public QWidget {
public:
    explicit Row(int height) : height_(height) {}
    QSize sizeHint() const override { return {300, height_}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Today    Inbox    Lists"));
    }

private:
    int height_;
};

// window is declared after the clock and its scope, so it is destroyed before them and its widgets
// never outlive the fake time.
class BottomBarTest : public ::testing::TestWithParam<Brightness> {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    void SetUp() override {
        QuillaneTheme::provide(&window, themeFor(std::nullopt, GetParam()));
        window.resize(600, 400);
    }
    const char* name() const { return GetParam() == Brightness::dark ? "dark" : "light"; }
    ColorScheme scheme() const { return QuillaneTheme::of(&window).colorScheme(); }
};

// Source-over blending onto a bottom colour taken as opaque; its alpha is ignored. With a top
// alpha of 0.35 a channel becomes 0.35 of the top plus 0.65 of the bottom.
QColor over(QColor top, QColor bottom) {
    const double a = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + bottom.redF() * (1 - a)),
                            static_cast<float>(top.greenF() * a + bottom.greenF() * (1 - a)),
                            static_cast<float>(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// Allows 2 steps of 255 per channel for rounding in the painter and in over(); alpha is not
// compared.
void expectNear(QColor shown, QColor expected, const char* what) {
    EXPECT_NEAR(shown.red(), expected.red(), 2) << what;
    EXPECT_NEAR(shown.green(), expected.green(), 2) << what;
    EXPECT_NEAR(shown.blue(), expected.blue(), 2) << what;
}

TEST_P(BottomBarTest, TopLineFadesWithoutChangingTheHeightAndTheContentKeepsOutOfTheSafeArea) {
    auto* bar = new ZynBottomNavigationBar(new Row(56), true, &window);
    EXPECT_EQ(bar->sizeHint().height(), 57);  // the line's pixel above the content
    bar->setSafeArea(QMarginsF(8, 40, 12, 34));  // the top side is not the bar's
    // 56 for the content, 1 for the line and 34 for the lower safe area make 91; the 40 on top
    // adds nothing.
    EXPECT_EQ(bar->heightForWidth(600), 56 + 1 + 34);
    bar->setGeometry(0, 400 - 91, 600, 91);
    window.show();
    // The left inset of 8 and the right one of 12 leave 580 of the 600, and the content starts at
    // y = 1, under the line.
    EXPECT_EQ(bar->contentRect(), QRect(8, 1, 600 - 20, 56));
    EXPECT_EQ(bar->child()->geometry(), bar->contentRect());

    const QColor background = scheme().background;
    const QColor line = over(scheme().fill, background);
    QImage shot = bar->grab().toImage();
    shot.save(QStringLiteral("/tmp/bottom-bar-%1.png").arg(name()));
    expectNear(shot.pixelColor(300, 0), line, "line shown");
    // y = 80 is below the content, which ends at 57, so this shows that the bar paints its
    // background through the safe area.
    expectNear(shot.pixelColor(300, 80), background, "background");

    bar->setShowTopBorder(false);
    clock.advance(100ms);
    EXPECT_GT(bar->shownBorderAlpha(), 0.0);
    EXPECT_LT(bar->shownBorderAlpha(), 1.0);
    clock.advance(120ms);  // the fade starts with the next frame
    EXPECT_EQ(bar->shownBorderAlpha(), 0.0);
    // The hidden line keeps its pixel, so the content does not jump when the line comes or goes.
    EXPECT_EQ(bar->heightForWidth(600), 91);
    EXPECT_EQ(bar->sizeHint().height(), 57 + 34);
    shot = bar->grab().toImage();
    expectNear(shot.pixelColor(300, 0), background, "line hidden");

    bar->setShowTopBorder(true);
    clock.advance(220ms);
    EXPECT_EQ(bar->shownBorderAlpha(), 1.0);
}

TEST_P(BottomBarTest, FloatingButtonIsAFixedAccentCircleAlsoWhenDisabled) {
    int presses = 0;
    auto* enabled = new ZynFloatingActionButton({.onPressed = [&] { ++presses; }, .icon = QuillaneIcons::add}, &window);
    // Without onPressed the button is disabled.
    auto* disabled = new ZynFloatingActionButton({.icon = QuillaneIcons::check}, &window);
    auto* padded = new ZynFloatingActionButton(
        {.icon = QuillaneIcons::add, .hitTargetPadding = QMarginsF(24, 24, 24, 0), .padding = QMarginsF(12, 12, 12, 12)},
        &window);
    EXPECT_EQ(enabled->sizeHint(), QSize(48, 48));
    // The hit target padding surrounds the 48 box: 24 + 48 + 24 is 96 wide, and 24 + 48 + 0 is 72
    // high. The inner padding of 12 does not enlarge it.
    EXPECT_EQ(padded->sizeHint(), QSize(96, 72));
    EXPECT_EQ(enabled->button()->props().borderRadius, 999);
    EXPECT_EQ(enabled->button()->props().animationScale, 0.95);
    enabled->setGeometry(20, 20, 48, 48);
    disabled->setGeometry(100, 20, 48, 48);
    padded->setGeometry(200, 20, 96, 72);
    window.show();
    QApplication::setActiveWindow(&window);
    clock.advance(300ms);

    const QColor accent = QColor::fromRgba(ZynFloatingActionButton::kBackground);
    EXPECT_EQ(enabled->button()->shownBackground(), accent);
    EXPECT_EQ(disabled->button()->shownBackground(), accent);
    EXPECT_EQ(enabled->button()->shownOpacity(), 1.0);
    // The disabled button keeps the accent as its background and differs by opacity alone, which
    // is why the pixel check below blends.
    EXPECT_NEAR(disabled->button()->shownOpacity(), 0.35, 1e-9);
    // The box sits in the padded area's lower middle (no padding below).
    EXPECT_EQ(padded->button()->boxRect(), QRectF(24, 24, 48, 48));

    QImage shot(window.size(), QImage::Format_ARGB32);
    // The image is filled first and the window then draws just its children, so the translucent
    // disc blends with a known colour.
    shot.fill(scheme().background);
    {
        QPainter painter(&shot);
        window.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    shot.save(QStringLiteral("/tmp/fab-%1.png").arg(name()));
    // Sampled 4 below the disc's top on its centre column, to stay clear of the icon in the
    // middle.
    expectNear(shot.pixelColor(20 + 24, 20 + 4), accent, "enabled disc");
    // An alpha of 89 out of 255 is about 0.349, the nearest step to 0.35.
    expectNear(shot.pixelColor(100 + 24, 20 + 4), over(QColor(accent.red(), accent.green(), accent.blue(), 89),
                                                       scheme().background),
               "disabled disc at 0.35");

    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(44, 44));
    clock.advance(300ms);
    EXPECT_EQ(presses, 1);
}

TEST_P(BottomBarTest, PageCardPlacesTheBarAndTheFloatingButton) {
    auto* card = new PageCard(&window);
    card->setGeometry(window.rect());
    auto* content = new QWidget;
    card->setContent(content);
    auto* bar = new ZynBottomNavigationBar(new Row(56));
    card->setBottomBar(bar);
    auto* fab = new ZynFloatingActionButton({.onPressed = [] {}, .icon = QuillaneIcons::add});
    card->setFloatingButton(fab);
    window.show();
    clock.advance(50ms);
    EXPECT_EQ(bar->geometry(), QRect(0, 400 - 57, 600, 57));
    // The card reports the bar's full height, line included, as the space its content has to leave
    // free.
    EXPECT_EQ(card->contentBottomPadding(), 57);
    // The button sits at the right edge, 24 above the card's bottom and not above the bar: it
    // spans y 328 to 376, while the bar starts at 343.
    EXPECT_EQ(fab->geometry(), QRect(600 - 48, 400 - 24 - 48, 48, 48));
    const QImage shot = card->grab().toImage();
    shot.save(QStringLiteral("/tmp/page-card-bar-%1.png").arg(name()));
    expectNear(shot.pixelColor(600 - 24, 400 - 24 - 44), QColor::fromRgba(ZynFloatingActionButton::kBackground),
               "button over the card");
}

// Value-parameterised tests run only for the values listed here, so a further brightness has to be
// added to this line.
INSTANTIATE_TEST_SUITE_P(Themes, BottomBarTest, testing::Values(Brightness::light, Brightness::dark));

}  // namespace
}  // namespace zyn
