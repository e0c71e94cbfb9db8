/*
 * Checks which colour is taken to stand for an image, first on pictures painted in memory, then
 * through the cache service against a loopback server. The service tests count requests and
 * decodes as well as comparing colours, since a right colour alone would not show whether work was
 * shared or repeated. They depend on order: each step relies on what earlier ones left held or
 * remembered.
 */
#include "ui/zyn_image_cache/dominant_color.h"
#include "ui/zyn_image_cache/image_load_exception.h"
#include "ui/zyn_image_cache/tests/image_cache_fixture.h"

#include "kit/async/random.h"

#include <QPainter>

namespace zyn::testing {
namespace {

// An image split into horizontal bands of the given colours and shares of the height.
QImage bands(std::initializer_list<std::pair<QColor, double>> parts, QSize size = {200, 100}) {
    // The pixels start uninitialised, so the shares must add up to 1 or the last rows stay
    // undefined. With the default height, shares of 0.8 and 0.2 fill rows 0 to 79 and 80 to 99.
    QImage image(size, QImage::Format_ARGB32);
    QPainter painter(&image);
    double top = 0;
    for (const auto& [colour, share] : parts) {
        const double height = share * size.height();
        painter.fillRect(QRectF(0, top, size.width(), height), colour);
        top += height;
    }
    return image;
}

// Hue is a circle of 360 degrees, so the shorter way round counts: 350 and 10 are 20 apart, not
// 340.
double hueDistance(const QColor& a, const QColor& b) {
    const int d = std::abs(a.hsvHue() - b.hsvHue());
    return std::min(d, 360 - d);
}

// Colours are compared exactly, so the result must be a painted colour and not an average. Red on
// 30 % of the picture must beat grey on 70 %, yet among greys alone the larger share wins.
TEST(DominantColor, PicksTheColourThatRepresentsTheImage) {
    struct Case {
        const char* name;
        QImage image;
        QColor expected;
    } cases[] = {
        {"mostly blue", bands({{QColor(30, 80, 220), 0.8}, {QColor(240, 240, 240), 0.2}}), QColor(30, 80, 220)},
        {"70 % grey, 30 % red", bands({{QColor(128, 128, 128), 0.7}, {QColor(220, 30, 30), 0.3}}), QColor(220, 30, 30)},
        {"only greys", bands({{QColor(60, 60, 60), 0.3}, {QColor(200, 200, 200), 0.7}}), QColor(200, 200, 200)},
        {"two colours, the larger", bands({{QColor(20, 160, 60), 0.6}, {QColor(230, 200, 20), 0.4}}), QColor(20, 160, 60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto colour = dominantColorOf(c.image);
        ASSERT_TRUE(colour.has_value());
        EXPECT_EQ(*colour, c.expected);
    }
}

TEST(DominantColor, APhotographLikeImageGivesItsMainHue) {
    // A noisy gradient of teal hues over a small dark area: the teal family wins.
    QImage image(1024, 768, QImage::Format_ARGB32);
    // A fixed seed gives the same noise on each run.
    kit::SeededRandom random(7);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.nextInt(30));
            // Green runs from 120 at the left edge to 183 at the right, passing blue on the way,
            // so the hue drifts around teal. The dark rows are 100 of 768, about 13 %.
            image.setPixel(x, y, y < 100 ? qRgb(noise, noise, noise) : qRgb(10 + noise, 120 + x / 16, 130 + noise));
        }
    }
    const auto colour = dominantColorOf(image);
    ASSERT_TRUE(colour.has_value());
    EXPECT_LT(hueDistance(*colour, QColor(20, 150, 145)), 20);
    // Hue alone says little about a nearly grey result, so the saturation, on a scale of 0 to 255,
    // is checked too.
    EXPECT_GT(colour->hsvSaturation(), 100);
}

TEST(DominantColor, NothingForEmptyOrTransparentImages) {
    QImage transparent(10, 10, QImage::Format_ARGB32);
    // Qt::transparent is black with zero alpha, so a sampler that ignored alpha would report black
    // here.
    transparent.fill(Qt::transparent);
    EXPECT_FALSE(dominantColorOf(QImage()).has_value());
    EXPECT_FALSE(dominantColorOf(transparent).has_value());
}

TEST_F(ImageCacheTest, DominantColoursAreKeptPerUrlAndFailuresTriedAgain) {
    int failures = 1;
    TestImageServer server([&](const ReceivedRequest& r) {
        // The path is tested first, so only requests for this file use up the failure: the first
        // gets 503, later ones the picture.
        if (r.path == "/flaky.png" && failures-- > 0) return TestReply{.status = 503};
        return TestReply{.body = pngOf(QColor(200, 40, 40), {32, 32})};
    });
    auto service = makeService();
    auto& colours = service->dominantColors();
    const QString flaky = server.url("/flaky.png");
    // A failed download reaches the caller as no colour, not as an exception, and must not be
    // remembered as the answer.
    EXPECT_EQ(await(colours.getDominantColorForUrl(flaky)), std::nullopt);
    EXPECT_FALSE(colours.cached(flaky).has_value());
    EXPECT_EQ(await(colours.getDominantColorForUrl(flaky)), QColor(200, 40, 40));
    EXPECT_EQ(server.count("/flaky.png"), 2);
    // Known now: not computed again, even once the file has left the cache.
    await(service->evictFromCache(flaky));
    EXPECT_EQ(await(colours.getDominantColorForUrl(flaky)), QColor(200, 40, 40));
    // With the file evicted, computing the colour again would have needed a third request.
    EXPECT_EQ(server.count("/flaky.png"), 2);
}

// A cover shown in a box and its colour cost one decode: the colour joins the box's decode that is
// running, or samples the picture held; a colour alone decodes a small picture that is not kept;
// a failed decode fails both.
TEST_F(ImageCacheTest, APictureShownInABoxAndItsColourShareOneDecode) {
    TestImageServer server([&](const ReceivedRequest& r) {
        if (r.path == "/broken.png") return TestReply{.body = "not a picture"};
        if (r.path == "/other.png") return TestReply{.body = pngOf(QColor(200, 40, 40), {1200, 1600})};
        return TestReply{.body = pngOf(QColor(40, 120, 200), {1200, 1600})};
    });
    auto service = makeService();
    auto& colours = service->dominantColors();
    // Larger than the 1200 x 1600 pictures, so they are decoded at their full size.
    const QSize box(3840, 3840);

    const QString cover = server.url("/cover.png");
    // Both tasks are started before either is awaited, the picture first, so the colour finds that
    // decode still running. Awaiting the picture here would test the held case below instead.
    auto shown = service->imageForUrl(cover, box);
    auto colour = colours.getDominantColorForUrl(cover);
    const QImage image = await(std::move(shown));
    EXPECT_EQ(await(std::move(colour)), QColor(40, 120, 200));
    EXPECT_EQ(image.size(), QSize(1200, 1600));
    EXPECT_EQ(service->decodesStarted(), 1) << "the colour joined the shown picture's decode";
    // Copies of a QImage share a cache key until one is changed, so equal keys mean shared pixels,
    // not merely equal ones.
    EXPECT_EQ(service->heldImage(cover, box).cacheKey(), image.cacheKey()) << "one picture, held by the cache and the box";
    EXPECT_EQ(service->decodedBytes(), image.sizeInBytes());

    const QString held = server.url("/held.png");
    // Awaited to the end, so the colour below finds a finished picture and no running decode.
    EXPECT_EQ(await(service->imageForUrl(held, box)).size(), QSize(1200, 1600));
    EXPECT_EQ(service->decodesStarted(), 2);
    EXPECT_EQ(await(colours.getDominantColorForUrl(held)), QColor(40, 120, 200));
    EXPECT_EQ(service->decodesStarted(), 2) << "sampled from the held picture";

    // The total for the two pictures shown so far, which a colour asked for alone must leave
    // unchanged.
    const std::int64_t keptBytes = service->decodedBytes();
    EXPECT_EQ(await(colours.getDominantColorForUrl(server.url("/other.png"))), QColor(200, 40, 40));
    EXPECT_EQ(service->decodesStarted(), 3);
    EXPECT_EQ(service->decodedBytes(), keptBytes) << "a colour's own picture is not kept";

    const QString broken = server.url("/broken.png");
    // Started together as before, so that one failing decode has two waiters.
    auto failing = service->imageForUrl(broken, box);
    auto noColour = colours.getDominantColorForUrl(broken);
    EXPECT_THROW(await(std::move(failing)), ImageLoadException);
    // The shared failure throws for the picture but becomes an empty result for the colour.
    EXPECT_EQ(await(std::move(noColour)), std::nullopt);
    // One more than before: the colour did not try a decode of its own after the failure.
    EXPECT_EQ(service->decodesStarted(), 4);
    EXPECT_TRUE(service->heldImage(broken, box).isNull());
}

}  // namespace
}  // namespace zyn::testing
