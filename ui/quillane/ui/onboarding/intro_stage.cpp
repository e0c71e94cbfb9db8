/*
 * Paints and scrolls the intro: a loader that shrinks and slides away, then five slides repeating
 * endlessly to the right under a progress strip. pixels_ is the one scroll position; page changes,
 * drags and resizes write it through setPixels(), which hands it to controller_ as the metrics
 * that painting reads back. scrollStarted() and scrollEnded() bracket a scroll for the autoplay,
 * and scrollEnded() restarts the slide's animation through announce() when another page was
 * reached. The owner feeds the intro's and curtains' progress in through setValues(), and painting
 * works out its positions from them and the scroll.
 */
#include "ui/quillane/ui/onboarding/intro_stage.h"

#include "kit/async/clock.h"
#include "kit/widgets/animation_driver.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/paint.h"
#include "kit/widgets/pointer.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/onboarding/drawings/onboarding_drawings.h"
#include "ui/quillane/ui/onboarding/drawings/vector_animation.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

constexpr double kViewportFraction = 0.65;
constexpr std::int64_t kPageChangeMs = 280;
constexpr double kCarouselTop = 56;
// About -12.57. QPainter turns counter-clockwise for negative angles, so a page turned about its
// bottom right corner leans to the left.
constexpr double kTurn = -0.03490658503988659 * 360;  // degrees
constexpr double kTiltDegrees = -5;
const QColor kSlideTitle = QColor::fromRgb(0xF7, 0xF7, 0xFF);

const kit::Curve& standard() {
    static const kit::Curve curve = kit::Curve::cubic(0.4, 0.0, 0.2, 1.0);
    return curve;
}

// A value of the intro's run over its interval, eased.
double during(double value, double from, double to) { return standard().transform(std::clamp((value - from) / (to - from), 0.0, 1.0)); }

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Rotates `painter` by `degrees` about `pivot`.
void rotateAbout(QPainter& painter, QPointF pivot, double degrees) {
    // QPainter applies the latest call to the drawing first, so these read backwards: the pivot
    // moves to the origin, the turn happens there, the pivot moves back. The painter stays
    // changed, so callers wrap this in save() and restore().
    painter.translate(pivot);
    painter.rotate(degrees);
    painter.translate(-pivot);
}

}  // namespace

// The index ties a slide to its title and to its entries in slideAnimations_, slidePlays_ and
// slidePictures_. Another slide means growing those arrays and the title switch as well.
const std::array<IntroSlide, 5>& introSlides() {
    static const std::array<IntroSlide, 5> slides{{
        {8850, QColor::fromRgb(0x6B, 0x66, 0xDA), 400},
        {8500, QColor::fromRgb(0xF8, 0x4F, 0x39), 400},
        {7000, QColor::fromRgb(0x6B, 0x66, 0xDA), 380},
        {7000, QColor::fromRgb(0x25, 0x90, 0xF2), 350},
        {7000, QColor::fromRgb(0x6B, 0x66, 0xDA), 360},
    }};
    return slides;
}

QString introSlideTitle(int slide) {
    const auto& l = AppLocalizations::current();
    switch (slide) {
        case 0: return l.onboardingIntroSlide1();
        case 1: return l.onboardingIntroSlide2();
        case 2: return l.onboardingIntroSlide3();
        case 3: return l.onboardingIntroSlide4();
        default: return l.onboardingIntroSlide5();
    }
}

