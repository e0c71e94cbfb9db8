#include "kit/async/fake_clock.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/light_switch/light_switch.h"
#include "ui/zyn_utils/host_platform.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using namespace std::chrono_literals;

// A switch on a themed 400 x 700 (portrait) window with a field inside that enables it.
class LightSwitchTest : public ::testing::TestWithParam<Brightness> {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    QWidget* field = nullptr;
    LightSwitch* lightSwitch = nullptr;
    int presses = 0;
    int builds = 0;

    void SetUp() override {
        QuillaneTheme::provide(&window, themeFor(std::nullopt, GetParam()));
        window.resize(400, 700);
        field = new QWidget(&window);
        field->setGeometry(20, 100, 360, 40);
    }
    const char* name() const { return GetParam() == Brightness::dark ? "dark" : "light"; }
    LightSwitchActionsBuilder doneBuilder() {
        return [this](QWidget*) -> QWidget* {
            ++builds;
            return new LightSwitchDoneAction([this] { ++presses; });
        };
    }
    void place(double safeTop = 0) {
        lightSwitch = new LightSwitch(&window, safeTop);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void frame() { kit::WindowContext::of(&window).scheduler().runFrame(); }
};

TEST_P(LightSwitchTest, DesktopEnableStoresTheActionsAfterTheFrameWithoutAnOverlay) {
    place();
    int changes = 0;
    LightSwitch::depend(field, [&] { ++changes; });
    const LightSwitchData* data = LightSwitch::maybeOf(field);
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->isEnabled);
    EXPECT_FALSE(data->actionsBuilder);

    data->enable(field, doneBuilder());
    EXPECT_FALSE(lightSwitch->isEnabled());  // only after the current frame
    EXPECT_TRUE(kit::WindowContext::of(&window).scheduler().hasScheduledFrame());
    frame();
    data = LightSwitch::maybeOf(field);
    EXPECT_TRUE(data->isEnabled);
    EXPECT_TRUE(data->actionsBuilder);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lightSwitch->overlayEntry(), nullptr);  // the toolbars offer the actions on the desktop
    EXPECT_EQ(builds, 0);

    data->disable();
    EXPECT_FALSE(LightSwitch::maybeOf(field)->isEnabled);
    EXPECT_EQ(changes, 2);
    // Off already: nothing happens, nobody hears of it.
    LightSwitch::maybeOf(field)->disable();
    EXPECT_EQ(changes, 2);
}

TEST_P(LightSwitchTest, MobileOverlayFadesTheActionsInAtTheRightEdgeAndOutAfterDisable) {
    HostPlatformScope iOS({.isIOS = true});
    place(44);
    LightSwitch::maybeOf(field)->enable(field, doneBuilder());
    frame();
    ASSERT_TRUE(lightSwitch->isEnabled());
    QWidget* entry = lightSwitch->overlayEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(builds, 1);
    auto* host = qobject_cast<kit::OverlayHost*>(entry->parentWidget());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host, &kit::WindowContext::of(&window).overlay());

    // Fades in along the switch curve over the driver's duration.
    const kit::Curve curve = kit::Curve::cubic(0.74, 0.08, 0.25, 0.93);
    auto fading = [&] { return qobject_cast<const kit::TransformEffect*>(entry->graphicsEffect()); };
    clock.advance(100ms);
    ASSERT_NE(fading(), nullptr);
    EXPECT_NEAR(fading()->opacity(), curve.transform(lightSwitch->driver().value()), 1e-9);
    EXPECT_GT(fading()->opacity(), 0.0);
    EXPECT_LT(fading()->opacity(), 1.0);
    clock.advance(150ms);
    // Faded in, it draws as itself: no picture of it at full opacity.
    EXPECT_EQ(fading(), nullptr);
    ASSERT_TRUE(entry->isVisible());
    // At the right edge, 10 above the top safe area.
    EXPECT_EQ(entry->geometry().right(), host->width() - 1);
    EXPECT_EQ(entry->y(), 34);
    EXPECT_GT(entry->width(), 20);

    // The window in its theme's background with the overlay's entry drawn where it sits.
    QImage withOverlay(window.size(), QImage::Format_ARGB32);
    withOverlay.fill(QuillaneTheme::of(&window).colorScheme().background);
    {
        QPainter painter(&withOverlay);
        auto* done = entry->findChild<LightSwitchDoneAction*>();
        ASSERT_NE(done, nullptr);
        done->render(&painter, done->mapTo(&window, QPoint(0, 0)), QRegion(), QWidget::DrawChildren);
    }
    withOverlay.save(QStringLiteral("/tmp/light-switch-overlay-%1.png").arg(name()));

    // The actions react to the pointer.
    EXPECT_EQ(host->geometry(), window.rect());
    EXPECT_EQ(entry->mapTo(&window, QPoint(entry->width(), 0)).x(), 400);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, entry->mapTo(&window, entry->rect().center()));
    clock.advance(500ms);
    EXPECT_EQ(presses, 1);

    // Off: the actions fade out, and the entry goes once they are gone.
    QPointer<QWidget> guard(entry);
    LightSwitch::maybeOf(field)->disable();
    EXPECT_FALSE(lightSwitch->isEnabled());
    clock.advance(100ms);
    EXPECT_EQ(lightSwitch->overlayEntry(), entry);
    ASSERT_NE(fading(), nullptr);
    EXPECT_GT(fading()->opacity(), 0.0);
    EXPECT_LT(fading()->opacity(), 1.0);
    clock.advance(150ms);
    EXPECT_EQ(lightSwitch->overlayEntry(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_P(LightSwitchTest, EnablingAgainReplacesTheEntryAndAGoneSwitchDoesNothing) {
    HostPlatformScope android({.isAndroid = true});
    place();
    LightSwitch::maybeOf(field)->enable(field, doneBuilder());
    frame();
    QPointer<QWidget> first = lightSwitch->overlayEntry();
    ASSERT_TRUE(first);
    LightSwitch::maybeOf(field)->enable(field, doneBuilder());
    frame();
    EXPECT_NE(lightSwitch->overlayEntry(), first.data());
    EXPECT_NE(lightSwitch->overlayEntry(), nullptr);
    EXPECT_EQ(builds, 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    // A switch destroyed between the request and the frame: the scheduled work does nothing, and
    // its entry goes with it.
    QPointer<QWidget> second = lightSwitch->overlayEntry();
    LightSwitch::maybeOf(field)->enable(field, doneBuilder());
    delete lightSwitch;
    frame();
    clock.advance(300ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(builds, 2);
}

TEST_P(LightSwitchTest, MobileEnableForAFieldGoneBeforeTheFrameStops) {
    HostPlatformScope iOS({.isIOS = true});
    place();
    LightSwitch::maybeOf(field)->enable(field, doneBuilder());
    delete field;  // no overlay above it any more
    frame();
    EXPECT_FALSE(lightSwitch->isEnabled());
    EXPECT_EQ(lightSwitch->overlayEntry(), nullptr);
    EXPECT_EQ(builds, 0);
}

INSTANTIATE_TEST_SUITE_P(Themes, LightSwitchTest, testing::Values(Brightness::light, Brightness::dark));

}  // namespace
}  // namespace zyn
