/*
 * Drives the image widgets and the editor's image blocks against a local test server and a disk
 * cache, both supplied by the base fixture. Tests wait for downloads with until() and step fades
 * by advancing clock_, so an opacity can be checked at a chosen moment. The server's request
 * counts and the number of files in the cache folder tell a cached display from a fresh download.
 * Editor tests go through openEditor(), whose views must be deleted before the editors they point
 * to.
 */
#include "kit/async/fake_clock.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/design_system/components/avatar/user_initials.h"
#include "ui/quillane/design_system/components/images/cached_image.h"
#include "ui/quillane/design_system/components/images/dominant_color_scope.h"
#include "ui/quillane/design_system/components/images/editor_image_loader.h"
#include "ui/quillane/design_system/components/images/image_cache_scope.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_image_cache/image_cache_service.h"
#include "ui/zyn_image_cache/tests/image_cache_fixture.h"

#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/standard_request_handlers.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/view/document_editor_view.h"

#include <QLabel>

#include <map>

namespace quillane {
namespace {

using namespace zyn::testing;
using namespace std::chrono_literals;

class CachedImageTest : public ImageCacheTest {
protected:
    // Declared before the window, so the fake clock is in place when widgets are made and stays
    // until the window and its children are destroyed.
    kit::ClockScope scope{clock_, clock_};
    QWidget window;
    std::shared_ptr<zyn::ImageCacheService> service;

    // Cache and theme are provided on the window before a test adds children to it, because the
    // widgets find both through their parent.
    void SetUp() override {
        service = makeService();
        provideImageCache(&window, service);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        window.resize(120, 120);
        window.show();
    }

