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

namespace quillane {
namespace {

using namespace zyn::testing;
using namespace std::chrono_literals;

class CachedImageTest : public ImageCacheTest {
protected:
    kit::ClockScope scope{clock_, clock_};
    QWidget window;
    std::shared_ptr<zyn::ImageCacheService> service;

    void SetUp() override {
        service = makeService();
        provideImageCache(&window, service);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        window.resize(120, 120);
        window.show();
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
    EXPECT_EQ(image->phase(), RemoteImage::Phase::loading);
    EXPECT_TRUE(image->shownPlaceholder());
    ASSERT_TRUE(until([&] { return image->phase() == RemoteImage::Phase::loaded; }));
    EXPECT_EQ(image->shownPlaceholder(), nullptr);
    EXPECT_EQ(image->imageOpacity(), 0);
    clock_.advance(128ms);
    EXPECT_GT(image->imageOpacity(), 0);
    EXPECT_LT(image->imageOpacity(), 1);
    clock_.advance(128ms);
    EXPECT_EQ(image->imageOpacity(), 1);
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
    clock_.advance(300ms);
    QImage shown = image->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    image->grab();
    image->grab();
    EXPECT_EQ(image->fittedRenders(), 1);
    EXPECT_EQ(shown.pixelColor(20, 20), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(20, 5).alpha(), 0);  // contained: bands above and below
    image->resize(120, 40);
    shown = image->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image->fittedRenders(), 2);
    EXPECT_EQ(shown.size(), QSize(120, 40));
    EXPECT_EQ(shown.pixelColor(60, 3), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(2, 20).alpha(), 0);  // bands left and right now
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
    ASSERT_TRUE(image->shownPlaceholder());
    EXPECT_EQ(qobject_cast<QLabel*>(image->shownPlaceholder())->text(), "x");
    EXPECT_EQ(filesInFolder(), 0);
    // Without an error placeholder: an empty box that takes no room.
    auto* bare = new CachedImage({.url = server.url("/missing.png")}, &window);
    bare->show();
    ASSERT_TRUE(until([&] { return bare->phase() == RemoteImage::Phase::failed; }));
    EXPECT_EQ(bare->size(), QSize(0, 0));
    EXPECT_EQ(server.count("/missing.png"), 2);
}

TEST_F(CachedImageTest, AnUndecodableCachedFileIsEvictedSoTheNextDisplayDownloadsAgain) {
    int served = 0;
    TestImageServer server([&](const ReceivedRequest&) {
        return TestReply{.body = ++served == 1 ? QByteArray("garbage") : pngOf(Qt::green)};
    });
    auto* first = new CachedImage({.url = server.url("/x.png")}, &window);
    first->show();
    ASSERT_TRUE(until([&] { return first->phase() == RemoteImage::Phase::failed; }));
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
    auto* refused = new HttpImage({.url = "file:///etc/hostname"}, &window);
    refused->show();
    ASSERT_TRUE(until([&] { return refused->phase() == RemoteImage::Phase::failed; }));
    EXPECT_EQ(refused->size(), QSize(0, 0));
}

TEST_F(CachedImageTest, APhotoAvatarShowsThePhotoEvenWithoutAName) {
    TestImageServer server([](const ReceivedRequest&) { return TestReply{.body = pngOf(QColor(10, 200, 90), {32, 32})}; });
    auto* avatar = new UserAvatar({.user = {.photoUrl = QString(server.url("/me.png"))}, .size = 32}, &window);
    avatar->resize(32, 32);
    avatar->show();
    auto* image = qobject_cast<CachedImage*>(avatar->contentWidget());
    ASSERT_TRUE(image);
    ASSERT_TRUE(until([&] { return image->phase() == RemoteImage::Phase::loaded; }));
    clock_.advance(700ms);  // the placeholder's 600 ms fade-out has run
    QCoreApplication::processEvents();
    QImage shown(avatar->size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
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
        return TestReply{.body = pngOf(QColor(200, 40, 160), {300, 120})};
    });
    struct Opened {
        std::unique_ptr<Editor> editor;
        DocumentEditorView* view;
    };
    auto open = [&](const QByteArray& path) {
        auto document = std::make_shared<MutableDocument>(std::vector<NodePtr>{
            std::make_shared<ParagraphNode>("p", AttributedText("Above")),
            std::make_shared<ImageNode>("i", QString::fromUtf8(server.url(path)), "alt")});
        auto editor = std::make_unique<Editor>(EditContext(document, std::make_shared<DocumentComposer>()), defaultRequestHandlers());
        DocumentEditorView::Props props;
        props.editor = editor.get();
        Stylesheet stylesheet = Stylesheet::defaults();
        stylesheet.documentPadding = QMarginsF();
        stylesheet.maxWidth = 400;
        props.stylesheet = stylesheet;
        props.imageLoader = std::make_shared<CachedEditorImageLoader>(service);
        auto* view = new DocumentEditorView(std::move(props), &window);
        view->setGeometry(0, 0, 400, 400);
        view->show();
        view->layoutNow();
        return Opened{std::move(editor), view};
    };
    window.resize(400, 400);
    const auto heightOfImage = [](const Opened& o) { return o.view->documentLayout().componentRect("i")->height(); };
    Opened first = open("/picture.png");
    const qreal boxHeight = heightOfImage(first);
    const qreal padding = boxHeight - 160;
    ASSERT_TRUE(until([&] { return heightOfImage(first) == padding + 120; })) << heightOfImage(first);
    const QRectF block = *first.view->documentLayout().componentRect("i");
    EXPECT_EQ(first.view->grab().toImage().pixelColor(block.center().toPoint()), QColor(200, 40, 160));
    EXPECT_EQ(server.count("/picture.png"), 1);

    Opened second = open("/picture.png");
    ASSERT_TRUE(until([&] { return heightOfImage(second) == padding + 120; }));
    EXPECT_EQ(server.count("/picture.png"), 1);
    const int stored = filesInFolder();
    EXPECT_GT(stored, 0);

    Opened missing = open("/missing.png");
    // The failed load has ended (nothing of it outlives the test's clock).
    ASSERT_TRUE(until([&] { return server.count("/missing.png") == 1 && service->downloadsInProgress() == 0; }));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(heightOfImage(missing), boxHeight);
    EXPECT_EQ(filesInFolder(), stored);
    delete missing.view;
    delete second.view;
    delete first.view;
}

TEST_F(CachedImageTest, DominantColourScopeNotifiesOnlyOnAChange) {
    QWidget* child = new QWidget(&window);
    EXPECT_EQ(DominantColorScope::maybeOf(child), std::nullopt);
    DominantColorScope::provide(&window, QColor(Qt::red));
    int changes = 0;
    DominantColorScope::depend(child, [&] { ++changes; });
    EXPECT_EQ(DominantColorScope::maybeOf(child), QColor(Qt::red));
    DominantColorScope::provide(&window, QColor(Qt::red));
    EXPECT_EQ(changes, 0);
    DominantColorScope::provide(&window, QColor(Qt::blue));
    EXPECT_EQ(changes, 1);
    DominantColorScope::provide(&window, std::nullopt);
    EXPECT_EQ(DominantColorScope::maybeOf(child), std::nullopt);
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace quillane
