/*
 * Asks a snapshotter for pictures of its red child or of a blue view built for the request, and
 * checks their place, pixels and lifetime. A request starts as soon as getSnapshot is called, but
 * one with a built view is answered only after a pass of the event loop, so a test can inspect or
 * disturb the snapshotter before run() collects the answer. The remaining tests cover a snapshot's
 * size and disposal, the joining of drag images, and the widget that displays a snapshot.
 */
#include "ui/zyn_native_extensions/widget_snapshot.h"

#include "ui/zyn_native_extensions/drag_context.h"
#include "ui/zyn_native_extensions/tests/native_side.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using testing::run;

// A plain coloured block.
class Block final : public QWidget {
public:
    explicit Block(QColor colour, QSize hint = QSize(100, 40)) : colour_(colour), hint_(hint) {}
    QSize sizeHint() const override { return hint_; }

protected:
    // The temporary painter lives until the end of the statement, so painting is finished before
    // the handler returns.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
    QSize hint_;
};

// A window with the snapshotter 20, 30 into it, 300 x 40.
class SnapshotterTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(400, 200);
        snapshotter_ = new WidgetSnapshotter(new Block(Qt::red), &window_);
        snapshotter_->setGeometry(20, 30, 300, 40);
        // An invisible snapshotter answers its requests with no picture, so the window is shown
        // before a test asks for one.
        window_.show();
        QApplication::processEvents();
    }
    int built_ = 0;
    // A blue card built for the picture: 104 narrower than the row, placed 74 to its right.
    WidgetSnapshotter::Builder card() {
        // The snapshotter takes over the returned view: registerWidget moves it into a slot, or
        // deletes it if the key is already registered.
        return [this] {
            ++built_;
            return new SnapshotSettings(
                new Block(Qt::blue), [](QSize size) { return QSize(size.width() - 104, size.height()); },
                [](QRectF, QPointF) { return QPointF(74, 0); });
        };
    }

    QWidget window_;
    // Owned by the window. A test may delete it early, since a destroyed child removes itself from
    // its parent.
    WidgetSnapshotter* snapshotter_ = nullptr;
    // Registrations compare keys by address, so another key named Drag would be a different one,
    // and this key has to outlive its requests.
    SnapshotKey drag_{QStringLiteral("Drag")};
};

TEST_F(SnapshotterTest, TheChildIsPicturedWhereItStandsInTheWindow) {
    // An empty builder registers the key without a view, so the child is pictured, and without
    // waiting for a layout pass.
    const auto snapshot = run(snapshotter_->getSnapshot(QPointF(25, 35), drag_, {}));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->rect, QRectF(20, 30, 300, 40));
    const QImage& image = snapshot->snapshot->image();
    // The image is in device pixels while the rect is in the window's logical units.
    EXPECT_EQ(image.size(), QSize(300, 40) * snapshotter_->devicePixelRatioF());
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(snapshot->snapshot->debugKey(), &drag_);
    EXPECT_TRUE(snapshot->snapshot->toString().startsWith(QStringLiteral("WidgetSnapshot image "))) << snapshot->snapshot->toString().toStdString();
    EXPECT_TRUE(snapshot->snapshot->toString().endsWith(QStringLiteral("(Debug Key: %1)").arg(drag_.toString())));
    EXPECT_TRUE(drag_.toString().startsWith(QStringLiteral("SnapshotKey('Drag') ")));
    EXPECT_FALSE(snapshotter_->isRegistered(drag_)) << "the request's registration closes with it";
}