IntroStage::IntroStage(IntroCarouselController& controller, std::function<void()> onLoaderTapped, QWidget* parent)
    : QWidget(parent), controller_(controller), onLoaderTapped_(std::move(onLoaderTapped)) {
    setObjectName(QStringLiteral("introStage"));
    setMouseTracking(false);
    zyn::QuillaneTheme::depend(this, [this] {
        // The cached pictures hold titles set in the theme's fonts, and paintSlide() redraws them
        // only when the size differs. An emptied image has size 0 × 0, so the next paint draws it
        // anew.
        for (QImage& picture : slidePictures_) picture = QImage();
        update();
    });
    loader_ = new VectorAnimation(this, drawings::kIntroLoaderMs, false);
    connect(loader_, &VectorAnimation::changed, this, qOverload<>(&QWidget::update));
    // The loader's file is asked for 300 ms after the page opens; it plays once, and its end
    // starts the intro (after the frame).
    kit::WindowContext::of(this).timers().startTimer(std::chrono::milliseconds(300), [self = QPointer<IntroStage>(this)] {
        if (!self) return;
        self->loaderRequested_ = true;
        // The file may finish loading after this point or have finished before it: the signal
        // covers the first case, the isLoaded() check below the second.
        connect(self->loader_, &VectorAnimation::loaded, self, [self] {
            if (!self) return;
            self->loader_->play();
            self->update();
        });
        if (self->loader_->isLoaded()) {
            self->loader_->play();
            self->update();
        }
    });
    connect(loader_, &VectorAnimation::noLongerActive, this, [this] {
        // The loader's end runs the same callback as a click on it. Being queued on the stage, the
        // call waits until the animation's signal has returned and is dropped if the stage is
        // destroyed first.
        QMetaObject::invokeMethod(this, [this] { if (onLoaderTapped_) onLoaderTapped_(); }, Qt::QueuedConnection);
    });
    for (std::size_t i = 0; i < slideAnimations_.size(); ++i) {
        slideAnimations_[i] = new VectorAnimation(this, drawings::kSlideAnimationMs, false);
        connect(slideAnimations_[i], &VectorAnimation::changed, this, qOverload<>(&QWidget::update));
    }
    std::vector<std::int64_t> durations;
    for (const auto& slide : introSlides()) durations.push_back(slide.durationMs);
    // The autoplay acts on the stage through these three callbacks, which need the ticker_ and
    // pageDriver_ made below.
    autoplay_ = std::make_unique<IntroCarouselAutoplay>(controller_, std::move(durations), nullptr,
                                                        IntroCarouselAutoplay::Carousel{[this] { startAutoplay(); },
                                                                                        [this] { stopAutoplay(); },
                                                                                        [this] { nextSlide(); }});
    pageDriver_ = kit::AnimationDriver::unbounded(this, 0);
    pageDriver_->addListener([this] { setPixels(pageDriver_->value()); });
    pageDriver_->addStatusListener([this](kit::AnimationStatus status) {
        if (status == kit::AnimationStatus::completed || status == kit::AnimationStatus::dismissed) {
            // A finished page change ends its own scroll. During a drag the driver's status must
            // not, since the scroll goes on under the pointer until the release starts a new run.
            if (!dragging_) scrollEnded();
        }
    });
    ticker_ = kit::AnimationDriver::unbounded(this, 0);
    ticker_->addListener([this] {
        if (tickerRunning_) autoplay_->tick(static_cast<std::int64_t>(ticker_->value()), page());
    });
    // The indicator follows the controller (the slide's time filling its segment).
    indicatorListener_ = controller_.addListener([this] { update(indicatorRect().toAlignedRect().adjusted(-2, -2, 2 + width(), 2)); });
    // Attached only once the autoplay and both drivers exist, because the handle's methods
    // dereference them.
    controller_.attach(this);
    controller_.setSlideCount(static_cast<int>(introSlides().size()));
}

IntroStage::~IntroStage() {
    // The listener captures the stage, so it must go before the stage does. controller_ is a plain
    // reference and has to outlive this object.
    controller_.removeListener(indicatorListener_);
    controller_.detach(this);
}

bool IntroStage::loaderLoaded() const { return loaderRequested_ && loader_->isLoaded(); }

void IntroStage::setValues(Values values) {
    // Only the step across 0.4 counts: a jump from 0.3 to 0.9 announces the first slide, staying
    // above 0.4 does not, and firstSlideAnnounced_ keeps a later crossing from replaying it.
    const bool wasActive = values_.intro >= 0.4;
    values_ = values;
    // The first slide plays once the intro has run 0.4 of its way.
    if (!wasActive && values_.intro >= 0.4 && !firstSlideAnnounced_ && pixels_ == 0) {
        firstSlideAnnounced_ = true;
        announce(0);
    }
    update();
}