    // The struct owns the editor but not the view, which is a child of the window. The view must
    // be deleted while the struct is still alive.
    struct OpenedEditor {
        std::unique_ptr<kit::editor::Editor> editor;
        kit::editor::DocumentEditorView* view;
    };
    // An editor view of `nodes` in the window, 400 wide, its pictures through `cache`.
    OpenedEditor openEditor(std::vector<kit::editor::NodePtr> nodes, std::shared_ptr<zyn::ImageCacheService> cache) {
        using namespace kit::editor;
        auto document = std::make_shared<MutableDocument>(std::move(nodes));
        auto editor = std::make_unique<Editor>(EditContext(document, std::make_shared<DocumentComposer>()), defaultRequestHandlers());
        DocumentEditorView::Props props;
        // A raw pointer: the view does not keep the editor alive.
        props.editor = editor.get();
        Stylesheet stylesheet = Stylesheet::defaults();
        // Without document padding, and with a maximum width equal to the view's 400, the document
        // adds no margin of its own around the blocks.
        stylesheet.documentPadding = QMarginsF();
        stylesheet.maxWidth = 400;
        props.stylesheet = stylesheet;
        props.imageLoader = std::make_shared<CachedEditorImageLoader>(std::move(cache));
        auto* view = new DocumentEditorView(std::move(props), &window);
        view->setGeometry(0, 0, 400, 400);
        view->show();
        // Lays out at once, so a caller can read componentRect() right after this returns, before
        // events are processed.
        view->layoutNow();
        return OpenedEditor{std::move(editor), view};
    }
};

TEST_F(CachedImageTest, ShowsThePlaceholderThenFadesTheImageIn) {
    TestImageServer server([](const ReceivedRequest&) { return TestReply{.body = pngOf(Qt::red, {16, 16})}; });
    auto* image = new CachedImage({.url = server.url("/photo.png"),
                                   .placeholder = [] { return static_cast<QWidget*>(new QLabel("...")); },
                                   .width = 40,
                                   .height = 40},
                                  &window);
    image->resize(40, 40);
    image->show();
    // No events have been processed since show(), so the reply cannot have arrived and the loading
    // state can be checked without a race.
    EXPECT_EQ(image->phase(), RemoteImage::Phase::loading);
    EXPECT_TRUE(image->shownPlaceholder());
    ASSERT_TRUE(until([&] { return image->phase() == RemoteImage::Phase::loaded; }));
    EXPECT_EQ(image->shownPlaceholder(), nullptr);
    // Loaded does not yet mean visible: the wait in until() has not moved the fade, which starts
    // from 0.
    EXPECT_EQ(image->imageOpacity(), 0);
    // The fade is sampled part way at 128 ms and must be complete after 256 ms in all.
    clock_.advance(128ms);
    EXPECT_GT(image->imageOpacity(), 0);
    EXPECT_LT(image->imageOpacity(), 1);
    clock_.advance(128ms);
    EXPECT_EQ(image->imageOpacity(), 1);
    // Grabbed only at full opacity, since a pixel taken during the fade would be a blend rather
    // than pure red.
    const QImage shown = image->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown.pixelColor(20, 20), QColor(Qt::red));
    // A second display of the URL is served from the cache.
    auto* again = new CachedImage({.url = server.url("/photo.png"), .width = 40, .height = 40}, &window);
    again->show();
    ASSERT_TRUE(until([&] { return again->phase() == RemoteImage::Phase::loaded; }));
    EXPECT_EQ(server.count("/photo.png"), 1);
}

TEST_F(CachedImageTest, TheFittedImageIsMadeOncePerSize) {
    TestImageServer server([](const ReceivedRequest&) { return TestReply{.body = pngOf(Qt::blue, {64, 32})}; });
    auto* image = new CachedImage({.url = server.url("/wide.png"), .fit = ImageFit::contain}, &window);
    image->resize(40, 40);
    image->show();
    ASSERT_TRUE(until([&] { return image->phase() == RemoteImage::Phase::loaded; }));
    // Longer than the 256 ms that complete the fade, so the grabs below see the picture at full
    // opacity.
    clock_.advance(300ms);
    QImage shown = image->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Two more paints at an unchanged size. The count of 1 below shows that they reuse the scaled
    // image made for the first.
    image->grab();
    image->grab();
    EXPECT_EQ(image->fittedRenders(), 1);
    // The 64 x 32 picture is scaled by 40/64 to 40 x 20, which leaves 10 px free above and below:
    // row 20 is in the picture, row 5 in the upper band.
    EXPECT_EQ(shown.pixelColor(20, 20), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(20, 5).alpha(), 0);  // contained: bands above and below
    // Now the height is the limit: 40/32 scales the picture to 80 x 40, with 20 px free on either
    // side. Column 60 is in the picture, column 2 in the left band.
    image->resize(120, 40);
    shown = image->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image->fittedRenders(), 2);
    // Holds at a device pixel ratio of 1, as grab() returns device pixels.
    EXPECT_EQ(shown.size(), QSize(120, 40));
    EXPECT_EQ(shown.pixelColor(60, 3), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(2, 20).alpha(), 0);  // bands left and right now
    // Same URL and size, another fit: the scaled image must be made again, but the picture is not
    // waited for, so it has to stay loaded through setProps(). Stretched to 120 x 40, it now
    // covers column 2 as well.
    image->setProps({.url = server.url("/wide.png"), .fit = ImageFit::fill});
    shown = image->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image->fittedRenders(), 3);
    EXPECT_EQ(shown.pixelColor(2, 20), QColor(Qt::blue));
}

TEST_F(CachedImageTest, AFailureShowsTheErrorPlaceholderAndTheNextDisplayAsksAgain) {
    TestImageServer server([](const ReceivedRequest&) { return TestReply{.status = 404}; });
    auto* image = new CachedImage({.url = server.url("/missing.png"),
                                   .errorPlaceholder = [] { return static_cast<QWidget*>(new QLabel("x")); }},
                                  &window);
    image->show();
    ASSERT_TRUE(until([&] { return image->phase() == RemoteImage::Phase::failed; }));
    // Fatal on failure, because the next line dereferences the placeholder.
    ASSERT_TRUE(image->shownPlaceholder());
    EXPECT_EQ(qobject_cast<QLabel*>(image->shownPlaceholder())->text(), "x");
    EXPECT_EQ(filesInFolder(), 0);
    // Without an error placeholder: an empty box that takes no room.
    auto* bare = new CachedImage({.url = server.url("/missing.png")}, &window);
    bare->show();
    ASSERT_TRUE(until([&] { return bare->phase() == RemoteImage::Phase::failed; }));
    EXPECT_EQ(bare->size(), QSize(0, 0));
    // One request from each of the two widgets: the first failure is not remembered for the
    // second.
    EXPECT_EQ(server.count("/missing.png"), 2);
}