TEST_F(SnapshotterTest, ABuiltViewIsSizedAndPlacedByItsSettingsAndNeverReachesTheScreen) {
    auto asked = snapshotter_->getSnapshot(QPointF(25, 35), drag_, card());
    // The slot exists before the answer does. For a 300 x 40 row the view is 196 x 40, and its
    // slot stands at (-197, -41), wholly above and to the left of the area. The QPointer turns
    // null when the slot is deleted, which is checked at the end.
    QPointer<QWidget> slot = snapshotter_->slotOf(drag_);
    ASSERT_NE(slot, nullptr);
    // While it exists it is out of the snapshotter's area: nothing finds it by position and the
    // window shows only the red row.
    for (QPoint at : {QPoint(1, 1), QPoint(150, 20), QPoint(299, 39)}) EXPECT_EQ(snapshotter_->childAt(at), snapshotter_->child());
    const QImage shown = window_.grab().toImage();
    for (QPoint at : {QPoint(30, 40), QPoint(300, 60)}) EXPECT_EQ(shown.pixelColor(at * shown.devicePixelRatio()), QColor(Qt::red));

    const auto snapshot = run(std::move(asked));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->rect, QRectF(20 + 74, 30, 196, 40)) << "narrowed by 104 and 74 to the right of the row's origin";
    EXPECT_EQ(snapshot->snapshot->image().pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(snapshot->snapshot->pointSize(), QSizeF(196, 40));
    EXPECT_EQ(built_, 1);
    EXPECT_FALSE(slot) << "the built view goes once answered";
    EXPECT_FALSE(snapshotter_->isRegistered(drag_));
}

TEST_F(SnapshotterTest, RequestsForOneKeyShareTheFirstViewWhichGoesAfterTheLast) {
    snapshotter_->registerWidget(drag_, card()());  // held open, as a press does before a drag
    EXPECT_EQ(built_, 1);
    // The key is already registered, so the builder is not called and only the count rises: 1 from
    // the press, then 2 and 3 with the two requests. Each answered request takes one off, and the
    // unregisterWidget below takes the last.
    auto first = snapshotter_->getSnapshot(QPointF(), drag_, card());
    auto second = snapshotter_->getSnapshot(QPointF(), drag_, card());
    EXPECT_EQ(built_, 1) << "an open registration keeps its view";
    // Both requests were pending when the layout pass ran, so they are served together from the
    // one view.
    const auto a = run(std::move(first));
    const auto b = run(std::move(second));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->rect, b->rect);
    EXPECT_NE(a->snapshot, b->snapshot) << "each request gets its own picture";
    EXPECT_TRUE(snapshotter_->isRegistered(drag_)) << "still held by the first registration";
    snapshotter_->unregisterWidget(drag_);
    EXPECT_FALSE(snapshotter_->isRegistered(drag_));
}

TEST_F(SnapshotterTest, RequestsGetNoPictureWhenTheSnapshotterLeavesOrGoes) {
    auto hidden = snapshotter_->getSnapshot(QPointF(), drag_, card());
    // The layout pass is still queued here; when it runs it finds the snapshotter invisible and
    // answers with nothing.
    snapshotter_->hide();
    EXPECT_EQ(run(std::move(hidden)), std::nullopt) << "it left the window before the view was laid out";
    EXPECT_FALSE(snapshotter_->isRegistered(drag_));

    // Visible again, so that the next request fails because of the deletion and not because of the
    // hiding.
    snapshotter_->show();
    SnapshotKey lift(QStringLiteral("Lift"));
    auto waiting = snapshotter_->getSnapshot(QPointF(), lift, card());
    // The destructor answers the pending request with no picture. The waiting coroutine sees its
    // guarded pointer gone null and skips closing its registration.
    delete snapshotter_;
    EXPECT_EQ(run(std::move(waiting)), std::nullopt);
}

