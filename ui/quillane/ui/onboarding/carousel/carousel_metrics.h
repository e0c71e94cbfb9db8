#pragma once

// Where the slides of the intro carousel stand, as plain values: the pager's page metrics, each
// slide's metrics relative to the scroll position (for the page decorator and the indicator),
// and the indicator's segments.
#include <QRectF>

#include <optional>
#include <vector>

namespace quillane {

// The pager's metrics at its latest scroll change.
struct CarouselPageMetrics {
    double pixels = 0;
    double minScrollExtent = 0;
    double maxScrollExtent = 0;
    double viewportDimension = 1;
    double viewportFraction = 1;
    friend bool operator==(const CarouselPageMetrics&, const CarouselPageMetrics&) = default;
};

// One slide at page index `index`: its distance from the scroll position in pages (-1 … 1,
// positive to the right), how much of it shows (0 … 1), and how far the pager has scrolled past
// it (0 … 1). All zero without metrics.
struct CarouselMetrics {
    int index = 0;
    double pagePosition = 0;
    double visiblePageFraction = 0;
    double scrolledPastFraction = 0;
    friend bool operator==(const CarouselMetrics&, const CarouselMetrics&) = default;

    static CarouselMetrics from(const std::optional<CarouselPageMetrics>& metrics, int slideCount, int index);
};

// The pager's page: its offset in pages (never below 0), taken as the nearest whole page when
// within 1e-10 of it.
double carouselPage(const CarouselPageMetrics& metrics);
double carouselPagePosition(const std::optional<CarouselPageMetrics>& metrics, int slideCount, int index);
double carouselVisiblePageFraction(double pagePosition);

// What the indicator draws for one slide: its rounded segment, the length filled from its left
// edge, and the fill's opacity.
struct IndicatorSegment {
    QRectF rect;
    double fillLength = 0;
    double fillOpacity = 0;
    friend bool operator==(const IndicatorSegment&, const IndicatorSegment&) = default;
};
struct IndicatorInput {
    int slideCount = 0;
    std::optional<CarouselPageMetrics> metrics;
    double progress = 0;
    std::optional<int> scrollStartPage;
    double scrollStartProgress = 0;
    int currentPage = 0;
    friend bool operator==(const IndicatorInput&, const IndicatorInput&) = default;
};
inline constexpr double kIndicatorGap = 2;
inline constexpr double kIndicatorRadius = 8;
// The segments on a strip `width` wide and `height` high (at least two slides).
std::vector<IndicatorSegment> indicatorSegments(double width, double height, const IndicatorInput& input);

}  // namespace quillane
