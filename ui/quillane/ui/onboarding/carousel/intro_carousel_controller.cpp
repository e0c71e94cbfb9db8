/*
 * Connects the intro carousel to the code that steers it and runs its autoplay. Commands go
 * through the controller to the attached carousel, while the carousel's metrics, page and progress
 * come back through setters that notify listeners. The autoplay turns ticks into progress and asks
 * for the next page when a slide's time is up. A scroll stops the ticker and records the fill at
 * that moment; its end decides whether the same slide starts over or a new one begins.
 */
#include "ui/quillane/ui/onboarding/carousel/intro_carousel_controller.h"

#include "kit/async/exception.h"

#include <cmath>

namespace quillane {

IntroCarouselHandle& IntroCarouselController::carousel() const {
    if (!carousel_) throw kit::StateError(QStringLiteral("IntroCarouselController is not attached to a carousel"));
    return *carousel_;
}

void IntroCarouselController::startAutoplay() { carousel().startAutoplay(); }
void IntroCarouselController::stopAutoplay() { carousel().stopAutoplay(); }
void IntroCarouselController::ignore() { carousel().setIgnored(true); }
void IntroCarouselController::stopIgnoring() { carousel().setIgnored(false); }
void IntroCarouselController::nextSlide() { carousel().nextSlide(); }
void IntroCarouselController::previousSlide() { carousel().previousSlide(); }

void IntroCarouselController::dispose() {
    // Cleared before the base class is disposed, so a later command throws StateError instead of
    // reaching the carousel.
    carousel_ = nullptr;
    ChangeNotifier::dispose();
}

void IntroCarouselController::detach(IntroCarouselHandle* carousel) {
    // Only the attached carousel can detach itself: when a new one has attached before the old one
    // detaches, the new one stays.
    if (carousel_ == carousel) carousel_ = nullptr;
}

IndicatorInput IntroCarouselController::indicatorInput() const {
    // Positional initialisation: the order must match the fields of IndicatorInput.
    return IndicatorInput{slideCount_, metrics_, progress_, scrollStartPage_, scrollStartProgress_, currentPage_};
}

void IntroCarouselController::setMetrics(const CarouselPageMetrics& metrics) {
    metrics_ = metrics;
    notifyListeners();
}

void IntroCarouselController::setSlideCount(int count) {
    slideCount_ = count;
    notifyListeners();
}

void IntroCarouselController::setProgress(double progress) {
    progress_ = progress;
    notifyListeners();
}

// Page and progress are set together before one notification, so listeners never see a new page
// with an old progress.
void IntroCarouselController::recordScrollStart(int page, double progress) {
    scrollStartPage_ = page;
    scrollStartProgress_ = progress;
    notifyListeners();
}

void IntroCarouselController::clearScrollStart() {
    scrollStartPage_.reset();
    scrollStartProgress_ = 0;
    notifyListeners();
}

void IntroCarouselController::setCurrentPage(int page) {
    currentPage_ = page;
    notifyListeners();
}

IntroCarouselAutoplay::IntroCarouselAutoplay(IntroCarouselController& controller, std::vector<std::int64_t> slideDurationsMs,
                                             std::function<AutoplayCompletedAction()> onAutoplayCompleted, Carousel carousel)
    : controller_(controller),
      durations_(std::move(slideDurationsMs)),
      onAutoplayCompleted_(std::move(onAutoplayCompleted)),
      carousel_(std::move(carousel)) {}

int IntroCarouselAutoplay::slideIndex(std::optional<double> page) const {
    // The durations must not be empty, since the remainder below would divide by 0; tick returns
    // before calling this in that case. With 3 slides, page 4.2 rounds to 4 and gives slide 1. A
    // missing page counts as 0.
    const int n = static_cast<int>(durations_.size());
    const int rounded = page ? static_cast<int>(std::lround(*page)) : 0;
    const int rest = rounded % n;
    return rest < 0 ? rest + n : rest;
}

void IntroCarouselAutoplay::tick(std::int64_t elapsedMs, std::optional<double> page) {
    if (durations_.empty()) return;
    const int slide = slideIndex(page);
    const std::int64_t duration = durations_[static_cast<std::size_t>(slide)];
    // 2500 ms of a 5000 ms slide gives 0.5. The tick that ends a slide can come late, so the value
    // can pass 1.
    progress_ = static_cast<double>(elapsedMs) / static_cast<double>(duration);
    controller_.setProgress(progress_);
    if (elapsedMs < duration) return;
    // The callback is asked on the last slide alone. Without a callback, or when it answers
    // nextSlide, the carousel moves on. When playback stops, progress_ stays at 1 or more, which
    // scrollEnded relies on.
    if (slide == static_cast<int>(durations_.size()) - 1 && onAutoplayCompleted_ &&
        onAutoplayCompleted_() == AutoplayCompletedAction::stopPlayback) {
        carousel_.stopTicker();
        return;
    }
    carousel_.animateToNextPage();
}

void IntroCarouselAutoplay::scrollStarted(std::optional<double> page) {
    // Keeps the progress reached so far, so the indicator can hold that slide's fill while the
    // ticker is stopped.
    controller_.recordScrollStart(page ? static_cast<int>(std::lround(*page)) : 0, progress_);
    carousel_.stopTicker();
}

void IntroCarouselAutoplay::scrollEnded(std::optional<double> page) {
    const int p = page ? static_cast<int>(std::lround(*page)) : 0;
    // The scroll came back to the page it started from. Without a recorded start the comparison is
    // false and the page is treated as a new one.
    if (controller_.scrollStartPage() == p) {
        controller_.clearScrollStart();
        // The pager's own index, never reduced by the slide count: on an endless pager only the
        // first cycle's last page stops here once its time has run out.
        if (p >= static_cast<int>(durations_.size()) - 1 && progress_ >= 1) return;
        // The ticker counts from zero again, so the slide gets its full time once more.
        carousel_.startTicker();
        return;
    }
    // The unreduced page is stored; indicatorSegments reduces it by the slide count.
    controller_.setCurrentPage(p);
    progress_ = 0;
    controller_.setProgress(0);
    carousel_.startTicker();
}

}  // namespace quillane
