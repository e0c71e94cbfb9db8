#include "ui/quillane/ui/common/cover_image/hero_image.h"

#include "kit/async/detached.h"
#include "kit/widgets/curves.h"
#include "ui/quillane/design_system/components/images/image_cache_scope.h"
#include "ui/zyn_image_cache/image_cache_service.h"

#include <qcoro/qcorotask.h>

#include <QPainter>
#include <QPainterPath>

#include <exception>

namespace quillane {

namespace {

constexpr double kSlide = 30;

// The picture scaled smoothly to cover `size` (device pixels), centred and cropped.
QImage coverScaled(const QImage& image, QSize size) {
    if (image.isNull() || size.isEmpty()) return {};
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(), size.height());
}

}  // namespace

HeroImage::HeroImage(QWidget* parent)
    : QWidget(parent), in_(this, 500, kit::curves::ease(), [this] { update(); }), out_(this, 200, kit::curves::easeIn(), [this] { update(); }) {
    setObjectName(QStringLiteral("heroImage"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    in_.jumpTo(1);
    out_.jumpTo(1);
}

HeroImage::~HeroImage() { *alive_ = false; }

void HeroImage::setUrl(std::optional<QString> url) {
    if (url == url_) return;
    url_ = std::move(url);
    leaving_ = image_;
    image_ = QImage();
    out_.jumpTo(0);
    out_.setTarget(1);
    load();
    update();
    if (onImageChanged_) onImageChanged_();
}

void HeroImage::load() {
    ++generation_;
    pending_ = false;
    decoding_ = false;
    if (!url_) return;
    // Hidden, the panel has no size of its own yet: the picture is decoded once it is shown.
    if (!imageCacheAt(this) || !isVisible()) {
        pending_ = true;
        return;
    }
    decode([this](QImage image) {
        image_ = std::move(image);
        // A picture shown for the first time appears at once; a replacement slides in.
        if (leaving_.isNull()) in_.jumpTo(1);
        else {
            in_.jumpTo(0);
            in_.setTarget(1);
        }
        update();
        if (onImageChanged_) onImageChanged_();
    });
}

void HeroImage::refit() {
    if (!url_ || pending_ || decoding_ || !isVisible() || coverBox() == asked_) return;
    decode([this](QImage image) {
        // A failed decode keeps the picture shown, scaled to the new size.
        if (image.isNull()) return;
        image_ = std::move(image);
        update();
        if (onImageChanged_) onImageChanged_();
    });
}

void HeroImage::decode(std::function<void(QImage)> arrived) {
    auto cache = imageCacheAt(this);
    if (!cache || !url_) return;
    const int generation = generation_;
    asked_ = coverBox();
    decoding_ = true;
    std::weak_ptr<bool> alive = alive_;
    kit::startDetached([](HeroImage* self, std::weak_ptr<bool> alive, std::shared_ptr<zyn::ImageCacheService> cache, QString url, QSize box,
                          int generation, std::function<void(QImage)> arrived) -> QCoro::Task<> {
        QImage image;
        try {
            image = co_await cache->imageCoveringForUrl(url, box);
        } catch (const std::exception&) {
            // An unreadable picture leaves the panel empty; the next URL tries again.
        }
        // Another URL asked for meanwhile has a decode of its own.
        if (alive.expired() || self->generation_ != generation) co_return;
        self->decoding_ = false;
        arrived(std::move(image));
        // The panel was resized while its picture was decoded.
        self->refit();
    }(this, alive, std::move(cache), *url_, asked_, generation, std::move(arrived)));
}

QSize HeroImage::coverBox() const { return (QSizeF(size()) * devicePixelRatioF()).toSize(); }

void HeroImage::showEvent(QShowEvent*) {
    if (pending_) load();
    else refit();
}

void HeroImage::resizeEvent(QResizeEvent*) { refit(); }

void HeroImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.setClipPath(clip);
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const auto fitted = [&](const QImage& source, Fitted& cache) -> const QImage& {
        if (cache.key != source.cacheKey() || cache.image.size() != pixels) {
            cache.image = coverScaled(source, pixels);
            cache.image.setDevicePixelRatio(ratio);
            cache.key = source.cacheKey();
        }
        return cache.image;
    };
    // A picture decoded to cover the panel is drawn as it is, its middle cut out; another (the
    // leaving one, or one decoded for another size) is scaled once per size to cover it.
    const auto draw = [&](QPointF at, const QImage& source, Fitted& cache) {
        if (!pixels.isEmpty() && source.size().scaled(pixels, Qt::KeepAspectRatioByExpanding) == source.size()) {
            cache = Fitted();
            const QRect middle((source.width() - pixels.width()) / 2, (source.height() - pixels.height()) / 2, pixels.width(), pixels.height());
            painter.drawImage(QRectF(at, QSizeF(size())), source, QRectF(middle));
            return;
        }
        painter.drawImage(at, fitted(source, cache));
    };
    const double out = out_.value();
    // The picture that slid away is let go once it is gone from the screen.
    if (out >= 1 && !leaving_.isNull()) {
        leaving_ = QImage();
        leavingFitted_ = Fitted();
    }
    if (!leaving_.isNull() && out < 1) {
        painter.setOpacity(1 - out);
        draw(QPointF(-kSlide * out, 0), leaving_, leavingFitted_);
    }
    if (!image_.isNull()) {
        const double in = in_.value();
        painter.setOpacity(in);
        draw(QPointF(kSlide * (1 - in), 0), image_, imageFitted_);
    }
}

}  // namespace quillane
