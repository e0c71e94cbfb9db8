/*
 * Drives a ContextMenuWidget with pointer and key input from xdotool and checks which input opens
 * the menu, what the QMenu holds and in what order the callbacks run. The fixture's provider
 * counts its calls in asked_, and the menu's actions and notifiers append to events_, which the
 * cases compare as one sequence. Input passes through the X server, so a case waits for the
 * expected state before it checks more. An open popup would take the next clicks, so each menu is
 * closed by a key before the case goes on or ends.
 */
#include "tests/native_clients/native_clients_support.h"

#include "plugins/zyn_native_extensions/native_context_menus.h"
#include "plugins/zyn_native_extensions/native_engine.h"

#include "ui/zyn_native_extensions/context_menu_widget.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointingDevice>
#include <QTest>

#include <gtest/gtest.h>

namespace native_clients {
namespace {

using zyn::ContextMenuWidget;
using zyn::Menu;
using zyn::MenuAction;
using zyn::MenuIds;
using zyn::MenuSeparator;

class ContextMenuX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x_server.running || QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server for this test";
        engine_ = engineWithPlugins();
        auto& ids = MenuIds::of(*engine_);
        widget_ = std::make_unique<ContextMenuWidget>(
            *engine_, new QLabel(QStringLiteral("Right-click me")),
            [this, &ids](std::shared_ptr<zyn::MenuRequest> request) -> QCoro::Task<std::shared_ptr<const Menu>> {
                // Counted before anything else, so that a request answered with no menu shows in
                // asked_ too.
                ++asked_;
                // The listeners are added even when no menu follows, which lets a case see that an
                // empty answer fires neither of them.
                request->onShowMenu.addListener([this] { events_.push_back("shown"); });
                request->onHideMenu.addListener([this] { events_.push_back("hidden"); });
                if (noMenu_) co_return std::shared_ptr<const Menu>();
                // The third of the activator's four flags is the one that appears as Ctrl in the
                // expected title "Copy link\tCtrl+C". The first flag of MenuActionAttributes
                // disables an item: "Archived" sets it and is later expected to be present but not
                // enabled.
                std::vector<zyn::MenuElementPtr> children{
                    std::make_shared<MenuAction>(ids, [this] { events_.push_back("first"); }, QStringLiteral("Open")),
                    std::make_shared<MenuAction>(ids, [this] { events_.push_back("second"); }, QStringLiteral("Copy link"),
                                                 zyn::MenuImage::system("edit-copy"), zyn::MenuActivator{"C", false, false, true, false}),
                    std::make_shared<MenuSeparator>(ids),
                    std::make_shared<MenuAction>(ids, [this] { events_.push_back("delete"); }, QStringLiteral("Delete"),
                                                 std::nullopt, std::nullopt, zyn::MenuActionAttributes{false, true}),
                    std::make_shared<MenuAction>(ids, [] {}, QStringLiteral("Archived"), std::nullopt, std::nullopt,
                                                 zyn::MenuActionAttributes{true, false}),
                };
                co_return std::make_shared<Menu>(ids, std::move(children));
            });
        widget_->resize(320, 200);
        widget_->move(100, 100);
        widget_->show();
        // Showing a window is asynchronous on X. A click sent before the window is on screen would
        // go to whatever lies beneath it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget_.get()));
    }
    void TearDown() override {
        // The widget goes before the engine, because its provider holds a reference to the ids
        // taken from that engine.
        widget_.reset();
        engine_.reset();
        QCoreApplication::processEvents();
    }
    quillane::plugins::NativeContextMenus* menus() { return quillane::plugins::NativeEngine::forEngine(engine_.get())->menus(); }
    QMenu* shownMenu() {
        // A menu that exists but is not visible counts as none, so a wait on this method ends when
        // the popup is on screen.
        auto* m = menus() ? menus()->openMenu() : nullptr;
        return m && m->isVisible() ? m : nullptr;
    }
    void rightClickCentre() {
        // QRect's centre of a 320 by 200 widget is (159, 99), so with the window at (100, 100) the
        // click lands at (259, 199) if no frame shifts it. mapToGlobal takes the real position
        // into account.
        const QPoint centre = widget_->mapToGlobal(widget_->rect().center());
        panecraft::x11_session::xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "3"});
    }

    std::unique_ptr<kit::EngineInstance> engine_;
    std::unique_ptr<ContextMenuWidget> widget_;
    int asked_ = 0;
    bool noMenu_ = false;
    // Notifiers and actions share one list, so a comparison checks their order relative to each
    // other as well as their number.
    std::vector<std::string> events_;
};