TEST_F(CachedImageTest, AnUndecodableCachedFileIsEvictedSoTheNextDisplayDownloadsAgain) {
    // Captured by reference in the handler, so it is declared before the server and outlives it.
    int served = 0;
    TestImageServer server([&](const ReceivedRequest&) {
        // The first request gets bytes that are no image, later ones a valid PNG. The HTTP reply
        // itself succeeds both times, so only decoding can fail.
        return TestReply{.body = ++served == 1 ? QByteArray("garbage") : pngOf(Qt::green)};
    });
    auto* first = new CachedImage({.url = server.url("/x.png")}, &window);
    first->show();
    ASSERT_TRUE(until([&] { return first->phase() == RemoteImage::Phase::failed; }));
    // The download went through, so an empty folder here means that the failed decode removed the
    // file.
    EXPECT_EQ(filesInFolder(), 0);
    auto* second = new CachedImage({.url = server.url("/x.png")}, &window);
    second->show();
    ASSERT_TRUE(until([&] { return second->phase() == RemoteImage::Phase::loaded; }));
    EXPECT_EQ(served, 2);
}

TEST_F(CachedImageTest, HttpImagesLeaveNothingOnDisk) {
    TestImageServer server([](const ReceivedRequest&) { return TestReply{.body = pngOf(Qt::blue)}; });
    auto* image = new HttpImage({.url = server.url("/icon.png"), .width = 8, .height = 8}, &window);
    image->show();
    ASSERT_TRUE(until([&] { return image->phase() == RemoteImage::Phase::loaded; }));
    EXPECT_EQ(filesInFolder(), 0);
    // A file URL ends in the failed phase, and with no error placeholder given the widget shrinks
    // to 0 x 0.
    auto* refused = new HttpImage({.url = "file:///etc/hostname"}, &window);
    refused->show();
    ASSERT_TRUE(until([&] { return refused->phase() == RemoteImage::Phase::failed; }));
    EXPECT_EQ(refused->size(), QSize(0, 0));
}

TEST_F(CachedImageTest, APhotoAvatarShowsThePhotoEvenWithoutAName) {
    TestImageServer server([](const ReceivedRequest&) { return TestReply{.body = pngOf(QColor(10, 200, 90), {32, 32})}; });
    // Only the photo URL is set, so the avatar has no name to draw initials from.
    auto* avatar = new UserAvatar({.user = {.photoUrl = QString(server.url("/me.png"))}, .size = 32}, &window);
    avatar->resize(32, 32);
    avatar->show();
    // The cast gives null if the avatar chose some other content than the photo, which the
    // assertion below catches.
    auto* image = qobject_cast<CachedImage*>(avatar->contentWidget());
    ASSERT_TRUE(image);
    ASSERT_TRUE(until([&] { return image->phase() == RemoteImage::Phase::loaded; }));
    clock_.advance(700ms);  // the placeholder's 600 ms fade-out has run
    QCoreApplication::processEvents();
    QImage shown(avatar->size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    // DrawWindowBackground is left out of the flags, so the widget background is not painted into
    // the transparent image and the corner's alpha shows only what the avatar draws. That corner
    // lies about 22 px from the centre, outside a circle of radius 16.
    avatar->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    shown = shown.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown.pixelColor(16, 16), QColor(10, 200, 90));
    EXPECT_EQ(shown.pixelColor(0, 0).alpha(), 0);  // round
}

