#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/coachmark/coachmark.h"
#include "ui/zyn_design/src/widgets/scroll_fade/scroll_fade.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "kit/widgets/color_math.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace zyn {
namespace {

using namespace std::chrono_literals;

TEST(CoachmarkRadii, TheGrowingCornerIsSharper) {
    using A = CoachmarkAlignment;
    struct Case {
        A alignment;
        CornerRadii radii;
    } cases[] = {
        {A::bottomLeft, {16, 16, 4, 16}}, {A::topRight, {16, 4, 16, 16}}, {A::topLeft, {4, 16, 16, 16}},
        {A::bottomRight, {16, 16, 16, 4}}, {A::bottomCenter, {16, 16, 16, 16}},
    };
    for (const auto& c : cases) EXPECT_EQ(coachmarkRadii(c.alignment), c.radii) << int(c.alignment);
}

TEST(CoachmarkTest, UnrollsOnItsDriverAndRollsItsCounter) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    window.resize(400, 300);
    QuillaneTheme::provide(&window, QuillaneThemeData());
    int completed = 0;
    Coachmark::Props props;
    props.title = "Plan your day";
    props.progress = std::pair{2, 6};
    props.subtitle = "Drag tasks into Today.";
    props.onAnimationCompleted = [&] { ++completed; };
    auto* bubble = new Coachmark(props, &window);
    bubble->setGeometry(10, 10, 272, bubble->sizeHint().height());
    window.show();
    EXPECT_LT(bubble->appearance(), 0.01);
    clock.advance(150ms);
    EXPECT_GT(bubble->appearance(), 0.3);
    EXPECT_LT(bubble->appearance(), 1.0);
    clock.advance(200ms);
    EXPECT_DOUBLE_EQ(bubble->appearance(), 1.0);
    EXPECT_EQ(completed, 1);
    // The content is in the dark theme.
    EXPECT_TRUE(QuillaneTheme::of(bubble->content()).isDark());

    CoachmarkProgress* progress = bubble->progress();
    ASSERT_NE(progress, nullptr);
    EXPECT_NEAR(progress->shownFraction(), 2.0 / 6, 1e-9);
    progress->setCurrent(3);
    clock.advance(100ms);
    // 2 slides up and out while 3 comes in from below.
    ASSERT_TRUE(progress->leavingOffset().has_value());
    EXPECT_LT(*progress->leavingOffset(), 0);
    EXPECT_GT(progress->arrivingOffset(), 0);
    EXPECT_GT(progress->shownFraction(), 2.0 / 6);
    clock.advance(150ms);
    EXPECT_FALSE(progress->leavingOffset().has_value());
    EXPECT_NEAR(progress->shownFraction(), 3.0 / 6, 1e-9);
    progress->setCurrent(2);
    clock.advance(100ms);
    EXPECT_GT(*progress->leavingOffset(), 0);  // the other way
    EXPECT_LT(progress->arrivingOffset(), 0);

    kit::AnimationDriver outside(&window, {300});
    props.controller = &outside;
    EXPECT_THROW(bubble->setProps(props), kit::StateError);
}

