// The staff's panels: a permission row shows "Unknown" until one of its controls answered and
// keeps the last answer when one fails; the notification panel's send buttons start their row's
// action; the showcase starts on the intro page and its menu switches the screen.
#include "ui/quillane/ui/dev/showcase_content.h"
#include "ui/quillane/ui/dev/test_centres.h"

#include "kit/async/exception.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <QApplication>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <set>

#include <gtest/gtest.h>

namespace quillane {
namespace {

// Puts each staff panel into a themed window, drives it with real clicks, focus changes and
// resizes, and reads the result from the child widgets, most of which are found by object name.
// Services are lambdas that record their calls or return fixed answers. After each step that posts
// events the loop is turned a few times, since answers and repaints may arrive on a later turn;
// checks made before that could still see the old state.
void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The assertion leaves only this helper, not the test that called it: a missing widget is reported
// and the test goes on.
void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    settle();
}

// The window owns the panels the tests create with new, and it outlives the test body. Lambdas
// that capture the body's locals may therefore run only while the body does.
struct PanelsTest : ::testing::Test {
    QWidget window;
    void SetUp() override {
        window.resize(500, 700);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    }
};

TEST_F(PanelsTest, APermissionRowShowsTheLastAnswerOfItsControlsAndKeepsItWhenOneFails) {
    QStringList calls;
    QString answer = QStringLiteral("granted");
    // Read on each status call, so a test can let the same control succeed first and fail later.
    bool fail = false;
    PermissionRowServices s;
    s.label = QStringLiteral("System audio");
    s.status = [&]() -> QCoro::Task<QString> {
        calls << "status";
        // Thrown after the call is recorded, which is why the failed refresh still appears as the
        // second "status" in the list at the end.
        if (fail) throw kit::StateError(QStringLiteral("no plug-in"));
        co_return answer;
    };
    s.request = [&]() -> QCoro::Task<QString> {
        calls << "request";
        // Differs from the status answer, so the label shows which control spoke last.
        co_return QStringLiteral("denied");
    };
    s.openSettings = [&]() -> QCoro::Task<> {
        calls << "settings";
        co_return;
    };
    auto* row = new PermissionRow(std::move(s), &window);
    window.show();
    settle();
    auto* label = row->findChild<QLabel*>("permissionStatus:System audio");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "System audio: Unknown");
    click(row->findChild<zyn::ZynIconButton*>("permissionRefresh:System audio"));
    EXPECT_EQ(label->text(), "System audio: granted");
    click(row->findChild<zyn::ZynButton*>("permissionRequest:System audio"));
    EXPECT_EQ(label->text(), "System audio: denied");
    fail = true;
    click(row->findChild<zyn::ZynIconButton*>("permissionRefresh:System audio"));
    // Still the answer to the request: the failure neither clears the text nor brings back
    // "Unknown".
    EXPECT_EQ(label->text(), "System audio: denied");
    // Opening the settings returns no status, so the label has nothing new to show.
    click(row->findChild<zyn::ZynButton*>("permissionSettings:System audio"));
    EXPECT_EQ(label->text(), "System audio: denied");
    EXPECT_EQ(calls, QStringList({"status", "request", "status", "settings"}));
}

TEST_F(PanelsTest, ThePermissionPanelListsSystemAudioThenTheMicrophoneBothUnknown) {
    // Only the label is filled in. The status and request functions stay empty, so no control of
    // these rows may be clicked.
    const auto row = [](QString label) {
        PermissionRowServices s;
        s.label = std::move(label);
        return s;
    };
    auto* panel = new PermissionsTestCenter(row("System audio"), row("Microphone"), &window);
    window.show();
    settle();
    const QLabel* audio = panel->findChild<QLabel*>("permissionStatus:System audio");
    const QLabel* microphone = panel->findChild<QLabel*>("permissionStatus:Microphone");
    ASSERT_TRUE(audio && microphone);
    EXPECT_EQ(audio->text(), "System audio: Unknown");
    EXPECT_EQ(microphone->text(), "Microphone: Unknown");
    EXPECT_LT(audio->mapTo(panel, QPoint()).y(), microphone->mapTo(panel, QPoint()).y());
    // Too narrow for its row, the microphone's scrolls sideways; the system audio's does not.
    auto* scroll = panel->findChild<QScrollArea*>("microphonePermissionScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->isAncestorOf(microphone));
    EXPECT_FALSE(scroll->isAncestorOf(audio));
    // At 260 pixels the row does not fit and the scroll bar gets a range; at 600 it fits and the
    // range falls back to 0. The layout has to settle before either is read.
    panel->resize(260, panel->sizeHint().height());
    settle();
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    panel->resize(600, panel->sizeHint().height());
    settle();
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
}

TEST_F(PanelsTest, ThePanelsTextsFollowTheTheme) {
    zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light));
    // No model is needed, as the test only looks at colours and presses nothing.
    auto* panel = new NotificationsTestCenter(nullptr, {}, &window);
    window.show();
    settle();
    const auto colours = [&] {
        // A set, so many labels in the same colour count once. Comparing it whole also catches any
        // label painted in a third colour.
        std::set<QRgb> seen;
        for (const QLabel* label : panel->findChildren<QLabel*>()) seen.insert(label->palette().color(QPalette::WindowText).rgba());
        return seen;
    };
    const zyn::ColorScheme light = zyn::QuillaneTheme::of(panel).colorScheme();
    EXPECT_EQ(colours(), (std::set<QRgb>{light.textPrimary.rgba(), light.textSecondary.rgba()}));
    zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
    settle();
    const zyn::ColorScheme dark = zyn::QuillaneTheme::of(panel).colorScheme();
    // Without a real difference between the themes, the last check would pass even if the labels
    // had kept their old colours.
    ASSERT_NE(dark.textPrimary, light.textPrimary);
    EXPECT_EQ(colours(), (std::set<QRgb>{dark.textPrimary.rgba(), dark.textSecondary.rgba()}));
}

