/*
 * Turns the pager's raw scroll metrics into per-slide values and then into the indicator's
 * segments. A slide's position gives its visible fraction, which in turn decides its segment's
 * width and fill opacity. Slides may repeat on an endless pager, so positions are measured to a
 * nearby repetition of the slide and page numbers are reduced by the slide count. The functions
 * keep no state.
 */
#include "ui/quillane/ui/onboarding/carousel/carousel_metrics.h"

#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

// C++ keeps the sign of the dividend in %, so a negative page needs the correction: modulo(-1, 3)
// is 2.
int modulo(int value, int count) {
    const int rest = value % count;
    return rest < 0 ? rest + count : rest;
}

// Without metrics a page counts as 1 wide, which keeps the divisions by the extent defined.
double pageExtent(const std::optional<CarouselPageMetrics>& metrics) {
    const double viewport = metrics ? metrics->viewportDimension : 1;
    const double fraction = metrics ? metrics->viewportFraction : 1;
    return viewport * fraction;
}

}  // namespace

double carouselPage(const CarouselPageMetrics& metrics) {
    const double extent = metrics.viewportDimension * metrics.viewportFraction;
    // An overscroll before the first page has negative pixels and counts as page 0.
    const double page = std::max(metrics.pixels, 0.0) / extent;
    const double whole = std::round(page);
    return std::abs(page - whole) < 1e-10 ? whole : page;
}

double carouselPagePosition(const std::optional<CarouselPageMetrics>& metrics, int slideCount, int index) {
    const double pixels = metrics ? metrics->pixels : 0;
    const double extent = pageExtent(metrics);
    const double current = std::ceil(pixels / extent);
    // The first repetition of the slide that lies less than one full cycle behind the position.
    double repetition = index;
    // With 3 slides, a page extent of 100 and 250 pixels scrolled, `current` is 3. Slide 0 moves
    // from repetition 0 to 3, so its position is (300 - 250) / 100 = 0.5. A slide count of 0 has
    // to skip the loop, since adding 0 would never end it.
    if (slideCount > 0) {
        while (repetition < current - slideCount + 1) repetition += slideCount;
    }
    const double position = (repetition * extent - pixels) / extent;
    // A zero extent at pixel 0 divides 0 by 0, and clamp would pass the NaN on.
    if (std::isnan(position)) return 0;
    return std::clamp(position, -1.0, 1.0);
}

double carouselVisiblePageFraction(double pagePosition) {
    if (pagePosition <= -1 || pagePosition > 1) return 0;
    return std::clamp(1 - std::abs(pagePosition), 0.0, 1.0);
}

CarouselMetrics CarouselMetrics::from(const std::optional<CarouselPageMetrics>& metrics, int slideCount, int index) {
    CarouselMetrics result;
    result.index = index;
    if (!metrics) return result;
    result.pagePosition = carouselPagePosition(metrics, slideCount, index);
    result.visiblePageFraction = carouselVisiblePageFraction(result.pagePosition);
    // Uses the pager's own page and the plain index, so repetitions don't count here: at page 3.5,
    // slide 0 is fully scrolled past.
    result.scrolledPastFraction = std::clamp(carouselPage(*metrics) - index, 0.0, 1.0);
    return result;
}

std::vector<IndicatorSegment> indicatorSegments(double width, double height, const IndicatorInput& input) {
    std::vector<IndicatorSegment> segments;
    const int n = input.slideCount;
    if (n < 2) return segments;
    // The space left after the gaps is shared out: half to a fully visible slide and the other
    // half split among the rest. With 3 slides on a width of 304, 300 is shared as 150, 75 and 75.
    // Halfway between two slides the shares are 0.375, 0.375 and 0.25, so the strip stays filled.
    const double shared = width - kIndicatorGap * (n - 1);
    const double narrowest = 0.5 / (n - 1);
    const bool overscrolled = input.metrics && (input.metrics->pixels < input.metrics->minScrollExtent ||
                                                input.metrics->pixels > input.metrics->maxScrollExtent);
    double left = 0;
    for (int i = 0; i < n; ++i) {
        const bool current = i == modulo(input.currentPage, n);
        const bool scrollStart = input.scrollStartPage && i == modulo(*input.scrollStartPage, n);
        double visible = carouselVisiblePageFraction(carouselPagePosition(input.metrics, n, i));
        // Past either end the current slide would count as partly hidden and its segment would
        // shrink, so it is held at full width.
        if (current && overscrolled) visible = 1;
        const double share = visible == 0 ? narrowest : visible == 1 ? 0.5 : narrowest + (0.5 - narrowest) * visible;
        const double w = share * shared;
        IndicatorSegment segment;
        segment.rect = QRectF(left, 0, w, height);
        // The slide a scroll started from keeps the fill it had then, even while it is still the
        // current one.
        if (scrollStart) {
            segment.fillLength = w * std::clamp(input.scrollStartProgress, 0.0, 1.0);
        } else if (current) {
            segment.fillLength = w * input.progress;
        }
        segment.fillOpacity = visible;
        segments.push_back(segment);
        left += w + kIndicatorGap;
    }
    return segments;
}

}  // namespace quillane
