#include "ui/quillane/ui/common/context_menu/app_menu.h"
#include "ui/quillane/ui/common/context_menu/menu_style.h"
#include "ui/quillane/ui/common/context_menu/menu_probe.h"
#include "ui/quillane/ui/common/context_menu/zyn_context_menu.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_native_extensions/tests/native_side.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quillane {
namespace {

using panecraft::Value;
using panecraft::ValueMap;
using zyn::desktop_menu::DrawnMenu;

TEST(AppMenuTest, SystemImagesAreDrawnAsTheAppsIcons) {
    struct Case {
        const zyn::MenuImage& image;
        const zyn::QuillaneIconData* icon;  // none: the app has no such icon
    };
    const Case cases[] = {
        {ZynNativeIcons::trash(), &zyn::QuillaneIcons::delete_},   {ZynNativeIcons::link(), &zyn::QuillaneIcons::link},
        {ZynNativeIcons::pencil(), &zyn::QuillaneIcons::pencil},   {ZynNativeIcons::plus(), &zyn::QuillaneIcons::add},
        {ZynNativeIcons::label(), &zyn::QuillaneIcons::label},     {ZynNativeIcons::user(), &zyn::QuillaneIcons::person},
        {ZynNativeIcons::notifications(), &zyn::QuillaneIcons::notification},
        {ZynNativeIcons::visibilityOff(), &zyn::QuillaneIcons::visibility_off},
    };
    for (const auto& c : cases) {
        const auto icon = appIconForSystemImage(c.image.name);
        ASSERT_EQ(icon.has_value(), c.icon != nullptr) << c.image.name.toStdString();
        if (c.icon) {
            EXPECT_EQ(*icon, *c.icon) << c.image.name.toStdString();
        }
    }
    // An app icon's image is its 16-pixel file.
    const zyn::MenuImage image = appMenuImage(zyn::QuillaneIcons::add);
    EXPECT_EQ(image.kind, zyn::MenuImage::Kind::file);
    EXPECT_EQ(image.name, zyn::QuillaneIcons::add.fileFor(16));
}

TEST(AppMenuTest, WrittenShortcutsComeBackAsTheyWereWritten) {
    for (const char* text : {"Ctrl+Shift+R", "Ctrl+O", "Meta+Ctrl+Alt+Shift+X", "Del", "Ctrl++"}) {
        const auto activator = menuActivatorFromText(QString::fromLatin1(text));
        ASSERT_TRUE(activator) << text;
        EXPECT_EQ(zyn::desktop_menu::activatorText(*activator), QString::fromLatin1(text));
    }
    const auto ctrlShiftR = menuActivatorFromText(QStringLiteral("Ctrl+Shift+R"));
    EXPECT_TRUE(ctrlShiftR->meta && ctrlShiftR->shift && !ctrlShiftR->control && !ctrlShiftR->alt) << "a Linux Ctrl is the command flag";
    for (const char* text : {"", "Ctrl+", "Hyper+X"}) EXPECT_FALSE(menuActivatorFromText(QString::fromLatin1(text))) << text;
}

// A themed window whose drawn menu is grabbed: how many pixels of a colour the icon column holds.
class AppMenuWindow : public ::testing::Test {
protected:
    void show(bool dark) {
        zyn::QuillaneThemeData::Args args;
        args.brightness = dark ? zyn::Brightness::dark : zyn::Brightness::light;
        zyn::QuillaneTheme::provide(&window_, zyn::QuillaneThemeData(args));
        window_.resize(600, 400);
        content_ = new QWidget(&window_);
        content_->setGeometry(window_.rect());
        content_->setFocusPolicy(Qt::StrongFocus);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        content_->setFocus();
    }
    std::shared_ptr<const zyn::Menu> menu() {
        return std::make_shared<zyn::Menu>(
            ids_, std::vector<zyn::MenuElementPtr>{
                      std::make_shared<zyn::MenuAction>(ids_, [this] { log_ << "rename"; }, QStringLiteral("Rename"), ZynNativeIcons::pencil()),
                      std::make_shared<zyn::MenuAction>(ids_, [this] { log_ << "add"; }, QStringLiteral("Add"),
                                                        appMenuImage(zyn::QuillaneIcons::add)),
                  });
    }
    zyn::MenuIds ids_;
    QWidget window_;
    QWidget* content_ = nullptr;
    QStringList log_;
};

TEST_F(AppMenuWindow, OpensInTheThemeWithIconsAndRunsTheChoiceBeforeItCloses) {
    show(true);
    QPointer<DrawnMenu> drawn = openAppContextMenu(content_, menu(), window_.mapToGlobal(QPoint(50, 50)), [this] { log_ << "closed"; });
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(drawn->dark());
    EXPECT_TRUE(drawn->hasFocus());
    // Both icons are painted in the white text of the dark look, inside their 16-pixel boxes.
    const QImage picture = window_.grab().toImage();
    for (int row : {0, 1}) {
        const QRect item = drawn->itemRect(0, row);
        const QRect box(item.left() + 5, item.center().y() - 8, 16, 16);
        int light = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (qGray(picture.pixel(x, y)) > 200) ++light;
        EXPECT_GT(light, 10) << "icon of row " << row;
    }
    QTest::keyClick(drawn, Qt::Key_Down);
    QTest::keyClick(drawn, Qt::Key_Down);
    QTest::keyClick(drawn, Qt::Key_Return);
    EXPECT_TRUE(content_->hasFocus());
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.isNull(); }));
    EXPECT_EQ(log_, QStringList({"add", "closed"}));
    // Nothing to show: no menu, no close.
    EXPECT_FALSE(openAppContextMenu(content_, nullptr, QPoint(), [this] { log_ << "closed"; }));
    EXPECT_EQ(log_.size(), 2);
}

