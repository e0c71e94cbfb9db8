#pragma once

// The painted middle of the intro page: the intro loader while the intro runs, the endless
// carousel of the five slides with its page decorator (tilt, curtains), and the indicator. The
// slides take no input of their own, so they are pictures drawn with their transforms; the
// stage takes the loader's click, the carousel's click zones and its horizontal drags.
#include "ui/quillane/ui/onboarding/carousel/intro_carousel_controller.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace kit {
class AnimationDriver;
}

namespace quillane {

class VectorAnimation;

// The slides: their times on screen, backgrounds and title widths.
struct IntroSlide {
    std::int64_t durationMs;
    QColor background;
    double titleWidth;
};
const std::array<IntroSlide, 5>& introSlides();
QString introSlideTitle(int slide);

class IntroStage final : public QWidget, public IntroCarouselHandle {
    Q_OBJECT
public:
    struct Values {
        double intro = 0;     // the intro's run
        double curtains = 0;  // the curtains' run
        bool introCompleted = false;
        bool interactive = false;  // the page's: the intro done and no link sent
    };
    IntroStage(IntroCarouselController& controller, std::function<void()> onLoaderTapped, QWidget* parent = nullptr);
    ~IntroStage() override;

    void setValues(Values values);
    // Starts the loader's file once 300 ms have passed.
    bool loaderLoaded() const;
    VectorAnimation& loaderAnimation() const { return *loader_; }
    double pixels() const { return pixels_; }
    double pageExtent() const;
    std::optional<double> page() const;
    bool autoplayRunning() const { return tickerRunning_; }
    // The carousel's area in the stage (at least 800 × 600, 56 below the top).
    QRectF carouselArea() const;
    // What the carousel's pages and indicator paint within: the stage from 56 below its top.
    QRectF carouselClip() const;
    QRectF indicatorRect() const;
    // How often slide n's animation has started.
    int slidePlays(int slide) const { return slidePlays_[static_cast<std::size_t>(slide)]; }

    // IntroCarouselHandle
    void startAutoplay() override;
    void stopAutoplay() override;
    void setIgnored(bool ignored) override { ignored_ = ignored; }
    void nextSlide() override;
    void previousSlide() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintLoader(QPainter& painter);
    void paintCarousel(QPainter& painter);
    void paintSlide(QPainter& painter, const QRectF& rect, int slide);
    void paintIndicator(QPainter& painter);
    void animateToPage(double page);
    void setPixels(double pixels);
    void scrollStarted();
    void scrollEnded();
    void announce(int pageIndex);
    bool acceptsDrags() const { return values_.interactive && !ignored_; }

    IntroCarouselController& controller_;
    std::function<void()> onLoaderTapped_;
    Values values_;
    VectorAnimation* loader_;
    bool loaderRequested_ = false;
    std::array<VectorAnimation*, 5> slideAnimations_{};
    std::array<int, 5> slidePlays_{};
    bool firstSlideAnnounced_ = false;
    std::unique_ptr<IntroCarouselAutoplay> autoplay_;
    std::unique_ptr<kit::AnimationDriver> pageDriver_;
    std::unique_ptr<kit::AnimationDriver> ticker_;
    bool tickerRunning_ = false;
    bool scrolling_ = false;
    double pixels_ = 0;
    bool ignored_ = false;
    std::optional<QPointF> pressAt_;
    bool dragging_ = false;
    double dragStartPixels_ = 0;
    zyn::ChangeNotifier::ListenerId indicatorListener_ = 0;
    std::array<QImage, 5> slidePictures_;
};

}  // namespace quillane