// A stage 1000 wide has pages of 650. The area is never narrower than 800, so a page is never
// narrower than 520, even where the stage itself is.
double IntroStage::pageExtent() const { return carouselArea().width() * kViewportFraction; }

std::optional<double> IntroStage::page() const {
    const double extent = pageExtent();
    if (extent <= 0) return std::nullopt;
    return carouselPage(CarouselPageMetrics{pixels_, 0, 1e12, carouselArea().width(), kViewportFraction});
}

QRectF IntroStage::carouselArea() const {
    return QRectF(0, kCarouselTop, std::max(800.0, static_cast<double>(width())), std::max(600.0, height() - kCarouselTop));
}

// Unlike carouselArea() this has no minimum size: on a small stage the pages are laid out larger
// than the stage and cut off here.
QRectF IntroStage::carouselClip() const { return QRectF(0, kCarouselTop, width(), height() - kCarouselTop); }

QRectF IntroStage::indicatorRect() const {
    // Over the current page: 0.65 of the carousel's width (at least 800, as it is laid out).
    const double stripWidth = carouselArea().width() * kViewportFraction;
    // At rest the strip lies at 56 + 27 = 83. Before 0.7 of the intro it is at 52, and with the
    // curtains fully open at 43; being 2 high, it is then entirely above the clip's top of 56 and
    // so invisible.
    const double top = kCarouselTop + lerp(-4, 27, during(values_.intro, 0.7, 1.0)) - 40 * standard().transform(values_.curtains);
    return QRectF(135, top, std::max(0.0, stripWidth - 270), 2);
}

// Every move of the page goes through here, so that the controller's metrics and the painted
// position agree. The position stops at 0 on the left and has no limit on the right.
void IntroStage::setPixels(double pixels) {
    pixels_ = std::max(0.0, pixels);
    controller_.setMetrics(CarouselPageMetrics{pixels_, 0, 1e12, carouselArea().width(), kViewportFraction});
    update();
}

void IntroStage::startAutoplay() {
    tickerRunning_ = true;
    ticker_->setValue(0);
    // Running linearly to 1e12 in 1e12 ms makes the ticker's value the milliseconds since this
    // call, which is what the autoplay's tick() is given. Each start counts from 0 again.
    ticker_->animateTo(1e12, static_cast<std::int64_t>(1e12), kit::curves::linear());
}

void IntroStage::stopAutoplay() {
    // Cleared before the stop, so a last notification from the ticker does not reach the autoplay.
    tickerRunning_ = false;
    ticker_->stop();
}

void IntroStage::animateToPage(double target) {
    // A click during a page change joins the scroll already under way instead of starting a second
    // one.
    if (!scrolling_) scrollStarted();
    // Drags and resizes move pixels_ without the driver, so it has to be brought to the current
    // position or the page would jump to an old one.
    pageDriver_->setValue(pixels_);
    pageDriver_->animateTo(target * pageExtent(), kPageChangeMs, standard());
}

void IntroStage::nextSlide() {
    const auto current = page();
    // Rounding first decides what a click in mid-change does: at page 2.3 the target is 3, at 2.6
    // it is already 4.
    animateToPage(std::round(current.value_or(0)) + 1);
}

void IntroStage::previousSlide() {
    const double current = std::round(page().value_or(0));
    // There is nothing left of page 0, so a click that rounds to it is ignored and no scroll is
    // started.
    if (current > 0) animateToPage(current - 1);
}

void IntroStage::scrollStarted() {
    scrolling_ = true;
    autoplay_->scrollStarted(page());
}

void IntroStage::scrollEnded() {
    if (!scrolling_) return;
    scrolling_ = false;
    // Both pages are read before the autoplay hears of the end, so the comparison below uses the
    // state from before that call.
    const int before = controller_.currentPage();
    const std::optional<int> start = controller_.scrollStartPage();
    autoplay_->scrollEnded(page());
    const int now = static_cast<int>(std::lround(page().value_or(0)));
    // A drag that springs back to its own page therefore does not restart that page's animation.
    if (now != (start ? *start : before)) announce(now);
}