// The editor's image blocks through the engine's cache: the served picture is shown at its
// size, a second editor on the URL sends no request, and a 404 leaves the block's box and no file.
TEST_F(CachedImageTest, EditorImageBlocksShowPicturesFromTheCache) {
    using namespace kit::editor;
    TestImageServer server([](const ReceivedRequest& request) {
        if (request.path == "/missing.png") return TestReply{.status = 404};
        // At 300 px wide the picture fits the 400 px view, so it should appear unscaled, 120 px
        // high.
        return TestReply{.body = pngOf(QColor(200, 40, 160), {300, 120})};
    });
    using Opened = OpenedEditor;
    auto open = [&](const QByteArray& path) {
        return openEditor({std::make_shared<ParagraphNode>("p", AttributedText("Above")),
                           std::make_shared<ImageNode>("i", QString::fromUtf8(server.url(path)), "alt")},
                          service);
    };
    window.resize(400, 400);
    const auto heightOfImage = [](const Opened& o) { return o.view->documentLayout().componentRect("i")->height(); };
    Opened first = open("/picture.png");
    // Measured before events are processed, so this is the height of the block while its picture
    // is still loading.
    const qreal boxHeight = heightOfImage(first);
    // The loading box counts as 160 px and the rest is the block's padding. Once the picture is
    // in, the block must be padding + 120, which is 40 px lower than the box.
    const qreal padding = boxHeight - 160;
    ASSERT_TRUE(until([&] { return heightOfImage(first) == padding + 120; })) << heightOfImage(first);
    const QRectF block = *first.view->documentLayout().componentRect("i");
    EXPECT_EQ(first.view->grab().toImage().pixelColor(block.center().toPoint()), QColor(200, 40, 160));
    EXPECT_EQ(server.count("/picture.png"), 1);

    Opened second = open("/picture.png");
    ASSERT_TRUE(until([&] { return heightOfImage(second) == padding + 120; }));
    EXPECT_EQ(server.count("/picture.png"), 1);
    // Taken before the failing request, so that the comparison at the end shows whether the 404
    // added a file.
    const int stored = filesInFolder();
    EXPECT_GT(stored, 0);

    Opened missing = open("/missing.png");
    // The failed load has ended (nothing of it outlives the test's clock).
    ASSERT_TRUE(until([&] { return server.count("/missing.png") == 1 && service->downloadsInProgress() == 0; }));
    // Gives the failure time to reach the view, which might otherwise be measured before it had
    // reacted.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(heightOfImage(missing), boxHeight);
    EXPECT_EQ(filesInFolder(), stored);
    // The views go first: the Opened locals free their editors at the end of this function, while
    // the window would delete its children only later.
    delete missing.view;
    delete second.view;
    delete first.view;
}

