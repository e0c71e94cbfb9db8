/*
 * Checks the main window's page and the port through which the application controls that window.
 * The page takes its background from the theme provided on its host, and is judged by the pixels
 * of a grabbed image. The port is run against a played shell: the tests send it window events and
 * scripted answers, then compare the port's getters and the order of the calls the shell received.
 */
#include "ui/quillane/di/run_app/main_window.h"

#include "ui/panecraft/tests/played_shell.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QDir>
#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using panecraft::Value;
using panecraft::ValueMap;

TEST(RootPageTest, FillsItselfWithTheBackgroundOfItsWindowsThemeInLightAndDark) {
    const QString folder = QDir::tempPath() + "/quillane-grabs";
    QDir().mkpath(folder);
    for (auto theme : {zyn::InterfaceTheme::light, zyn::InterfaceTheme::dark}) {
        const bool dark = theme == zyn::InterfaceTheme::dark;
        QWidget host;
        host.resize(640, 400);
        auto* layout = new QVBoxLayout(&host);
        // With no margins the page covers the whole host, so the points checked near the corners
        // belong to the page too.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* page = new RootPage(&host);
        layout->addWidget(page);
        const zyn::QuillaneThemeData data = zyn::themeFor(theme, zyn::Brightness::light);
        zyn::QuillaneTheme::provide(&host, data);
        host.show();
        const QImage grab = host.grab().toImage();
        // The saved picture is only for looking at. The checks below use the image in memory, so a
        // failed save changes nothing.
        grab.save(folder + (dark ? "/root_page_dark.png" : "/root_page_light.png"));
        const QColor expected = data.colorScheme().background;
        // One comparison serves both rounds: the light background must equal this colour and the
        // dark one must not. It guards against both themes giving the same palette.
        EXPECT_EQ(expected.rgba() == 0xFFFAFAFC, !dark) << "the light page is the light palette's";
        for (QPoint p : {QPoint(1, 1), QPoint(320, 200), QPoint(638, 398)}) EXPECT_EQ(grab.pixelColor(p), expected) << p.x() << "," << p.y();
        // A new theme repaints the page.
        zyn::QuillaneTheme::provide(&host, zyn::themeFor(dark ? zyn::InterfaceTheme::light : zyn::InterfaceTheme::dark, zyn::Brightness::light));
        // No repaint is asked for here. Providing the other theme has to be enough for the next
        // grab to differ.
        EXPECT_NE(host.grab().toImage().pixelColor(320, 200), expected);
    }
}

class LocalWindowPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager_ = &panecraft::client::WindowManager::of(shell_.engine());
        // Has to finish before the next line, which builds the port on the manager's current
        // window.
        panecraft::client::run(manager_->initialize());
        port_ = std::make_unique<LocalWindowPort>(manager_->currentWindow());
    }
    static Value geometry(double x, double y, double w, double h) {
        panecraft::client::Geometry g;
        g.contentOrigin = QPointF(x, y);
        g.contentSize = QSizeF(w, h);
        return g.toValue();
    }
    panecraft::client::ShellSide shell_;
    panecraft::client::WindowManager* manager_ = nullptr;
    // Declared last so that it is destroyed first, while the manager and the shell it uses still
    // exist.
    std::unique_ptr<LocalWindowPort> port_;
};

TEST_F(LocalWindowPortTest, GettersReadWhatWasSetTheShellsEventsAndTheRestoredGeometry) {
    int changes = 0;
    port_->onGeometryChanged([&] {
        ++changes;
        // Holds for every call of this listener. The restore further down sets 900 x 600, so it
        // must update the cache without calling the listener.
        EXPECT_EQ(port_->contentSize(), QSize(700, 500)) << "the cache is current when the listener runs";
    });
    port_->setContentSize(QSize(1280, 720));
    // Read back without running any events: the setter updates the cached size itself. It doesn't
    // call the listener either, as the count is still 1 after the shell's event.
    EXPECT_EQ(port_->contentSize(), QSize(1280, 720));
    shell_.notify(5, "event:Window.geometryChanged", geometry(100, 50, 700, 500));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(port_->contentGeometry(), QRect(100, 50, 700, 500));
    // The screen holding the window gives the work area; the handshake's screen is 1280 x 800.
    EXPECT_EQ(port_->workAreaSize(), QSize(1280, 770));
    // At x = 5000 the window lies beyond the 1280-wide screen, so no screen holds it and the work
    // area is empty. The size stays 700 x 500 to suit the listener's check.
    shell_.notify(5, "event:Window.geometryChanged", geometry(5000, 50, 700, 500));
    EXPECT_EQ(port_->workAreaSize(), QSize(0, 0)) << "a window on no known screen";

    // Set before the restore, because the port asks the shell for the geometry afterwards and
    // caches that answer.
    shell_.answers["Window.getGeometry"] = [](const Value&) { return Value(ValueMap{{"result", geometry(30, 40, 900, 600)}}); };
    panecraft::client::run(port_->restorePositionFromString("saved"));
    EXPECT_EQ(port_->contentGeometry(), QRect(30, 40, 900, 600));
    const auto restores = shell_.callsOf("Window.restorePositionFromString");
    ASSERT_EQ(restores.size(), 1u);
    EXPECT_EQ(panecraft::client::entry(restores[0], "arguments"), Value("saved"));

    EXPECT_EQ(port_->fullScreen(), BoolTransition::no);
    shell_.notify(5, "event:Window.stateFlagsChanged",
                  ValueMap{{"maximized", "no"}, {"minimized", "no"}, {"fullScreen", "yesToNo"}, {"active", true}});
    // The transition is kept as it was sent and not reduced to a plain "no".
    EXPECT_EQ(port_->fullScreen(), BoolTransition::yesToNo);

    // Commands reach the shell in the order given.
    shell_.order.clear();
    // The minimum size goes out as a "Window.setGeometry" call, which is why that name stands
    // second in the expected order.
    port_->setTitle("Quillane");
    port_->setMinContentSize(QSize(550, 540));
    port_->show();
    port_->activate();
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(shell_.order, (std::vector<std::string>{"Window.setTitle", "Window.setGeometry", "Window.show", "Window.activate"}));
}

TEST_F(LocalWindowPortTest, TheWindowsEventsSkipAPortThatWent) {
    port_.reset();
    // The listeners of a port that went are skipped.
    shell_.notify(5, "event:Window.geometryChanged", geometry(1, 2, 3, 4));
    // A new port on the same window still gets its events, so the port that went has not cut the
    // window off.
    port_ = std::make_unique<LocalWindowPort>(manager_->currentWindow());
    shell_.notify(5, "event:Window.geometryChanged", geometry(1, 2, 300, 400));
    EXPECT_EQ(port_->contentSize(), QSize(300, 400));
}

}  // namespace
}  // namespace quillane
