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
    // The decoded picture of the current URL (null while loading or after a failure), decoded
    // just large enough to cover the panel, and decoded again when the panel's size changes.
    const QImage& image() const { return image_; }
    bool isSwitching() const { return in_.isAnimating() || out_.isAnimating(); }
    // Told whenever image() changes (a new URL, or its picture decoded).
    void setOnImageChanged(std::function<void()> onChanged) { onImageChanged_ = std::move(onChanged); }

    static constexpr double kCornerRadius = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    // The current URL's picture decoded again for the panel's new size, shown without sliding.
    void refit();
    // Asks the window's image cache for the current URL's picture covering the panel; `arrived`
    // takes it (null after a failure), unless another URL was asked for meanwhile.
    void decode(std::function<void(QImage)> arrived);
    // The box (device pixels) a picture must cover: the panel's.
    QSize coverBox() const;

    std::optional<QString> url_;
    QImage image_, leaving_;
    // Each picture scaled to the box once per size.
    struct Fitted {
        qint64 key = 0;
        QImage image;
    };
    Fitted imageFitted_, leavingFitted_;
    int generation_ = 0;
    // Set while the URL waits for a window with an image cache, or for the panel to be shown.
    bool pending_ = false;
    // The box the picture was last asked for at, and whether that decode is running.
    QSize asked_;
    bool decoding_ = false;
    kit::AnimatedValue<double> in_, out_;
    std::function<void()> onImageChanged_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