TEST(CoachmarkTest, ShadowFadesInAndSuggestionsScrollBehindTintedEnds) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    window.resize(400, 300);
    QuillaneTheme::provide(&window, QuillaneThemeData());
    int pressed = -1;
    Coachmark::Props props;
    props.hint = "Try one of these:";
    int built = 0;
    const QStringList labels{"Call Anna", "Buy milk", "Book flights", "Water the plants", "Pay the rent"};
    for (int i = 0; i < int(labels.size()); ++i) props.actions.push_back(coachmarkSuggestion(labels[i], [&pressed, i] { pressed = i; }));
    // Any component can stand among the suggestions, and is built anew with the content.
    props.actions.insert(props.actions.begin() + 1, [&built] {
        ++built;
        auto* symbol = new CoachmarkKeySymbol("Enter", QuillaneIcons::key_return);
        symbol->setObjectName("enter-symbol");
        return symbol;
    });
    auto* bubble = new Coachmark(props, &window);
    bubble->setGeometry(40, 40, 272, bubble->sizeHint().height());
    window.show();
    QApplication::processEvents();
    // Only a hint and actions: no top part, so no divider; the row is there.
    ASSERT_NE(bubble->actionsRow(), nullptr);
    auto* row = qobject_cast<GradientOverflow*>(bubble->actionsRow());
    ASSERT_NE(row, nullptr);
    // The shadow stands under the bubble, larger than it, and fades in with the driver.
    QWidget* shadow = bubble->shadow();
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->geometry().contains(bubble->geometry()));
    EXPECT_GT(shadow->width(), bubble->width());
    const auto shadowAlpha = [&] {
        const QImage image = window.grab(shadow->geometry()).toImage().convertToFormat(QImage::Format_ARGB32);
        // Just below the bubble's bottom edge, in the middle.
        const int y = bubble->geometry().bottom() - shadow->y() + 3;
        return qGray(image.pixel(image.width() / 2, y));
    };
    clock.advance(400ms);
    QApplication::processEvents();
    const int shaded = shadowAlpha();
    EXPECT_LT(shaded, qGray(window.grab(QRect(0, 0, 1, 1)).toImage().pixel(0, 0)));
    // The buttons overflow the bubble's width: the right end is tinted at full strength.
    EXPECT_DOUBLE_EQ(row->leftExtent(), 1);
    EXPECT_DOUBLE_EQ(row->rightExtent(), 80);
    // Scrolling the row to its end moves the tint to the left.
    auto* view = row->findChild<kit::BoxScrollView*>();
    ASSERT_NE(view, nullptr);
    view->position().jumpTo(view->position().maxExtent());
    EXPECT_GT(row->leftExtent(), 1);
    EXPECT_DOUBLE_EQ(row->rightExtent(), 1);
    // A suggestion's press reports its index.
    auto buttons = row->findChildren<ZynButton*>();
    ASSERT_EQ(buttons.size(), 5);
    auto* symbol = row->findChild<CoachmarkKeySymbol*>("enter-symbol");
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(built, 1);
    // In order, 8 apart: the symbol stands between the first and the second pill.
    EXPECT_EQ(symbol->geometry().left(), buttons[0]->geometry().right() + 1 + 8);
    EXPECT_EQ(buttons[1]->geometry().left(), symbol->geometry().right() + 1 + 8);
    QWidget* last = buttons.back();
    QTest::mouseClick(last, Qt::LeftButton, {}, last->rect().center());
    clock.advance(50ms);
    QApplication::processEvents();
    EXPECT_EQ(pressed, 4);
    // Hiding the bubble hides its shadow.
    bubble->hide();
    EXPECT_FALSE(shadow->isVisible());
}

// WCAG contrast ratio of two opaque colours.
double contrast(QColor a, QColor b) {
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A resting suggestion is read off the purple bubble in every window theme: its label stands out
// from its pill, and the pill from the bubble, the same whatever the surrounding theme.
TEST(CoachmarkTest, RestingSuggestionsAreLegibleOnTheBubbleInEveryTheme) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    const QColor bubbleFill = QColor::fromRgba(0xFF6B66DA);
    std::vector<std::pair<QColor, QColor>> looks;  // pill over the bubble, label
    for (const InterfaceTheme theme : {InterfaceTheme::light, InterfaceTheme::dark, InterfaceTheme::blackout}) {
        QWidget window;
        window.resize(400, 300);
        QuillaneTheme::provide(&window, themeFor(theme, Brightness::light));
        Coachmark::Props props;
        props.title = "Plan your day";
        props.hint = "Try one of these:";
        props.actions.push_back(coachmarkSuggestion("Call Anna", [] {}));
        auto* bubble = new Coachmark(props, &window);
        bubble->setGeometry(10, 10, 272, bubble->sizeHint().height());
        window.show();
        QApplication::processEvents();
        auto* pill = bubble->findChild<ZynButton*>();
        ASSERT_NE(pill, nullptr);
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        clock.advance(500ms);
        QApplication::processEvents();
        ASSERT_FALSE(pill->state().isActive()) << int(theme);
        const QColor fill = kit::alphaBlend(pill->shownBackground(), bubbleFill);
        const QColor label = kit::alphaBlend(pill->shownForeground(), fill);
        EXPECT_GE(contrast(label, fill), 3.0) << int(theme) << " " << label.name().toStdString() << " on " << fill.name().toStdString();
        EXPECT_GE(contrast(fill, bubbleFill), 1.15) << int(theme) << " " << fill.name().toStdString();
        looks.emplace_back(fill, label);
    }
    // The content is in the dark theme whatever the window's.
    for (const auto& look : looks) EXPECT_EQ(look, looks.front());
}

TEST(CoachmarkTest, KeySymbolPadsItsIconAndLabel) {
    QWidget window;
    QuillaneTheme::provide(&window, QuillaneThemeData());
    auto* bare = new CoachmarkKeySymbol(QString(), QuillaneIcons::key_return, &window);
    EXPECT_EQ(bare->sizeHint(), QSize(24, 24));  // 4 + 16 + 4 each way
    auto* labelled = new CoachmarkKeySymbol("Enter", QuillaneIcons::key_return, &window);
    EXPECT_GT(labelled->sizeHint().width(), 8 + 16 + 4 + 8);
    EXPECT_GE(labelled->sizeHint().height(), 24);
}

}  // namespace
}  // namespace zyn