TEST(WidgetSnapshot, PointSizeFollowsTheRatioAndDisposalIsOnceWhateverTheUses) {
    QImage plain(30, 20, QImage::Format_RGBA8888);
    EXPECT_EQ(WidgetSnapshot(plain).pointSize(), QSizeF(30, 20)) << "no ratio: the pixel size";
    QImage doubled(30, 20, QImage::Format_RGBA8888);
    doubled.setDevicePixelRatio(2);
    // Held by a shared_ptr because retain() calls shared_from_this().
    auto snapshot = std::make_shared<WidgetSnapshot>(doubled);
    EXPECT_EQ(snapshot->pointSize(), QSizeF(15, 10));
    TargetedWidgetSnapshot targeted{snapshot, QRectF(0, 0, 15, 10)};
    const TargetedWidgetSnapshot again = targeted.retain();
    EXPECT_EQ(again.snapshot, snapshot);
    EXPECT_EQ(snapshot->useCount(), 2);
    int heard = 0;
    snapshot->onDisposed().addListener([&] { ++heard; });
    // The first disposal notifies the listener and drops the image; the second returns at once,
    // although two uses were counted.
    targeted.dispose();
    again.dispose();
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(snapshot->isDisposed());
    EXPECT_TRUE(snapshot->image().isNull()) << "the image goes with the first disposal";
}

TEST(DragImages, TwoItemsCombineOverTheirUnionAtTheFirstItemsRatio) {
    // Makes images of two pixels per point, so a 100 x 20 rect gets 200 x 40 pixels. The ratio is
    // given beside the image and not set on it.
    const auto item = [](QColor colour, QRectF rect) {
        QImage image(int(rect.width() * 2), int(rect.height() * 2), QImage::Format_RGBA8888);
        image.fill(colour);
        return DragItem{nullptr, TargetedImageData{ImageData{image, 2.0}, rect}, std::nullopt, {}};
    };
    const TargetedImageData combined =
        DragContext::combinedImage({item(Qt::red, QRectF(QPointF(0, 0), QPointF(100, 20))), item(Qt::green, QRectF(QPointF(0, 30), QPointF(100, 50)))});
    EXPECT_EQ(combined.rect, QRectF(QPointF(0, 0), QPointF(100, 50)));
    EXPECT_EQ(combined.imageData.image.size(), QSize(200, 100));
    EXPECT_EQ(combined.imageData.devicePixelRatio, std::optional<double>(2.0));
    EXPECT_EQ(combined.imageData.image.pixelColor(10, 10), QColor(Qt::red));
    // Pixel row 50 is point 25 at ratio 2, between the first item's end at 20 and the second's
    // start at 30. Row 90 below is point 45, inside the second.
    EXPECT_EQ(combined.imageData.image.pixelColor(10, 50).alpha(), 0) << "the gap between them";
    EXPECT_EQ(combined.imageData.image.pixelColor(10, 90), QColor(Qt::green));
    const ImageData small = ImageData::fromImage(QImage(3, 2, QImage::Format_ARGB32));
    const panecraft::Value raw = small.toValue();
    // Three pixels of 4 bytes make 12 bytes a row, and two rows make 24.
    EXPECT_EQ(*raw.as_map()->find_key("bytesPerRow"), panecraft::Value(12));
    EXPECT_EQ(raw.as_map()->find_key("data")->as_u8_list()->size(), 24u);
}

TEST(DisplayWidgetSnapshot, StretchesTheImageOverItsArea) {
    QImage image(10, 10, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(0, 0, 5, 10, Qt::blue);
    DisplayWidgetSnapshot display(std::make_shared<WidgetSnapshot>(image));
    EXPECT_EQ(display.sizeHint(), QSize(10, 10));
    // The width grows from 10 to 40, so the blue half covers x 0 to 20. The samples at 15 and 30
    // stay clear of that edge, where smooth scaling blends the colours.
    display.resize(40, 20);
    const QImage shown = display.grab().toImage();
    EXPECT_EQ(shown.pixelColor(QPoint(15, 10) * shown.devicePixelRatio()), QColor(Qt::blue));
    EXPECT_NE(shown.pixelColor(QPoint(30, 10) * shown.devicePixelRatio()), QColor(Qt::blue)) << "the transparent half shows the background";
    // The picture is written only when the variable names a directory; the checks above do not
    // depend on it.
    if (const QByteArray dir = qgetenv("QUILLANE_GRAB_DIR"); !dir.isEmpty()) shown.save(QDir(QString::fromLocal8Bit(dir)).filePath("display_snapshot.png"));
}

}  // namespace
}  // namespace zyn
