/*
 * Fills the widget with one flat colour chosen by the platform's brightness and repaints when that
 * brightness changes.
 */
#include "ui/quillane/ui/app/splash_screen.h"

#include "ui/zyn_design/src/theme/platform_brightness.h"

#include <QPainter>

namespace quillane {

SplashScreen::SplashScreen(zyn::PlatformBrightness* brightness, QWidget* parent) : QWidget(parent), brightness_(brightness) {
    setObjectName(QStringLiteral("splashScreen"));
    if (brightness_) connect(brightness_, &zyn::PlatformBrightness::brightnessChanged, this, [this] { update(); });
}

void SplashScreen::paintEvent(QPaintEvent*) {
    // Without a brightness object, or once it is destroyed and the QPointer reads null, the light
    // colour is used.
    const bool dark = brightness_ && brightness_->brightness() == zyn::Brightness::dark;
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(dark ? 0xFF232233 : 0xFFFAFAFC));
}

}  // namespace quillane
