#pragma once

// The page's cover picture in the card row's hero panel, drawn with rounded corners and
// covering its box. When the URL changes, the new picture slides in from the right (30 px,
// 500 ms, ease) while the old one slides away and fades (200 ms, ease-in).

#include "kit/widgets/animated_value.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quillane {

class HeroImage final : public QWidget {
public:
    explicit HeroImage(QWidget* parent = nullptr);
    ~HeroImage() override;

    // None shows nothing.
    void setUrl(std::optional<QString> url);
    const std::optional<QString>& url() const { return url_; }
    // The decoded picture of the current URL (null while loading or after a failure).
    const QImage& image() const { return image_; }
    bool isSwitching() const { return in_.isAnimating() || out_.isAnimating(); }
    // Told whenever image() changes (a new URL, or its picture decoded).
    void setOnImageChanged(std::function<void()> onChanged) { onImageChanged_ = std::move(onChanged); }

    static constexpr double kCornerRadius = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void load();

    std::optional<QString> url_;
    QImage image_, leaving_;
    // Each picture scaled to the box once per size.
    struct Fitted {
        qint64 key = 0;
        QImage image;
    };
    Fitted imageFitted_, leavingFitted_;
    int generation_ = 0;
    // Set while the URL waits for a window with an image cache.
    bool pending_ = false;
    kit::AnimatedValue<double> in_, out_;
    std::function<void()> onImageChanged_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
