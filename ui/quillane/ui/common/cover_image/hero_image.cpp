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
// The panel is never larger than a screen: a cover is decoded at most this large, and the
// window's image cache keeps that one picture for the panel and for the cover's colour.
constexpr QSize kShownBound(3840, 3840);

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
    const int generation = ++generation_;
    pending_ = false;
    if (!url_) return;
    auto cache = imageCacheAt(this);
    if (!cache) {
        pending_ = true;
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    kit::startDetached([](HeroImage* self, std::weak_ptr<bool> alive, std::shared_ptr<zyn::ImageCacheService> cache, QString url,
                          int generation) -> QCoro::Task<> {
        QImage image;
        try {
            image = co_await cache->imageForUrl(url, kShownBound);
        } catch (const std::exception&) {
            // An unreadable picture leaves the panel empty; the next URL tries again.
        }
        if (alive.expired() || self->generation_ != generation) co_return;
        self->image_ = std::move(image);
        // A picture shown for the first time appears at once; a replacement slides in.
        if (self->leaving_.isNull()) self->in_.jumpTo(1);
        else {
            self->in_.jumpTo(0);
            self->in_.setTarget(1);
        }
        self->update();
        if (self->onImageChanged_) self->onImageChanged_();
    }(this, alive, std::move(cache), *url_, generation));
}

void HeroImage::showEvent(QShowEvent*) {
    if (pending_) load();
}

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
    const double out = out_.value();
    if (!leaving_.isNull() && out < 1) {
        painter.setOpacity(1 - out);
        painter.drawImage(QPointF(-kSlide * out, 0), fitted(leaving_, leavingFitted_));
    }
    if (!image_.isNull()) {
        const double in = in_.value();
        painter.setOpacity(in);
        painter.drawImage(QPointF(kSlide * (1 - in), 0), fitted(image_, imageFitted_));
    }
}

}  // namespace quillane