TEST_F(AppMenuWindow, AClosedWindowStillTellsTheCloseOnce) {
    show(false);
    QPointer<DrawnMenu> drawn = openAppContextMenu(content_, menu(), window_.mapToGlobal(QPoint(50, 50)), [this] { log_ << "closed"; });
    ASSERT_TRUE(drawn);
    EXPECT_FALSE(drawn->dark());
    delete content_;
    EXPECT_TRUE(drawn);  // the menu belongs to the window, not to the view it opened for
    QTest::keyClick(drawn, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.isNull(); }));
    EXPECT_EQ(log_, QStringList({"closed"}));
}

TEST_F(AppMenuWindow, TheProbeReadsTheOpenMenusBottomFirst) {
    show(false);
    auto submenu = std::make_shared<zyn::Menu>(
        ids_, std::vector<zyn::MenuElementPtr>{std::make_shared<zyn::MenuAction>(ids_, [] {}, QStringLiteral("Work"))}, QStringLiteral("Move to"));
    zyn::MenuActivator ctrlO;
    ctrlO.trigger = QStringLiteral("O");
    ctrlO.meta = true;
    auto menu = std::make_shared<zyn::Menu>(
        ids_, std::vector<zyn::MenuElementPtr>{
                  std::make_shared<zyn::MenuAction>(ids_, [] {}, QStringLiteral("Open"), std::nullopt, ctrlO), submenu,
                  std::make_shared<zyn::MenuSeparator>(ids_),
                  std::make_shared<zyn::MenuAction>(ids_, [] {}, QStringLiteral("Delete"), std::nullopt, std::nullopt, zyn::MenuActionAttributes{false, true})});
    EXPECT_EQ(probeOpenMenus(&window_), kit::Json::array());
    QPointer<DrawnMenu> drawn = openAppContextMenu(content_, menu, window_.mapToGlobal(QPoint(40, 30)));
    QTest::keyClick(drawn, Qt::Key_Down);
    QTest::keyClick(drawn, Qt::Key_Down);
    QTest::keyClick(drawn, Qt::Key_Right);
    const kit::Json menus = probeOpenMenus(&window_);
    ASSERT_EQ(menus.size(), 2u);
    const kit::Json& root = menus[0];
    EXPECT_EQ(root["kind"], "drawn");
    EXPECT_EQ(root["level"], 0);
    EXPECT_EQ(root["rect"]["x"], 40);
    EXPECT_EQ(root["rect"]["y"], 30);
    ASSERT_EQ(root["items"].size(), 4u);
    const auto item = [&](int i) { return root["items"][std::size_t(i)]; };
    EXPECT_EQ(item(0)["title"], "Open");
    EXPECT_EQ(item(0)["shortcut"], "Ctrl+O");
    EXPECT_EQ(item(1)["kind"], "menu");
    EXPECT_EQ(item(1)["selected"], true);  // the item that opened the submenu
    EXPECT_EQ(item(2)["kind"], "separator");
    EXPECT_EQ(item(2)["rect"]["height"], 1);
    EXPECT_EQ(item(3)["destructive"], true);
    EXPECT_TRUE(item(3)["shortcut"].is_null());
    const QRect open = drawn->itemRect(0, 0);
    EXPECT_NEAR(item(0)["rect"]["y"].get<double>(), open.y(), 1);
    EXPECT_NEAR(item(0)["rect"]["height"].get<double>(), open.height(), 1);
    EXPECT_EQ(menus[1]["title"], "Move to");
    EXPECT_EQ(menus[1]["level"], 1);
    EXPECT_EQ(menus[1]["items"][0]["selected"], true);
    // A menu on its way out is no longer open.
    QTest::keyClick(drawn, Qt::Key_Escape);
    EXPECT_EQ(probeOpenMenus(&window_), kit::Json::array());
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.isNull(); }));
}

