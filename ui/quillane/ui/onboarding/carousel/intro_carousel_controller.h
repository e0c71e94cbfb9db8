#pragma once

// The intro carousel's handle and its autoplay: the page starts, stops and steers the carousel
// through the controller, the indicator reads the carousel's progress from it, and
// `IntroCarouselAutoplay` decides, widget-free, when a slide's time is up and what a scroll's end
// does to the autoplay.
#include "ui/quillane/ui/onboarding/carousel/carousel_metrics.h"
#include "ui/zyn_utils/change_notifier.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quillane {

enum class AutoplayCompletedAction { nextSlide, stopPlayback };

// What a carousel offers its controller.
class IntroCarouselHandle {
public:
    virtual ~IntroCarouselHandle() = default;
    virtual void startAutoplay() = 0;
    virtual void stopAutoplay() = 0;
    virtual void setIgnored(bool ignored) = 0;
    virtual void nextSlide() = 0;
    virtual void previousSlide() = 0;
};

class IntroCarouselController final : public zyn::ChangeNotifier {
public:
    // Fails with StateError without an attached carousel.
    void startAutoplay();
    void stopAutoplay();
    void ignore();
    void stopIgnoring();
    void nextSlide();
    void previousSlide();
    void dispose() override;

    const std::optional<CarouselPageMetrics>& metrics() const { return metrics_; }
    int slideCount() const { return slideCount_; }
    double progress() const { return progress_; }
    const std::optional<int>& scrollStartPage() const { return scrollStartPage_; }
    double scrollStartProgress() const { return scrollStartProgress_; }
    int currentPage() const { return currentPage_; }
    IndicatorInput indicatorInput() const;
    bool isAttached() const { return carousel_ != nullptr; }

    // The carousel's side.
    void attach(IntroCarouselHandle* carousel) { carousel_ = carousel; }
    void detach(IntroCarouselHandle* carousel);
    void setMetrics(const CarouselPageMetrics& metrics);
    void setSlideCount(int count);
    void setProgress(double progress);
    void recordScrollStart(int page, double progress);
    void clearScrollStart();
    void setCurrentPage(int page);

private:
    IntroCarouselHandle& carousel() const;

    IntroCarouselHandle* carousel_ = nullptr;
    std::optional<CarouselPageMetrics> metrics_;
    int slideCount_ = 0;
    double progress_ = 0;
    std::optional<int> scrollStartPage_;
    double scrollStartProgress_ = 0;
    int currentPage_ = 0;
};

// The autoplay's decisions. The carousel runs a ticker (the time since it was started) and
// reports its ticks and the starts and ends of its scrolls; the autoplay answers through the
// carousel's operations.
class IntroCarouselAutoplay {
public:
    struct Carousel {
        std::function<void()> startTicker;  // counts from zero again
        std::function<void()> stopTicker;
        std::function<void()> animateToNextPage;
    };
    IntroCarouselAutoplay(IntroCarouselController& controller, std::vector<std::int64_t> slideDurationsMs,
                          std::function<AutoplayCompletedAction()> onAutoplayCompleted, Carousel carousel);

    // `page`: the pager's page in pages, none before it has one.
    void tick(std::int64_t elapsedMs, std::optional<double> page);
    void scrollStarted(std::optional<double> page);
    void scrollEnded(std::optional<double> page);
    double progress() const { return progress_; }

private:
    int slideIndex(std::optional<double> page) const;

    IntroCarouselController& controller_;
    std::vector<std::int64_t> durations_;
    std::function<AutoplayCompletedAction()> onAutoplayCompleted_;
    Carousel carousel_;
    double progress_ = 0;
};

}  // namespace quillane
