/*
 * Fetches a picture by URL in a coroutine and swaps it in for a placeholder widget. The
 * constructor, showEvent() and setProps() can all call load(), which starts at most one fetch for
 * each URL set and does nothing until a cache can be found. The result goes to loaded() or
 * failed(), unless generation_ shows that a newer fetch has begun. From then on paintEvent() draws
 * the picture from a pixmap kept for the current size and fit.
 */
#include "ui/quillane/design_system/components/images/cached_image.h"

#include "kit/widgets/window_context.h"
#include "ui/quillane/design_system/components/images/image_cache_scope.h"
#include "ui/zyn_image_cache/image_cache_service.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

namespace quillane {

// With `fill` neither branch below runs, so the whole image is stretched over the box.
void paintImageFitted(QPainter& painter, const QRectF& rect, const QImage& image, ImageFit fit) {
    if (image.isNull() || rect.isEmpty()) return;
    const QSizeF source = image.size();
    QRectF target = rect;
    QRectF from(QPointF(0, 0), source);
    if (fit == ImageFit::contain) {
        const QSizeF scaled = source.scaled(rect.size(), Qt::KeepAspectRatio);
        // A 200 × 100 image in a 40 × 40 box becomes 40 × 20, placed 10 below the top.
        target = QRectF(rect.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
    } else if (fit == ImageFit::cover) {
        // The part of the image with the box's proportions, centred.
        const QSizeF part = rect.size().scaled(source, Qt::KeepAspectRatio);
        // For a 200 × 100 image and a 40 × 40 box the part is 100 × 100, taken from x = 50.
        from = QRectF(QPointF((source.width() - part.width()) / 2, (source.height() - part.height()) / 2), part);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image, from);
    painter.restore();
}

RemoteImage::RemoteImage(Props props, bool cached, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), cached_(cached),
      imageOpacity_(this, 250, kit::curves::easeIn(), [this] { update(); }),
      placeholderOpacity_(this, 600, kit::curves::easeOut(), [this] {
          // The QPointer turns null once the old placeholder is deleted, so a later tick does
          // nothing.
          if (!fadingPlaceholder_) return;
          if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(fadingPlaceholder_->graphicsEffect())) {
              effect->setOpacity(placeholderOpacity_.value());
          }
          if (!placeholderOpacity_.isAnimating()) fadingPlaceholder_->deleteLater();
      }) {
    imageOpacity_.setTarget(0);
    placeholderOpacity_.setTarget(1);
    setAttribute(Qt::WA_NoSystemBackground);
    if (props_.placeholder) setPlaceholder(props_.placeholder());
    // Started once the widget sits in its window (the cache is found through its ancestors).
    if (parent) load();
}

// With the same URL the picture and its phase stay and the new props are just painted; a new URL
// starts again from the loading phase.
void RemoteImage::setProps(Props props) {
    const bool urlChanged = props.url != props_.url;
    props_ = std::move(props);
    updateGeometry();
    if (!urlChanged) {
        update();
        return;
    }
    phase_ = Phase::loading;
    image_ = QImage();
    fitted_ = QPixmap();
    // failed() may have fixed the size at 0 × 0, which would keep the next picture invisible.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    imageOpacity_.jumpTo(0);
    setPlaceholder(props_.placeholder ? props_.placeholder() : nullptr);
    started_ = false;
    load();
}

QSize RemoteImage::sizeHint() const {
    if (props_.width && props_.height) return QSize(int(std::ceil(*props_.width)), int(std::ceil(*props_.height)));
    QSize natural;
    if (phase_ == Phase::loaded) natural = image_.size();
    else if (placeholder_) natural = placeholder_->sizeHint();
    if (props_.width) natural.setWidth(int(std::ceil(*props_.width)));
    if (props_.height) natural.setHeight(int(std::ceil(*props_.height)));
    // A default QSize is -1 × -1, so a side that is still unknown becomes 0.
    return natural.expandedTo(QSize(0, 0));
}

void RemoteImage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    load();
}

void RemoteImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (placeholder_) placeholder_->setGeometry(rect());
    if (fadingPlaceholder_) fadingPlaceholder_->setGeometry(rect());
}

// Takes ownership of `widget` by making it a child and deletes the previous placeholder; null just
// clears it.
void RemoteImage::setPlaceholder(QWidget* widget) {
    if (placeholder_) placeholder_->deleteLater();
    placeholder_ = widget;
    if (!widget) return;
    widget->setParent(this);
    widget->setGeometry(rect());
    widget->show();
    updateGeometry();
}

void RemoteImage::load() {
    if (started_) return;
    const auto service = imageCacheAt(this);
    // started_ is still false here, so the next showEvent() tries again.
    if (!service) return;  // not in a window with a cache yet
    started_ = true;
    const int generation = ++generation_;
    // Everything is passed as a parameter, because a coroutine copies its parameters into its
    // frame, while captures would be gone with this local lambda.
    auto run = [](QPointer<RemoteImage> self, std::shared_ptr<zyn::ImageCacheService> service, QString url, bool cached,
                  int generation) -> QCoro::Task<> {
        std::optional<QImage> image;
        try {
            if (cached) image = co_await service->imageForUrl(url);
            else image = co_await service->imageWithoutCache(url);
        } catch (...) {
        }
        // Outside the handler because co_await is not allowed in a catch block. It runs before the
        // check below, so a stale fetch evicts its URL too.
        if (!image && cached) co_await service->evictFromCache(url);
        // The widget may have been destroyed, or given another URL, while the fetch was suspended.
        if (!self || self->generation_ != generation) co_return;
        if (image) self->loaded(std::move(*image));
        else self->failed();
    };
    kit::WindowContext::of(this).startDetached(run(QPointer<RemoteImage>(this), service, props_.url, cached_, generation));
}

void RemoteImage::loaded(QImage image) {
    phase_ = Phase::loaded;
    image_ = std::move(image);
    fitted_ = QPixmap();
    if (placeholder_) {
        // Moved out of placeholder_, so a later setPlaceholder() does not delete it in the middle
        // of its fade. As a child widget it is drawn above the image.
        fadingPlaceholder_ = placeholder_;
        placeholder_ = nullptr;
        auto* effect = new QGraphicsOpacityEffect(fadingPlaceholder_);
        fadingPlaceholder_->setGraphicsEffect(effect);
        placeholderOpacity_.jumpTo(1);
        placeholderOpacity_.setTarget(0);
    }
    imageOpacity_.setTarget(1);
    updateGeometry();
    update();
}

void RemoteImage::failed() {
    phase_ = Phase::failed;
    setPlaceholder(cached_ && props_.errorPlaceholder ? props_.errorPlaceholder() : nullptr);
    if (!placeholder_) {
        // Nothing to show: an empty box that takes no room.
        if (!props_.width && !props_.height) setFixedSize(0, 0);
    }
    updateGeometry();
    update();
}

void RemoteImage::paintEvent(QPaintEvent*) {
    if (phase_ != Phase::loaded) return;
    QPainter painter(this);
    painter.setOpacity(imageOpacity_.value());
    if (props_.imageBuilder) {
        props_.imageBuilder(painter, rect(), image_);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (pixels.isEmpty()) return;
    // loaded() and setProps() reset fitted_, so a new image is always fitted again. At a ratio of
    // 1.5 a 40 × 40 box gets a 60 × 60 pixmap, still painted in 40 × 40 coordinates.
    if (fitted_.isNull() || fittedFor_ != pixels || fittedFit_ != props_.fit) {
        fitted_ = QPixmap(pixels);
        fitted_.setDevicePixelRatio(ratio);
        fitted_.fill(Qt::transparent);
        QPainter fitting(&fitted_);
        paintImageFitted(fitting, QRectF(QPointF(0, 0), QSizeF(size())), image_, props_.fit);
        fittedFor_ = pixels;
        fittedFit_ = props_.fit;
        ++fittedRenders_;
    }
    painter.drawPixmap(QPointF(0, 0), fitted_);
}

}  // namespace quillane

#include "moc_cached_image.cpp"