// The probe's menu follower tells each drawn and platform menu's open and close once, and keeps
// nothing running while no menu changes: an idle window wakes for none of it.
TEST_F(AppMenuWindow, TheMenuFollowerTellsEachOpenAndCloseAndRunsNothingWhileNothingChanges) {
    show(false);
    std::vector<std::string> lines;
    followOpenMenus(&window_, [&](const kit::Json& line) { lines.push_back(line.dump()); });
    const auto runningTimers = [&] {
        int running = 0;
        for (const QTimer* timer : window_.findChildren<QTimer*>()) running += timer->isActive();
        return running;
    };
    QTest::qWait(50);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(runningTimers(), 0);

    QPointer<DrawnMenu> drawn = openAppContextMenu(content_, menu(), window_.mapToGlobal(QPoint(40, 30)));
    ASSERT_TRUE(drawn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines.size() == 1; }));
    EXPECT_EQ(lines[0], R"({"menu":"drawn","open":true})");
    // On its way out it is closed, before its fade has ended.
    QTest::keyClick(drawn, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines.size() == 2; }));
    EXPECT_EQ(lines[1], R"({"menu":"drawn","open":false})");
    EXPECT_TRUE(drawn) << "told while it fades";
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.isNull(); }));

    QPointer<QMenu> popup = openPlatformContextMenu(content_, menu(), window_.mapToGlobal(QPoint(40, 30)), [] {});
    ASSERT_TRUE(popup);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines.size() == 3; }));
    EXPECT_EQ(lines[2], R"({"menu":"platform","open":true})");
    QTest::keyClick(popup, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines.size() == 4; }));
    EXPECT_EQ(lines[3], R"({"menu":"platform","open":false})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }));

    QTest::qWait(50);
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(runningTimers(), 0);
}

// The platform's menu of the app's menu: its entries with their shortcuts as the platform writes
// them and the app's icons, read by the probe; the entry chosen by keys runs once the menu has
// hidden, then the close; a window that goes with the menu open still tells the close once.
// A themed right-click menu (a task line's) draws its destructive entry in the red of its look,
// light and dark, its other entries in the theme's text colour; the highlighted entry keeps the
// theme's text colour on the highlight.
TEST_F(AppMenuWindow, AThemedMenuDrawsItsDestructiveEntryRed) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        show(dark);
        auto* menu = new ContextMenu(dark, &window_);
        styleContextMenu(*menu, content_);
        QAction* copy = menu->addAction(QStringLiteral("Copy link"));
        menu->addSeparator();
        QAction* remove = menu->addAction(QStringLiteral("Delete"));
        ContextMenu::markDestructive(*remove);
        menu->popup(window_.mapToGlobal(QPoint(40, 30)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        const QColor red = menu->destructiveColor();
        const QColor text = zyn::QuillaneTheme::of(content_).colorScheme().textPrimary;
        // How many pixels of the entry's row are near `colour`.
        const auto near = [&](QAction* action, const QColor& colour) {
            const QImage picture = menu->grab().toImage();
            const QRect row = menu->actionGeometry(action);
            int count = 0;
            for (int y = row.top(); y <= row.bottom(); ++y)
                for (int x = row.left(); x <= row.right(); ++x) {
                    const QColor p = picture.pixelColor(x, y);
                    count += std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) + std::abs(p.blue() - colour.blue()) < 60;
                }
            return count;
        };
        EXPECT_GT(near(remove, red), 15);
        EXPECT_EQ(near(copy, red), 0);
        EXPECT_GT(near(copy, text), 15);
        if (const QString dir = qEnvironmentVariable("QUILLANE_GRAB_DIR"); !dir.isEmpty())
            menu->grab().save(dir + (dark ? QStringLiteral("/themed-menu-destructive-dark.png") : QStringLiteral("/themed-menu-destructive-light.png")));
        menu->setActiveAction(remove);
        EXPECT_EQ(near(remove, red), 0);
        EXPECT_GT(near(remove, text), 15);
        delete menu;
    }
}

