// The intro carousel's arithmetic and autoplay, widget-free: slide metrics around the scroll
// position, the indicator's segments, slide times and what a drag does to them.
#include "ui/quillane/ui/onboarding/carousel/carousel_metrics.h"
#include "ui/quillane/ui/onboarding/carousel/intro_carousel_controller.h"

#include "kit/async/exception.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillane {
namespace {

// A pager 1000 wide whose pages take 0.65 of it, scrolled to `page`.
CarouselPageMetrics at(double page) { return CarouselPageMetrics{page * 650, 0, 1e9, 1000, 0.65}; }

TEST(CarouselMetricsTest, SlidesStandRelativeToTheScrollPositionAcrossCycles) {
    struct Case {
        double page;
        int index;
        double position, visible, scrolledPast;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 0},
        {0, 1, 1, 0, 0},
        {0.25, 0, -0.25, 0.75, 0.25},
        {0.25, 1, 0.75, 0.25, 0},
        {3, 2, -1, 0, 1},
        {5, 0, 0, 1, 1},  // slide 1's second repetition; the pager has passed page 0
        {5, 5, 0, 1, 0},
        {6.5, 2, 0.5, 0.5, 1},
    };
    for (const auto& c : cases) {
        const auto m = CarouselMetrics::from(at(c.page), 5, c.index);
        EXPECT_NEAR(m.pagePosition, c.position, 1e-9) << c.page << " " << c.index;
        EXPECT_NEAR(m.visiblePageFraction, c.visible, 1e-9) << c.page << " " << c.index;
        EXPECT_NEAR(m.scrolledPastFraction, c.scrolledPast, 1e-9) << c.page << " " << c.index;
    }
    EXPECT_EQ(CarouselMetrics::from(std::nullopt, 5, 3), (CarouselMetrics{3, 0, 0, 0}));
    // Within 1e-10 of a page counts as that page.
    EXPECT_EQ(carouselPage(CarouselPageMetrics{650 * 2 - 1e-8, 0, 1e9, 1000, 0.65}), 2);
}

TEST(CarouselMetricsTest, TheIndicatorGivesTheSlideAtRestHalfTheWidthAndFadesTheOneLeft) {
    IndicatorInput input;
    input.slideCount = 5;
    input.metrics = at(0);
    input.progress = 0.5;
    const double width = 400 - kIndicatorGap * 4;
    auto segments = indicatorSegments(400, 2, input);
    ASSERT_EQ(segments.size(), 5u);
    EXPECT_DOUBLE_EQ(segments[0].rect.width(), width / 2);
    for (int i = 1; i < 5; ++i) EXPECT_DOUBLE_EQ(segments[i].rect.width(), width / 8);
    EXPECT_DOUBLE_EQ(segments[0].fillLength, width / 4);
    EXPECT_DOUBLE_EQ(segments[0].fillOpacity, 1);
    EXPECT_DOUBLE_EQ(segments[4].rect.right(), 400);

    // Halfway to slide 2, having left slide 1 at 0.8 of its time.
    input.metrics = at(0.5);
    input.scrollStartPage = 0;
    input.scrollStartProgress = 0.8;
    input.progress = 0;
    segments = indicatorSegments(400, 2, input);
    const double narrow = 0.125, mid = narrow + (0.5 - narrow) * 0.5;
    EXPECT_DOUBLE_EQ(segments[0].rect.width(), mid * width);
    EXPECT_DOUBLE_EQ(segments[1].rect.width(), mid * width);
    EXPECT_DOUBLE_EQ(segments[0].fillLength, mid * width * 0.8);
    EXPECT_DOUBLE_EQ(segments[0].fillOpacity, 0.5);
    EXPECT_DOUBLE_EQ(segments[1].rect.left(), mid * width + kIndicatorGap);
}