void IntroStage::announce(int pageIndex) {
    const int n = static_cast<int>(introSlides().size());
    // Page numbers grow without end while the slides repeat: page 7 shows slide 2. Adding n keeps
    // the result in range for negative numbers too, so -1 gives 4.
    const int slide = ((pageIndex % n) + n) % n;
    auto* animation = slideAnimations_[static_cast<std::size_t>(slide)];
    // Counted at the announcement, even if the animation still has to load before it can play.
    ++slidePlays_[static_cast<std::size_t>(slide)];
    const auto play = [animation] {
        animation->reset();
        animation->play();
    };
    // The single-shot connection plays the slide once its file arrives and then removes itself.
    if (animation->isLoaded()) play();
    else connect(animation, &VectorAnimation::loaded, this, play, Qt::SingleShotConnection);
}

void IntroStage::resizeEvent(QResizeEvent* event) {
    // The page stays where it was when the width changes.
    const double extent = pageExtent();
    if (extent > 0 && !pageDriver_->isAnimating()) setPixels(std::round(page().value_or(0)) * extent);
    QWidget::resizeEvent(event);
}

void IntroStage::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressAt_ = event->position();
    dragging_ = false;
}

void IntroStage::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_ || !acceptsDrags()) return;
    const double dx = event->position().x() - pressAt_->x();
    if (!dragging_ && std::abs(dx) > kit::PointerArena::slop()) {
        // Set before the driver stops, so that a status sent by the stop finds the drag in
        // progress and leaves the scroll open.
        dragging_ = true;
        pageDriver_->stop();
        dragStartPixels_ = pixels_;
        if (!scrolling_) scrollStarted();
    }
    // Measured from the press, not from where the slop was passed, so the page catches up with the
    // pointer. Moving left gives a negative dx and goes forward.
    if (dragging_) setPixels(dragStartPixels_ - dx);
}

void IntroStage::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressAt_) return;
    const QPointF at = *pressAt_;
    pressAt_.reset();
    if (dragging_) {
        dragging_ = false;
        // Snaps to the nearest page; a fling of a third of a page moves on.
        const double extent = pageExtent();
        // Counted in pages from the drag's start. With pages of 650, a drag from 1300 to 1560
        // moves 0.4 and goes from page 2 to 3; one of 0.2 returns to 2. Even a drag over several
        // pages changes the target by only one.
        const double moved = (pixels_ - dragStartPixels_) / extent;
        double target = std::round(dragStartPixels_ / extent);
        if (moved > 0.33) target += 1;
        else if (moved < -0.33) target -= 1;
        target = std::max(0.0, target);
        pageDriver_->setValue(pixels_);
        // dragging_ is already false here, so the end of this run reaches scrollEnded().
        pageDriver_->animateTo(target * extent, kPageChangeMs, standard());
        return;
    }
    if (!values_.introCompleted) {
        // Until the intro is completed a click anywhere on the stage counts as one on the loader,
        // and does nothing before its file is there.
        if (loaderLoaded() && onLoaderTapped_) onLoaderTapped_();
        return;
    }
    if (!values_.interactive) return;
    // The left quarter goes back, the rest forward.
    if (at.x() < width() / 4.0) previousSlide();
    else nextSlide();
    event->accept();
}

void IntroStage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Painted first, so the incoming carousel covers the loader.
    if (!values_.introCompleted) paintLoader(painter);
    paintCarousel(painter);
    paintIndicator(painter);
}

void IntroStage::paintLoader(QPainter& painter) {
    const auto theme = zyn::QuillaneTheme::of(this);
    const auto& c = theme.colorScheme();
    const double v = values_.intro;
    // At 0 the box fills the stage with square corners. At 1 it has 0.65 of the width, the insets
    // and corners of 20: on a stage 1000 wide that is 650 - 64 = 586, the width of a carousel
    // card.
    const double shrink = during(v, 0, 0.45);
    const double w = width() * lerp(1.0, 0.65, shrink);
    QRectF box((width() - w) / 2, 0, w, height());
    box.translate(-1.05 * w * during(v, 0.3, 0.8), 0);
    box.adjust(32 * shrink, 56 * shrink, -32 * shrink, -32 * shrink);
    painter.save();
    painter.setOpacity(lerp(1.0, 0.8, during(v, 0.15, 0.8)));
    QPainterPath clip;
    clip.addRoundedRect(box, 20 * shrink, 20 * shrink);
    painter.setClipPath(clip);
    rotateAbout(painter, box.bottomRight(), kTurn * during(v, 0.3, 0.8));
    painter.fillRect(box, c.background);
    if (loaderLoaded()) {
        drawings::paintIntroLoader(painter, box.adjusted(box.width() * 0.2, box.height() * 0.2, -box.width() * 0.2, -box.height() * 0.2),
                                   loader_->progress(),
                                   {c.textPrimary, c.blue, c.textSecondary, c.textPrimary, zyn::accentRed()});
    }
    painter.restore();
}