TEST_F(AppMenuWindow, ThePlatformsMenuListsTheEntriesAndRunsTheChoiceAfterItHides) {
    show(false);
    zyn::MenuActivator ctrlO;
    ctrlO.trigger = QStringLiteral("O");
    ctrlO.meta = true;
    auto submenu = std::make_shared<zyn::Menu>(
        ids_, std::vector<zyn::MenuElementPtr>{std::make_shared<zyn::MenuAction>(ids_, [this] { log_ << "work"; }, QStringLiteral("Work"))},
        QStringLiteral("Move to"));
    auto menu = std::make_shared<zyn::Menu>(
        ids_, std::vector<zyn::MenuElementPtr>{
                  std::make_shared<zyn::MenuAction>(ids_, [this] { log_ << "open"; }, QStringLiteral("Open"), ZynNativeIcons::link(), ctrlO),
                  submenu, std::make_shared<zyn::MenuSeparator>(ids_),
                  std::make_shared<zyn::MenuAction>(ids_, [this] { log_ << "delete"; }, QStringLiteral("Delete"), ZynNativeIcons::trash(),
                                                    std::nullopt, zyn::MenuActionAttributes{false, true})});
    QPointer<QMenu> popup = openPlatformContextMenu(content_, menu, window_.mapToGlobal(QPoint(40, 30)), [this] { log_ << "closed"; });
    ASSERT_TRUE(popup);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    const QList<QAction*> actions = popup->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Open\tCtrl+O"));
    // The app's icons, drawn (not an empty picture).
    for (int i : {0, 3}) {
        const QImage icon = actions[i]->icon().pixmap(QSize(16, 16)).toImage();
        int drawn = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) drawn += qAlpha(icon.pixel(x, y)) > 128;
        EXPECT_GT(drawn, 10) << "icon of entry " << i;
    }
    ASSERT_TRUE(actions[1]->menu());
    EXPECT_EQ(actions[1]->menu()->actions().front()->text(), QStringLiteral("Work"));
    EXPECT_TRUE(actions[2]->isSeparator());
    const kit::Json menus = probeOpenMenus(&window_);
    ASSERT_EQ(menus.size(), 1u) << menus.dump();
    EXPECT_EQ(menus[0]["kind"], "platform");
    EXPECT_EQ(menus[0]["items"][0]["title"], "Open");
    EXPECT_EQ(menus[0]["items"][0]["shortcut"], "Ctrl+O");
    EXPECT_EQ(menus[0]["items"][1]["kind"], "menu");
    EXPECT_EQ(menus[0]["items"][2]["kind"], "separator");
    EXPECT_TRUE(menus[0]["items"][3]["shortcut"].is_null());
    EXPECT_EQ(menus[0]["items"][3]["destructive"], true);
    EXPECT_EQ(menus[0]["items"][0]["destructive"], false);
    // "Delete" is drawn in the destructive red, title and icon, as the drawn menu draws it; "Open"
    // is not, and the highlighted "Delete" takes the highlight's colours.
    const auto redPixels = [&](QAction* action) {
        const QImage picture = popup->grab().toImage();
        const QRect row = popup->actionGeometry(action);
        int red = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                red += pixel.red() > 180 && pixel.green() < 120 && pixel.blue() < 120;
            }
        return red;
    };
    if (const QString dir = qEnvironmentVariable("QUILLANE_GRAB_DIR"); !dir.isEmpty()) popup->grab().save(dir + QStringLiteral("/platform-menu-destructive.png"));
    EXPECT_GT(redPixels(actions[3]), 20);
    EXPECT_EQ(redPixels(actions[0]), 0);
    // Down past the submenu and the separator to "Delete".
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    EXPECT_EQ(probeOpenMenus(&window_)[0]["items"][3]["selected"], true);
    EXPECT_EQ(redPixels(actions[3]), 0);
    QTest::keyClick(popup, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log_.size() == 2; }));
    EXPECT_EQ(log_, QStringList({"delete", "closed"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }));
    EXPECT_EQ(probeOpenMenus(&window_), kit::Json::array());
    // Nothing to show: no menu, no close.
    EXPECT_FALSE(openPlatformContextMenu(content_, nullptr, QPoint(), [this] { log_ << "closed"; }));

    log_.clear();
    auto* other = new QWidget;
    other->resize(200, 100);
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other));
    popup = openPlatformContextMenu(other, menu, other->mapToGlobal(QPoint(10, 10)), [this] { log_ << "closed"; });
    ASSERT_TRUE(popup);
    delete other;
    EXPECT_TRUE(popup.isNull()) << "the menu goes with its window";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !log_.isEmpty(); }));
    QTest::qWait(20);
    EXPECT_EQ(log_, QStringList({"closed"}));
}