// Editors of one engine share its budget of decoded pictures: 5,500 x 5,500 uploads are held at
// their bound, the engine never holds more than the budget, a picture on screen is still drawn
// after the engine let it go, and one shown again is decoded again from the cached file.
TEST_F(CachedImageTest, EditorPicturesStayWithinTheEnginesBudgetAndStillDraw) {
    using namespace kit::editor;
    const QColor colours[] = {QColor(200, 40, 160), QColor(30, 150, 60), QColor(40, 70, 210)};
    std::map<QByteArray, QByteArray> files;
    for (int i = 0; i < 3; ++i) files["/big" + QByteArray::number(i) + ".png"] = pngOf(colours[i], {5500, 5500});
    TestImageServer server([&](const ReceivedRequest& request) { return TestReply{.body = files.at(request.path)}; });
    // The this-> is needed, because the new local already hides the fixture's config() inside its
    // own initializer.
    zyn::ImageCacheConfig config = this->config();
    // The decode bound, 2048 x 840 in the heldImage() call below, takes the square picture down to
    // 840 x 840. At four bytes a pixel that is 2,822,400 bytes, against 121,000,000 at full size.
    const std::int64_t onePicture = std::int64_t(840) * 840 * 4;
    // 4,233,600 bytes: one picture fits, while two would need 5,644,800, so holding the second
    // forces the first out.
    config.decodedBudgetBytes = onePicture + onePicture / 2;  // room for one
    // The editors get this service through their image loader; the window goes on providing the
    // fixture's own one.
    std::shared_ptr<zyn::ImageCacheService> budgeted = makeService(config);
    using Opened = OpenedEditor;
    auto open = [&](int picture) {
        const QString url = QString::fromUtf8(server.url("/big" + QByteArray::number(picture) + ".png"));
        return openEditor({std::make_shared<ImageNode>("i", url, "alt")}, budgeted);
    };
    window.resize(400, 400);
    const auto shownColour = [](const Opened& o) {
        const QRectF block = *o.view->documentLayout().componentRect("i");
        return o.view->grab().toImage().pixelColor(block.center().toPoint());
    };
    // Polls by painting the view until the middle of the block has the picture's colour. The three
    // colours differ, so a wrong picture cannot pass.
    const auto drawn = [&](const Opened& o, int picture) { return until([&] { return shownColour(o) == colours[picture]; }); };

    Opened first = open(0);
    ASSERT_TRUE(drawn(first, 0));
    EXPECT_EQ(budgeted->decodedBytes(), onePicture);
    Opened second = open(1);
    ASSERT_TRUE(drawn(second, 1));
    EXPECT_LE(budgeted->decodedBytes(), config.decodedBudgetBytes);
    // A null image means the cache no longer holds the first picture at this bound, although its
    // view is still open.
    EXPECT_TRUE(budgeted->heldImage(QString::fromUtf8(server.url("/big0.png")), QSize(2048, 840)).isNull()) << "let go";
    // Laid out again, the first view still draws its picture, and asks for nothing.
    first.view->setGeometry(0, 0, 380, 400);
    first.view->layoutNow();
    // Lets any work started by the new layout run before the colour is checked.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(shownColour(first), colours[0]);
    Opened third = open(2);
    ASSERT_TRUE(drawn(third, 2));
    EXPECT_LE(budgeted->decodedBytes(), config.decodedBudgetBytes);
    // Shown again in a new view, the first picture is decoded again from the cached file.
    delete first.view;
    Opened again = open(0);
    ASSERT_TRUE(drawn(again, 0));
    EXPECT_LE(budgeted->decodedBytes(), config.decodedBudgetBytes);
    // Picture 0 was opened twice and still downloaded once, so its second decode used the stored
    // file.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(server.count("/big" + QByteArray::number(i) + ".png"), 1) << i;
    ASSERT_TRUE(until([&] { return budgeted->downloadsInProgress() == 0; }));
    // The first view was already deleted above, so only the other three are left.
    delete again.view;
    delete third.view;
    delete second.view;
}

TEST_F(CachedImageTest, DominantColourScopeNotifiesOnlyOnAChange) {
    QWidget* child = new QWidget(&window);
    EXPECT_EQ(DominantColorScope::maybeOf(child), std::nullopt);
    DominantColorScope::provide(&window, QColor(Qt::red));
    int changes = 0;
    // Registered after red was provided, so that first colour is not counted.
    DominantColorScope::depend(child, [&] { ++changes; });
    EXPECT_EQ(DominantColorScope::maybeOf(child), QColor(Qt::red));
    DominantColorScope::provide(&window, QColor(Qt::red));
    EXPECT_EQ(changes, 0);
    DominantColorScope::provide(&window, QColor(Qt::blue));
    EXPECT_EQ(changes, 1);
    // Removing the colour counts as a change too: red to red left the count at 0, blue made it 1,
    // and this makes it 2.
    DominantColorScope::provide(&window, std::nullopt);
    EXPECT_EQ(DominantColorScope::maybeOf(child), std::nullopt);
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace quillane
