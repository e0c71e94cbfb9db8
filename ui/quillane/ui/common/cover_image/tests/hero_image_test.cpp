#include "ui/quillane/ui/common/cover_image/hero_image.h"

#include "kit/async/fake_clock.h"
#include "ui/quillane/design_system/components/images/image_cache_scope.h"
#include "ui/zyn_image_cache/dominant_color.h"
#include "ui/zyn_image_cache/image_cache_service.h"
#include "ui/zyn_image_cache/tests/image_cache_fixture.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace quillane {
namespace {

using namespace zyn::testing;

// A portrait cover: its top half one colour, its bottom half another, as the built-in covers
// are portraits shown in a wider panel.
QByteArray twoHalves(QColor top, QColor bottom) {
    QImage image(QSize(1200, 1600), QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 1200, 800, top);
    painter.fillRect(0, 800, 1200, 800, bottom);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class HeroImageTest : public ImageCacheTest {
protected:
    kit::ClockScope scope{clock_, clock_};
    QWidget window;
    std::shared_ptr<zyn::ImageCacheService> service;

    void SetUp() override {
        service = makeService();
        provideImageCache(&window, service);
        window.resize(600, 400);
        window.show();
    }
};

// The panel shows the cover scaled to cover its box, centred; the picture it holds is the one the
// window's cache holds, and the cover's colour asked at the same time costs no second decode.
TEST_F(HeroImageTest, ShowsTheCoverCoveringItsBoxFromThePictureTheCacheHolds) {
    TestImageServer server([](const ReceivedRequest&) { return TestReply{.body = twoHalves(QColor(30, 90, 200), QColor(220, 60, 40))}; });
    const QString url = server.url("/cover.png");
    auto* hero = new HeroImage(&window);
    hero->setGeometry(0, 0, 600, 300);
    hero->show();
    hero->setUrl(url);
    auto colour = service->dominantColors().getDominantColorForUrl(url);
    ASSERT_TRUE(until([&] { return !hero->image().isNull(); }));
    EXPECT_TRUE(await(std::move(colour)).has_value());
    EXPECT_EQ(service->decodesStarted(), 1) << "one decode serves the panel and the colour";
    EXPECT_EQ(service->decodedBytes(), hero->image().sizeInBytes()) << "the cache and the panel share one picture";

    // 1200 x 1600 covering 600 x 300: scaled to 600 x 800 and its middle 300 rows shown, the
    // line between the halves in the middle of the panel.
    const QImage shown = hero->grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    const auto at = [&](int x, int y) { return shown.pixelColor(int(x * ratio), int(y * ratio)); };
    EXPECT_EQ(at(300, 60), QColor(30, 90, 200));
    EXPECT_EQ(at(300, 240), QColor(220, 60, 40));
    EXPECT_EQ(at(20, 140), QColor(30, 90, 200));
    EXPECT_EQ(at(580, 160), QColor(220, 60, 40));
}

// The cover is held at the size that covers the panel, not at the picture's 1200 x 1600: a hidden
// panel decodes nothing, and a resized panel decodes it again at its new size, shown without
// sliding, the cache holding that one picture.
TEST_F(HeroImageTest, HoldsTheCoverAtThePanelsSizeAndDecodesItAgainWhenThePanelGrows) {
    TestImageServer server([](const ReceivedRequest&) { return TestReply{.body = twoHalves(QColor(30, 90, 200), QColor(220, 60, 40))}; });
    auto* hero = new HeroImage(&window);
    hero->setGeometry(0, 0, 300, 200);
    hero->hide();
    hero->setUrl(server.url("/cover.png"));
    EXPECT_EQ(service->decodesStarted(), 0);
    hero->show();
    ASSERT_TRUE(until([&] { return !hero->image().isNull(); }));
    const qreal ratio = hero->devicePixelRatioF();
    // Covering 300 x 200 takes the portrait at 300 x 400.
    EXPECT_EQ(hero->image().size(), (QSizeF(300, 400) * ratio).toSize());
    EXPECT_EQ(service->decodesStarted(), 1) << "hidden, the panel waited for its size";

    hero->setGeometry(0, 0, 600, 300);
    ASSERT_TRUE(until([&] { return hero->image().width() == qRound(600 * ratio); }));
    EXPECT_EQ(hero->image().size(), (QSizeF(600, 800) * ratio).toSize());
    EXPECT_EQ(service->decodedBytes(), hero->image().sizeInBytes()) << "the picture of the smaller panel is let go";
    // Shown whole at once (the test's clock stands still: a picture sliding in would not show).
    const QImage shown = hero->grab().toImage();
    const auto at = [&](int x, int y) { return shown.pixelColor(int(x * ratio), int(y * ratio)); };
    EXPECT_EQ(at(300, 60), QColor(30, 90, 200));
    EXPECT_EQ(at(300, 240), QColor(220, 60, 40));
    EXPECT_EQ(at(590, 10), QColor(30, 90, 200));
    EXPECT_EQ(at(10, 290), QColor(220, 60, 40));

    // Narrower again, the picture follows the panel down.
    hero->setGeometry(0, 0, 500, 300);
    ASSERT_TRUE(until([&] { return hero->image().width() == qRound(500 * ratio); }));
    EXPECT_EQ(service->decodedBytes(), hero->image().sizeInBytes());
    const QImage narrower = hero->grab().toImage();
    EXPECT_EQ(narrower.pixelColor(int(250 * ratio), int(60 * ratio)), QColor(30, 90, 200));
    EXPECT_EQ(narrower.pixelColor(int(250 * ratio), int(240 * ratio)), QColor(220, 60, 40));
}

}  // namespace
}  // namespace quillane