// Rows with the app's context menus in a window, where the platform has menus of its own.
class ZynContextMenuWidgetTest : public ::testing::Test {
protected:
    ZynContextMenuWidgetTest() : ids(zyn::MenuIds::of(native.engine())) {
        qunsetenv("QUILLANE_CONTEXT_MENUS");
        native.serve(zyn::kMenuManagerChannel, {{"newContext", [](const panecraft::MethodCall&) { return Value(ValueMap{{"platformMenus", true}}); }},
                                                {"registerMenu", [](const panecraft::MethodCall&) { return Value(1); }},
                                                {"showContextMenu", [](const panecraft::MethodCall&) { return Value(ValueMap{{"itemSelected", false}}); }}});
        window.resize(500, 300);
        layout = new QVBoxLayout(&window);
    }
    // A row titled `title` whose menu holds one item of the same title, running `run`.
    std::pair<QLabel*, ZynContextMenuWidget*> addRow(const QString& title, std::function<void()> run = [] {}) {
        zyn::MenuIds* menuIds = &ids;
        zyn::ContextMenuWidget::MenuProvider provider = [menuIds, title, run](std::shared_ptr<zyn::MenuRequest>) -> QCoro::Task<std::shared_ptr<const zyn::Menu>> {
            co_return std::make_shared<zyn::Menu>(
                *menuIds, std::vector<zyn::MenuElementPtr>{std::make_shared<zyn::MenuAction>(*menuIds, run, title, ZynNativeIcons::trash())});
        };
        auto* label = new QLabel(title);
        label->setMinimumHeight(40);
        auto* view = new ZynContextMenuWidget(native.engine(), label, provider, nullptr);
        layout->addWidget(view);
        return {label, view};
    }
    // The drawn menus in the window: titled by their first item, with whether each fades out.
    QStringList menus() const {
        QStringList out;
        for (DrawnMenu* drawn : window.findChildren<DrawnMenu*>())
            out << drawn->menuAt(0).children().front()->title().value_or(QString()) + (drawn->isHiding() ? " (fading)" : "");
        out.sort();
        return out;
    }

    zyn::testing::NativeSide native;
    zyn::MenuIds& ids;
    QWidget window;
    QVBoxLayout* layout = nullptr;
};

// The same rows where QUILLANE_CONTEXT_MENUS=drawn asks for the drawn menus.
class DrawnZynContextMenuWidgetTest : public ZynContextMenuWidgetTest {
protected:
    DrawnZynContextMenuWidgetTest() { qputenv("QUILLANE_CONTEXT_MENUS", "drawn"); }
    ~DrawnZynContextMenuWidgetTest() override { qunsetenv("QUILLANE_CONTEXT_MENUS"); }
};