TEST_F(ContextMenuX11Test, ARightClickOpensTheProvidersMenuAndTheKeysRunTheSecondAction) {
    rightClickCentre();
    ASSERT_TRUE(wait_until([&] { return shownMenu() != nullptr; }));
    QMenu* menu = shownMenu();
    QStringList titles;
    for (QAction* a : menu->actions()) titles << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // QMenu draws the text after a tab in its shortcut column, so the activator is seen here as
    // part of the title.
    EXPECT_EQ(titles, (QStringList{"Open", "Copy link\tCtrl+C", "-", "Delete", "Archived"}));
    EXPECT_FALSE(menu->actions().last()->isEnabled()) << "a disabled item is kept, disabled";
    // This picture and the dark one are left for a person to look at; no expectation reads them.
    menu->grab().save("/tmp/ctx-menu-light.png");
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x23, 0x23, 0x23));
    dark.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    dark.setColor(QPalette::Base, QColor(0x1b, 0x1b, 0x1b));
    dark.setColor(QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
    dark.setColor(QPalette::ButtonText, QColor(0xF0, 0xF0, 0xF0));
    // These calls come after the general ones for the same roles, since setColor without a group
    // writes to all groups and would overwrite the disabled colours.
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x70, 0x70));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x70, 0x70, 0x70));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x70, 0x70, 0x70));
    // Styles that etch disabled text draw a second copy of it in Light. Giving that copy the
    // background's colour hides it.
    dark.setColor(QPalette::Disabled, QPalette::Light, QColor(0x23, 0x23, 0x23));
    dark.setColor(QPalette::Button, QColor(0x23, 0x23, 0x23));
    const QPalette light = menu->palette();
    menu->setPalette(dark);
    menu->grab().save("/tmp/ctx-menu-dark.png");
    menu->setPalette(light);

    // The first Down highlights "Open", the second "Copy link", and Return runs it, which is why
    // "second" is expected between "shown" and "hidden".
    panecraft::x11_session::xdotool({"key", "Down", "Down", "Return"});
    ASSERT_TRUE(wait_until([&] { return !events_.empty() && events_.back() == "hidden"; }));
    EXPECT_EQ(events_, (std::vector<std::string>{"shown", "second", "hidden"})) << "the action runs once, before the reply";
    // The menu may be unregistered after the hide notifier has run, so this gets a wait of its
    // own.
    ASSERT_TRUE(wait_until([&] { return menus()->registeredMenus() == 0; }));
    EXPECT_FALSE(widget_->isMenuOpen());

    // Escape closes the next menu and runs nothing.
    events_.clear();
    rightClickCentre();
    ASSERT_TRUE(wait_until([&] { return shownMenu() != nullptr; }));
    panecraft::x11_session::xdotool({"key", "Escape"});
    ASSERT_TRUE(wait_until([&] { return !events_.empty() && events_.back() == "hidden"; }));
    EXPECT_EQ(events_, (std::vector<std::string>{"shown", "hidden"}));
    ASSERT_TRUE(wait_until([&] { return menus()->registeredMenus() == 0; }));
    // Two right clicks make two requests; running an action or pressing Escape asks the provider
    // for nothing more.
    EXPECT_EQ(asked_, 2);
}