class AutoplayTest : public ::testing::Test {
protected:
    // A pager whose page changes land at once; the ticker counts from its start.
    IntroCarouselAutoplay autoplay{controller, {8850, 8500, 7000, 7000, 7000}, [this] { return completed; },
                                   IntroCarouselAutoplay::Carousel{[this] { running = true, started = now; },
                                                                   [this] { running = false; },
                                                                   [this] {
                                                                       autoplay.scrollStarted(page);
                                                                       page += 1;
                                                                       autoplay.scrollEnded(page);
                                                                   }}};
    // Runs 1 ms frames until `ms` have passed; the times at which a page change started.
    std::vector<std::int64_t> run(std::int64_t ms) {
        std::vector<std::int64_t> changes;
        for (std::int64_t end = now + ms; now < end;) {
            now += 1;
            const double before = page;
            if (running) autoplay.tick(now - started, page);
            if (page != before) changes.push_back(now);
        }
        return changes;
    }

    IntroCarouselController controller;
    AutoplayCompletedAction completed = AutoplayCompletedAction::nextSlide;
    double page = 0;
    bool running = false;
    std::int64_t now = 0, started = 0;
};

TEST_F(AutoplayTest, EachSlideStaysItsOwnTimeAndTheLastLeadsBackToTheFirst) {
    running = true;
    const auto changes = run(8850 + 8500 + 7000 * 3 + 10);
    EXPECT_EQ(changes, (std::vector<std::int64_t>{8850, 17350, 24350, 31350, 38350}));
    EXPECT_EQ(page, 5);
    EXPECT_EQ(controller.currentPage(), 5);
    EXPECT_DOUBLE_EQ(controller.progress(), 10.0 / 8850);

    // Asked to stop, the last slide stays.
    completed = AutoplayCompletedAction::stopPlayback;
    run(8850 + 8500 + 7000 * 3 + 10);
    EXPECT_EQ(page, 9);
    EXPECT_FALSE(running);
}

TEST_F(AutoplayTest, ADragRestartsTheSlidesTimeUnlessTheFirstCyclesLastSlideRanOut) {
    running = true;
    run(4000);
    // A drag that ends on its page counts the slide's time from zero.
    autoplay.scrollStarted(page);
    EXPECT_EQ(controller.scrollStartPage(), 0);
    EXPECT_NEAR(controller.scrollStartProgress(), 4000.0 / 8850, 1e-12);
    EXPECT_FALSE(running);
    autoplay.scrollEnded(0.2);
    EXPECT_EQ(controller.scrollStartPage(), std::nullopt);
    EXPECT_TRUE(running);
    EXPECT_EQ(run(8849), std::vector<std::int64_t>{});

    // One ending on another page: progress 0, the start's record kept for the fading segment.
    autoplay.scrollStarted(page);
    page = 1;
    autoplay.scrollEnded(page);
    EXPECT_EQ(controller.currentPage(), 1);
    EXPECT_EQ(controller.scrollStartPage(), 0);
    EXPECT_DOUBLE_EQ(controller.progress(), 0);
    EXPECT_TRUE(running);

    // On page 4 (n - 1) after its time ran out, a drag back to it leaves autoplay stopped.
    completed = AutoplayCompletedAction::stopPlayback;
    page = 4;
    autoplay.scrollStarted(page);
    autoplay.scrollEnded(page);
    run(7000);
    EXPECT_FALSE(running);
    autoplay.scrollStarted(page);
    autoplay.scrollEnded(page);
    EXPECT_FALSE(running);
}

class RecordingCarousel final : public IntroCarouselHandle {
public:
    std::vector<std::string> calls;
    void startAutoplay() override { calls.push_back("start"); }
    void stopAutoplay() override { calls.push_back("stop"); }
    void setIgnored(bool ignored) override { calls.push_back(ignored ? "ignore" : "take input"); }
    void nextSlide() override { calls.push_back("next"); }
    void previousSlide() override { calls.push_back("previous"); }
};

TEST(IntroCarouselControllerTest, StepsTheAttachedCarouselAndRefusesWithoutOne) {
    IntroCarouselController controller;
    EXPECT_THROW(controller.startAutoplay(), kit::StateError);
    RecordingCarousel carousel;
    controller.attach(&carousel);
    controller.startAutoplay();
    controller.ignore();
    controller.stopIgnoring();
    controller.nextSlide();
    controller.previousSlide();
    controller.stopAutoplay();
    EXPECT_EQ(carousel.calls, (std::vector<std::string>{"start", "ignore", "take input", "next", "previous", "stop"}));
    controller.detach(&carousel);
    EXPECT_THROW(controller.nextSlide(), kit::StateError);
}

}  // namespace
}  // namespace quillane
