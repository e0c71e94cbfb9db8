#pragma once

// The splash: the whole window in the background colour of the platform's brightness
// (0xFFFAFAFC light, 0xFF232233 dark), whatever the chosen theme.

#include <QPointer>
#include <QWidget>

namespace zyn {
class PlatformBrightness;
}  // namespace zyn

namespace quillane {

class SplashScreen final : public QWidget {
public:
    explicit SplashScreen(zyn::PlatformBrightness* brightness, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<zyn::PlatformBrightness> brightness_;
};

}  // namespace quillane