TEST_F(ContextMenuX11Test, NoMenuFromTheProviderShowsAndRegistersNothing) {
    noMenu_ = true;
    rightClickCentre();
    // The provider raises asked_ and reads noMenu_ without suspending in between, so once the
    // count is 1 the flag can change without touching the first answer.
    ASSERT_TRUE(wait_until([&] { return asked_ == 1; }));
    // The next right click is taken: nothing was left open.
    noMenu_ = false;
    // The pointer still rests on the widget's centre, so no move is needed. The half second gives
    // the empty answer time to be handled before the next click.
    panecraft::x11_session::xdotool({"sleep", "0.5", "click", "3"});
    ASSERT_TRUE(wait_until([&] { return shownMenu() != nullptr; }));
    EXPECT_EQ(asked_, 2);
    EXPECT_EQ(events_, (std::vector<std::string>{"shown"})) << "the empty answer fired no notifier";
    panecraft::x11_session::xdotool({"key", "Escape"});
    EXPECT_TRUE(wait_until([&] { return events_.size() == 2; }));
}

TEST_F(ContextMenuX11Test, ControlClickOpensTheMenuButTouchAndPlainClicksDoNot) {
    const QPoint centre = widget_->mapToGlobal(widget_->rect().center());
    panecraft::x11_session::xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    // A condition that stays false turns the wait into 300 ms of event handling, which gives a
    // wrongly opened menu time to appear before the checks.
    wait_until([] { return false; }, 300);
    EXPECT_EQ(asked_, 0);

    // A press that a touch screen made.
    static QPointingDevice touch(QStringLiteral("test touch"), 4242, QInputDevice::DeviceType::TouchScreen,
                                 QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 1, 0);
    const QPointF local = widget_->rect().center();
    // The press uses the right button, so that the touch device is what sets it apart from a click
    // that would open the menu.
    QMouseEvent press(QEvent::MouseButtonPress, local, local, widget_->mapToGlobal(local), Qt::RightButton, Qt::RightButton, Qt::NoModifier,
                      &touch);
    // The press goes to the child under the point, the label, as a real one would, and to the
    // widget itself if no child is there.
    QCoreApplication::sendEvent(widget_->childAt(local.toPoint()) ? widget_->childAt(local.toPoint()) : widget_.get(), &press);
    wait_until([] { return false; }, 300);
    EXPECT_EQ(asked_, 0);
    EXPECT_EQ(shownMenu(), nullptr);

    // The right Control key, or Control with Shift, is no context click.
    for (QStringList keys : {QStringList{"Control_R"}, QStringList{"Control_L", "Shift_L"}}) {
        // Builds one xdotool run, for example keydown Control_L, keydown Shift_L, click 1, keyup
        // Control_L, keyup Shift_L. The keyups matter: a key left down on the X server would alter
        // the clicks that follow.
        QStringList script;
        for (const QString& key : keys) script << "keydown" << key;
        script << "click" << "1";
        for (const QString& key : keys) script << "keyup" << key;
        panecraft::x11_session::xdotool(script);
        wait_until([] { return false; }, 300);
        EXPECT_EQ(asked_, 0) << keys.join('+').toStdString();
        EXPECT_EQ(shownMenu(), nullptr);
    }

    // The pointer has not moved since the plain click, so this success also shows that the earlier
    // xdotool clicks were refused and did not just miss the widget.
    panecraft::x11_session::xdotool({"keydown", "Control_L", "click", "1", "keyup", "Control_L"});
    ASSERT_TRUE(wait_until([&] { return shownMenu() != nullptr; }));
    EXPECT_EQ(asked_, 1);
    panecraft::x11_session::xdotool({"key", "Escape"});
    EXPECT_TRUE(wait_until([&] { return !events_.empty(); }));
}

}  // namespace
}  // namespace native_clients
