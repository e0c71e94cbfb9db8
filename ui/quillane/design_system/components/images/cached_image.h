#pragma once

#include "kit/widgets/animated_value.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillane {

enum class ImageFit { cover, contain, fill };

// Draws `image` into `rect` by `fit`, centred, with low filter quality.
void paintImageFitted(QPainter& painter, const QRectF& rect, const QImage& image, ImageFit fit);

// A remote picture, loaded through the engine's image cache (provideImageCache) or, for
// HttpImage, fetched without the disk. While loading it shows the placeholder; when the image
// arrives the placeholder fades out over 600 ms (ease-out) and the image fades in over 250 ms
// (ease-in). On a failure the cached copy is evicted first (so the next display downloads
// again), then the error placeholder shows, or nothing (a zero-size box).
class RemoteImage : public QWidget {
    Q_OBJECT
public:
    using WidgetFactory = std::function<QWidget*()>;
    using ImageBuilder = std::function<void(QPainter&, const QRectF&, const QImage&)>;
    enum class Phase { loading, loaded, failed };

    struct Props {
        QString url;
        WidgetFactory placeholder;
        WidgetFactory errorPlaceholder;
        ImageFit fit = ImageFit::cover;
        std::optional<double> width, height;
        ImageBuilder imageBuilder;  // none: the image drawn by `fit`
    };

    void setProps(Props props);
    const Props& props() const { return props_; }
    Phase phase() const { return phase_; }
    const QImage& image() const { return image_; }
    // How often the image was fitted to a size (once per size, fit and image).
    int fittedRenders() const { return fittedRenders_; }
    QWidget* shownPlaceholder() const { return placeholder_; }
    double imageOpacity() const { return imageOpacity_.value(); }

    QSize sizeHint() const override;

protected:
    RemoteImage(Props props, bool cached, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void loaded(QImage image);
    void failed();
    void setPlaceholder(QWidget* widget);

    Props props_;
    bool cached_;
    Phase phase_ = Phase::loading;
    bool started_ = false;
    int generation_ = 0;
    QImage image_;
    // The image fitted to the box, kept for the size (device pixels) and fit it was made for,
    // so a paint only draws it.
    QPixmap fitted_;
    QSize fittedFor_;
    ImageFit fittedFit_ = ImageFit::cover;
    int fittedRenders_ = 0;
    QPointer<QWidget> placeholder_;
    QPointer<QWidget> fadingPlaceholder_;
    kit::AnimatedValue<double> imageOpacity_;
    kit::AnimatedValue<double> placeholderOpacity_;
};

// A network image drawn through the engine's image cache.
class CachedImage final : public RemoteImage {
    Q_OBJECT
public:
    explicit CachedImage(Props props, QWidget* parent = nullptr) : RemoteImage(std::move(props), true, parent) {}
};

// An image fetched over HTTP with no disk cache; on error an empty zero-size box.
class HttpImage final : public RemoteImage {
    Q_OBJECT
public:
    explicit HttpImage(Props props, QWidget* parent = nullptr) : RemoteImage(std::move(props), false, parent) {}
};

}  // namespace quillane