void IntroStage::paintCarousel(QPainter& painter) {
    const QRectF area = carouselArea();
    const double extent = pageExtent();
    if (extent <= 0) return;
    const int n = static_cast<int>(introSlides().size());
    const auto metrics = controller_.metrics().value_or(CarouselPageMetrics{pixels_, 0, 1e12, area.width(), kViewportFraction});
    const double slideIn = 1 - during(values_.intro, 0.15, 0.8);
    const double curtains = standard().transform(values_.curtains);
    const auto theme = zyn::QuillaneTheme::of(this);
    painter.save();
    painter.setClipRect(carouselClip());
    painter.translate(area.width() * slideIn, 0);
    // One page before the current one up to two after it. At pixels_ 1300 with pages of 650 this
    // is 1, so pages 1 to 4 are tried; on page 0 it is -1, and the loop takes 0 to 2.
    const int first = static_cast<int>(std::floor(pixels_ / extent)) - 1;
    for (int k = std::max(0, first); k <= first + 3; ++k) {
        const CarouselMetrics m = CarouselMetrics::from(metrics, n, k);
        QRectF pageRect(k * extent - pixels_, area.top(), extent, area.height());
        if (pageRect.left() > width() || pageRect.right() < -extent) continue;
        painter.save();
        const QRectF card = pageRect.adjusted(32, 0, -32, -32);
        // The curtains part here: pages at or before position 0 leave to the left while turning,
        // the others go straight to the right. The small tolerance absorbs rounding errors.
        if (m.pagePosition <= 1e-10) {
            painter.translate(-pageRect.width() * curtains, 0);
            rotateAbout(painter, pageRect.bottomRight(), kTurn * curtains);
        } else {
            painter.translate(pageRect.width() * curtains, 0);
        }
        rotateAbout(painter, card.bottomRight(), kTiltDegrees * m.scrolledPastFraction);
        // Drawn before the card's clip is set, which would cut the shadow away.
        kit::paintBoxShadow(painter, card, 20, theme.boxShadowScheme().raised);
        QPainterPath clip;
        clip.addRoundedRect(card, 20, 20);
        // Intersecting keeps the carousel's own clip; replacing it would let a tilted card paint
        // above the carousel's top.
        painter.setClipPath(clip, Qt::IntersectClip);
        paintSlide(painter, card, ((k % n) + n) % n);
        painter.restore();
    }
    painter.restore();
}