// A right click on a view with the app's context menu, where the platform has menus of its own:
// the platform shows the menu at the click, and nothing is drawn in the window.
TEST_F(ZynContextMenuWidgetTest, ARightClickShowsThePlatformsMenuWhereThePlatformHasMenus) {
    QLabel* label = addRow(QStringLiteral("Delete")).first;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mousePress(label, Qt::RightButton, {}, QPoint(20, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !native.callsOf(zyn::kMenuManagerChannel, "showContextMenu").empty(); }));
    QTest::mouseRelease(label, Qt::RightButton, {}, QPoint(20, 10));
    const auto shows = native.callsOf(zyn::kMenuManagerChannel, "showContextMenu");
    ASSERT_EQ(shows.size(), 1u);
    const QPoint at = label->mapToGlobal(QPoint(20, 10));
    const ValueMap* argument = shows[0].arguments.as_map();
    ASSERT_TRUE(argument);
    EXPECT_EQ(*argument->find_key("menuHandle"), Value(1));
    EXPECT_EQ(*argument->find_key("location"), Value(ValueMap{{"x", double(at.x())}, {"y", double(at.y())}}));
    EXPECT_EQ(window.findChild<DrawnMenu*>(), nullptr);
}

// Under QUILLANE_CONTEXT_MENUS=drawn the menu is drawn in the window, with the app's icons, and
// the platform is not asked to show one.
TEST_F(DrawnZynContextMenuWidgetTest, ARightClickOpensTheDrawnMenuWhenItIsAskedFor) {
    QStringList ran;
    QLabel* label = addRow(QStringLiteral("Delete"), [&ran] { ran << "delete"; }).first;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mousePress(label, Qt::RightButton, {}, QPoint(20, 10));
    DrawnMenu* drawn = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (drawn = window.findChild<DrawnMenu*>()) != nullptr; }));
    EXPECT_EQ(drawn->objectName(), QStringLiteral("drawnContextMenu"));
    QPointer<DrawnMenu> guard(drawn);
    QTest::mouseRelease(label, Qt::RightButton, {}, QPoint(20, 10));
    ASSERT_TRUE(guard);
    EXPECT_FALSE(guard->isHiding());
    ASSERT_EQ(guard->levels(), 1);
    EXPECT_EQ(drawn->panel(0).rect.topLeft(), QPointF(label->mapTo(&window, QPoint(20, 10))));
    EXPECT_TRUE(drawn->panel(0).hasIcons);
    QTest::keyClick(drawn, Qt::Key_Down);
    QTest::keyClick(drawn, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }));
    EXPECT_EQ(ran, QStringList({"delete"}));
    EXPECT_TRUE(native.callsOf(zyn::kMenuManagerChannel, "showContextMenu").empty());
}

// Two rows with their own menus. A secondary click on the second row while the first row's menu
// fades out opens the second row's menu at once. A row whose view goes while its menu fades out
// leaves the menu to end by itself.
TEST_F(DrawnZynContextMenuWidgetTest, AMenuFadingOutNeitherBlocksTheNextNorOutlivesItsRowBadly) {
    auto [first, firstView] = addRow(QStringLiteral("First"));
    auto [second, secondView] = addRow(QStringLiteral("Second"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mousePress(first, Qt::RightButton, {}, QPoint(20, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menus() == QStringList({"First"}); })) << menus().join(", ").toStdString();
    QTest::mouseRelease(first, Qt::RightButton, {}, QPoint(20, 10));
    // Outside the open menu, on the second row.
    QTest::mousePress(second, Qt::RightButton, {}, QPoint(20, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return menus().contains("Second"); })) << "the second row's menu opens: " << menus().join(", ").toStdString();
    QTest::mouseRelease(second, Qt::RightButton, {}, QPoint(20, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menus() == QStringList({"Second"}); })) << menus().join(", ").toStdString();
    EXPECT_TRUE(secondView->isMenuOpen()) << "the first menu's end leaves the second one open";
    EXPECT_FALSE(firstView->isMenuOpen());

    // Escape starts the fade; the row's view goes meanwhile; the menu ends on its own.
    QPointer<DrawnMenu> fading(window.findChild<DrawnMenu*>());
    ASSERT_TRUE(fading);
    QTest::keyClick(fading, Qt::Key_Escape);
    ASSERT_TRUE(fading && fading->isHiding());
    delete secondView;
    ASSERT_TRUE(QTest::qWaitFor([&] { return fading.isNull(); }));
    EXPECT_TRUE(menus().isEmpty());
    // The first row opens its menu again.
    QTest::mousePress(first, Qt::RightButton, {}, QPoint(20, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return menus() == QStringList({"First"}); })) << menus().join(", ").toStdString();
    QTest::mouseRelease(first, Qt::RightButton, {}, QPoint(20, 10));
}

}  // namespace
}  // namespace quillane