TEST_F(PanelsTest, ASendButtonStartsItsRowsActionAndBrightensWhileFocused) {
    bool pressed = false;
    // The window's first focus goes to the field before the button, as in a panel whose rows
    // hold their fields before their buttons: the button starts unfocused.
    auto* field = new QLineEdit(&window);
    auto* send = new SendButton([&] { pressed = true; }, &window);
    send->move(300, 300);
    // Keeps the pointer away from the button, which stands at (300, 300).
    QCursor::setPos(window.mapToGlobal(QPoint(10, 10)));
    window.show();
    settle();
    // The opacities below mean something only if the button starts without the focus, so the test
    // stops if the field did not get it.
    ASSERT_TRUE(field->hasFocus());
    EXPECT_DOUBLE_EQ(send->targetOpacity(), 0.8);
    EXPECT_DOUBLE_EQ(send->shownOpacity(), 0.8);
    send->setFocus();
    settle();
    EXPECT_DOUBLE_EQ(send->targetOpacity(), 1.0);
    send->clearFocus();
    settle();
    EXPECT_DOUBLE_EQ(send->targetOpacity(), 0.8);
    click(send);
    EXPECT_TRUE(pressed);
}

TEST_F(PanelsTest, TheShowcaseStartsOnTheIntroPageAndItsMenuSwitchesTheScreen) {
    // Records each screen the showcase asks for, in order, so a screen built too early or twice
    // would show.
    std::vector<ShowcaseType> built;
    auto* showcase = new ShowcaseContent(
        [&](ShowcaseType type, QWidget* parent) {
            built.push_back(type);
            return new QWidget(parent);
        },
        &window);
    showcase->resize(1000, 600);
    window.resize(1000, 600);
    window.show();
    settle();
    EXPECT_EQ(showcase->selected(), ShowcaseType::login);
    ASSERT_EQ(built, std::vector<ShowcaseType>({ShowcaseType::login}));
    EXPECT_EQ(showcase->screen()->geometry(), showcase->rect());
    // 20 from the right and bottom edges.
    const QRect button = showcase->menuButton()->geometry();
    // QRect::right() is the last pixel inside, left + width - 1, hence the extra 1: in a width of
    // 1000 a right() of 979 leaves 1000 - 979 - 1 = 20.
    EXPECT_EQ(showcase->width() - button.right() - 1, 20);
    EXPECT_EQ(showcase->height() - button.bottom() - 1, 20);
    click(showcase->menuButton());
    QMenu* menu = showcase->menu();
    ASSERT_NE(menu, nullptr);
    QStringList names;
    for (QAction* action : menu->actions()) names << action->text();
    EXPECT_EQ(names, QStringList({"loading", "login", "upgradeNeeded", "maintenanceMode"}));
    EXPECT_GE(menu->actionGeometry(menu->actions().at(0)).height(), ShowcaseContent::kMenuRowHeight);
    // Index 3 is "maintenanceMode" in the list just checked. Triggering the action selects it
    // without depending on where the menu is on the screen.
    menu->actions().at(3)->trigger();
    settle();
    EXPECT_EQ(showcase->selected(), ShowcaseType::maintenanceMode);
    EXPECT_EQ(built.back(), ShowcaseType::maintenanceMode);
    // The builder above returns an unnamed widget, so the name must come from ShowcaseContent
    // itself.
    EXPECT_EQ(showcase->screen()->objectName(), "showcase:maintenanceMode");
    showcase->resize(480, 380);
    // Checked without settling: a visible widget gets its resize event within resize(), so screen
    // and button must be placed by then. At 480 wide, right() has to be 459.
    EXPECT_EQ(showcase->screen()->geometry(), showcase->rect());
    EXPECT_EQ(showcase->width() - showcase->menuButton()->geometry().right() - 1, 20);
}

}  // namespace
}  // namespace quillane