void IntroStage::paintSlide(QPainter& painter, const QRectF& rect, int slide) {
    const IntroSlide& data = introSlides()[static_cast<std::size_t>(slide)];
    const double w = rect.width();
    const bool wide = w >= 640;
    const QRectF inner = rect.adjusted(0, 24, 0, -24);
    // Title above (shares 2:5, or 1:2 narrower); the drawing below (2:6, or 1:3).
    const double titleShare = wide ? 2.0 / 7 : 1.0 / 3;
    // Each part is measured from its own end and the shares add up to slightly more than 1: in 700
    // of height the title gets the upper 200 and the drawing the lower 525, an overlap of 25.
    const double drawingShare = wide ? 6.0 / 8 : 3.0 / 4;
    const QRectF drawingPart(inner.left(), inner.bottom() - inner.height() * drawingShare, inner.width(), inner.height() * drawingShare);
    // The background and the title do not move within the card: one picture per slide and size.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (rect.size() * ratio).toSize();
    QImage& cached = slidePictures_[static_cast<std::size_t>(slide)];
    // Only the size in device pixels is compared. Whatever else the picture depends on has to
    // empty slidePictures_ when it changes, as the theme hook in the constructor does.
    if (cached.size() != pixels) {
        cached = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // Lets the title be laid out in logical units and makes drawImage() show the picture at
        // the card's logical size.
        cached.setDevicePixelRatio(ratio);
        cached.fill(data.background);
        QPainter picture(&cached);
        picture.setRenderHint(QPainter::Antialiasing);
        const QRectF titlePart(0, 24, w, (rect.height() - 48) * titleShare);
        const auto theme = zyn::QuillaneTheme::of(this);
        const kit::TextStyle style = w >= 430 ? theme.textTheme().h2Brand : theme.textTheme().h3Brand;
        const double inset = w > 430 ? 32 : 24;
        const double textWidth = std::min(data.titleWidth, std::max(0.0, titlePart.width() - 2 * inset));
        QTextLayout layout(introSlideTitle(slide), style.toFont());
        layout.setTextOption(QTextOption(Qt::AlignHCenter));
        layout.beginLayout();
        double y = 0;
        // The lines are spaced by the text style, not by the font's own metrics. After the loop y
        // is the height of the whole block, which centres it below.
        const double lineHeight = style.size * style.height.value_or(1.2);
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(textWidth);
            line.setPosition(QPointF(0, y));
            y += lineHeight;
        }
        layout.endLayout();
        picture.setPen(kSlideTitle);
        layout.draw(&picture, QPointF(titlePart.center().x() - textWidth / 2, titlePart.center().y() - y / 2));
    }
    painter.drawImage(rect.topLeft(), cached);
    // The drawing, scaled up by 1.15 about its centre.
    const QSizeF natural = drawings::slideDrawingSize();
    // The smaller ratio keeps the proportions. The extra 0.15 may carry the drawing out of its
    // part, and the card's clip set by paintCarousel() bounds it.
    const double scale = std::min(drawingPart.width() / natural.width(), drawingPart.height() / natural.height()) * 1.15;
    const QSizeF size = natural * scale;
    const QRectF drawing(drawingPart.center().x() - size.width() / 2, drawingPart.center().y() - size.height() / 2, size.width(), size.height());
    auto* animation = slideAnimations_[static_cast<std::size_t>(slide)];
    // The drawings are numbered from 1. Until the file is loaded the card shows just its
    // background and title.
    if (animation->isLoaded()) drawings::paintSlideDrawing(painter, slide + 1, drawing, animation->progress());
}

void IntroStage::paintIndicator(QPainter& painter) {
    if (controller_.slideCount() < 2) return;
    const QRectF strip = indicatorRect();
    const QColor primary = zyn::QuillaneTheme::of(this).colorScheme().textPrimary;
    QColor active = primary, inactive = primary;
    active.setAlphaF(0.8);
    inactive.setAlphaF(0.2);
    const double slideIn = 1 - during(values_.intro, 0.15, 0.8);
    painter.save();
    // Inside the carousel's clip: the indicator comes down into view during the intro and
    // leaves it upwards as the curtains open.
    painter.setClipRect(carouselClip());
    // The same shift as the carousel's, so both come in together. The segments are then placed
    // relative to the strip's corner.
    painter.translate(strip.topLeft() + QPointF(carouselArea().width() * slideIn, 0));
    for (const IndicatorSegment& segment : indicatorSegments(strip.width(), strip.height(), controller_.indicatorInput())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(inactive);
        painter.drawRoundedRect(segment.rect, 1, 1);
        // Keeps the fill inside its segment; an empty one leaves only the faint track.
        const double fill = std::clamp(segment.fillLength, 0.0, segment.rect.width());
        if (fill <= 0) continue;
        QColor fillColor = active;
        fillColor.setAlphaF(segment.fillOpacity);
        painter.setBrush(fillColor);
        painter.drawRoundedRect(QRectF(segment.rect.topLeft(), QSizeF(fill, segment.rect.height())), 1, 1);
    }
    painter.restore();
}

}  // namespace quillane

#include "moc_intro_stage.cpp"
