#include "kit/editor/view/tests/editor_view_fixture.h"

#include "kit/editor/view/image_loader.h"

namespace kit::editor::testing {
namespace {

// A loader the test answers: it records what the view asked for and keeps the callbacks.
class AnsweredLoader final : public EditorImageLoader {
public:
    void load(const QString& url, std::function<void(QImage)> done) override {
        asked << url;
        if (const auto it = atOnce.find(url); it != atOnce.end()) return done(it->second);
        waiting.emplace_back(url, std::move(done));
    }
    void answer(const QString& url, const QImage& image) {
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (it->first != url) {
                ++it;
                continue;
            }
            auto done = std::move(it->second);
            it = waiting.erase(it);
            done(image);
        }
    }
    QStringList asked;
    std::map<QString, QImage> atOnce;
    std::vector<std::pair<QString, std::function<void(QImage)>>> waiting;
};

QImage picture(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

NodePtr imageOf(const char* id, const char* url, const char* alt = "") {
    return std::make_shared<ImageNode>(QString::fromLatin1(id), QString::fromLatin1(url), QString::fromLatin1(alt));
}

class EditorImagesTest : public EditorViewTest {
protected:
    std::shared_ptr<AnsweredLoader> loader = std::make_shared<AnsweredLoader>();
    void openWith(std::vector<NodePtr> nodes, bool withLoader = true) {
        open(std::move(nodes), caret("p", 0), [&](DocumentEditorView::Props& props) {
            if (withLoader) props.imageLoader = loader;
        });
        // The fixture's window is shown once; a later view in it must be shown itself.
        view->show();
        view->layoutNow();
    }
};

// The block's height once the picture is in, at a 600 wide column: pictures at their own size
// when narrower, scaled down to the column when wider, tall ones held at 480.
TEST_F(EditorImagesTest, ALoadedPictureSetsTheBlocksHeightAndIsPaintedInIt) {
    struct Case {
        const char* name;
        QSize size;
        qreal height;
        qreal width;
    };
    for (const Case& c : {Case{"narrower", QSize(300, 150), 150, 300}, Case{"wider", QSize(1200, 600), 300, 600},
                          Case{"tall", QSize(100, 2000), 480, 24}}) {
        loader = std::make_shared<AnsweredLoader>();
        openWith({paragraph("p", "Above"), imageOf("i", "http://127.0.0.1/a.png", "a picture"), paragraph("q", "Below")});
        EXPECT_EQ(layout().componentRect("i")->height(), 160) << c.name;  // the box while it loads
        ASSERT_EQ(loader->asked, QStringList{"http://127.0.0.1/a.png"}) << c.name;
        const qreal belowBefore = layout().componentRect("q")->top();
        loader->answer("http://127.0.0.1/a.png", picture(c.size, QColor(0x20, 0x90, 0x30)));
        const QRectF block = *layout().componentRect("i");
        EXPECT_EQ(block.height(), c.height) << c.name;
        EXPECT_EQ(layout().componentRect("q")->top(), belowBefore - 160 + c.height) << c.name;
        // The picture is painted centred in the block, the page beside it.
        const QImage shown = render();
        const QPoint middle = block.center().toPoint();
        EXPECT_EQ(QColor(shown.pixel(middle)), QColor(0x20, 0x90, 0x30)) << c.name;
        const int leftEdge = int(block.center().x() - c.width / 2);
        if (leftEdge > 2) {
            EXPECT_EQ(QColor(shown.pixel(leftEdge - 2, middle.y())), QColor(shown.pixel(1, middle.y()))) << c.name;
        }
        delete view;
        view = nullptr;
    }
}

TEST_F(EditorImagesTest, BlocksShowTheirBoxAndAltTextWithoutALoaderOrAPicture) {
    struct Case {
        const char* name;
        bool withLoader;
        bool fails;
    };
    for (const Case& c : {Case{"no loader", false, false}, Case{"failed", true, true}}) {
        loader = std::make_shared<AnsweredLoader>();
        openWith({paragraph("p", "Above"), imageOf("i", "http://127.0.0.1/b.png", "b.png")}, c.withLoader);
        if (c.fails) loader->answer("http://127.0.0.1/b.png", QImage());
        EXPECT_EQ(layout().componentRect("i")->height(), 160) << c.name;
        // Typing lays the document out again: a failed URL is not asked again by this view.
        QTest::keyClick(view, Qt::Key_X);
        view->layoutNow();
        EXPECT_EQ(loader->asked.size(), c.withLoader ? 1 : 0) << c.name;
        const QImage shown = render();
        const QRectF box = *layout().componentRect("i");
        int grey = 0;  // the alt text's pixels in the box's middle band
        for (int x = int(box.left()); x < int(box.right()); ++x) {
            const QRgb p = shown.pixel(x, int(box.center().y()));
            grey += qRed(p) < 200 && std::abs(qRed(p) - qBlue(p)) < 16;
        }
        EXPECT_GT(grey, 3) << c.name;
        delete view;
        view = nullptr;
    }
}

// Pictures scaled to the column take fractional heights. In whatever order they come, every block
// starts exactly where the one above ends, and each at the same place.
TEST_F(EditorImagesTest, FractionalPictureHeightsKeepTheColumnExactInAnyOrder) {
    const std::vector<QSize> sizes{{1000, 333}, {900, 301}, {1100, 457}, {1300, 389}, {1000, 271}, {700, 283},
                                   {1700, 911}, {1000, 337}, {800, 251}, {1200, 599}, {1000, 419}, {900, 233}};
    const auto urlOf = [](std::size_t i) { return QStringLiteral("http://127.0.0.1/%1.png").arg(i); };
    struct Case {
        const char* name;
        bool reversed;
    };
    std::optional<std::vector<qreal>> firstTops;
    for (const Case& c : {Case{"in order", false}, Case{"reversed", true}}) {
        loader = std::make_shared<AnsweredLoader>();
        std::vector<NodePtr> nodes{paragraph("p", "Top")};
        std::vector<QString> urls;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            urls.push_back(urlOf(i));
            nodes.push_back(std::make_shared<ImageNode>(QStringLiteral("i%1").arg(i), urls.back(), QString()));
            nodes.push_back(paragraph(QStringLiteral("q%1").arg(i).toLatin1().constData(), "line"));
        }
        // Tall enough for every block to be built (and to ask for its picture) at once.
        open(std::move(nodes), caret("p", 0), [&](DocumentEditorView::Props& props) { props.imageLoader = loader; },
             QSize(600, 4000));
        view->show();
        view->layoutNow();
        ASSERT_EQ(loader->asked.size(), qsizetype(sizes.size())) << c.name;
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            const std::size_t i = c.reversed ? sizes.size() - 1 - k : k;
            loader->answer(urls[i], picture(sizes[i], Qt::blue));
        }
        std::vector<qreal> tops;
        qreal bottom = 0;
        for (int n = 0; n < model->document->nodeCount(); ++n) {
            const QString id = model->document->nodeAt(n)->id();
            const QRectF rect = *layout().componentRect(id);
            EXPECT_EQ(rect.top(), bottom) << c.name << " " << id.toStdString();
            tops.push_back(rect.top());
            bottom = rect.bottom();
        }
        EXPECT_EQ(view->contentHeight(), bottom) << c.name;
        EXPECT_NE(layout().componentRect("i0")->height(), 160) << c.name;  // the picture is in
        if (firstTops) {
            EXPECT_EQ(tops, *firstTops) << c.name;
        }
        firstTops = tops;
        delete view;
        view = nullptr;
    }
}

// Blocks of one URL share one load; a picture at hand is in the first layout; a block far below
// the visible part asks nothing until it comes near.
TEST_F(EditorImagesTest, LoadsAreSharedAtHandOrDeferredUntilTheBlockIsBuilt) {
    loader->atOnce["http://127.0.0.1/near.png"] = picture(QSize(200, 100), Qt::blue);
    std::vector<NodePtr> nodes{paragraph("p", "Top"), imageOf("i1", "http://127.0.0.1/near.png"),
                               imageOf("i2", "http://127.0.0.1/near.png")};
    for (int i = 0; i < 200; ++i) nodes.push_back(paragraph(QStringLiteral("n%1").arg(i).toLatin1().constData(), "line"));
    nodes.push_back(imageOf("far", "http://127.0.0.1/far.png"));
    openWith(std::move(nodes));
    EXPECT_EQ(loader->asked, QStringList{"http://127.0.0.1/near.png"});
    EXPECT_EQ(layout().componentRect("i1")->height(), 100);
    EXPECT_EQ(layout().componentRect("i2")->height(), 100);
    view->setScrollOffset(view->contentHeight());
    view->layoutNow();
    EXPECT_EQ(loader->asked, (QStringList{"http://127.0.0.1/near.png", "http://127.0.0.1/far.png"}));
    // The answer after the view is gone goes nowhere.
    delete view;
    view = nullptr;
    loader->answer("http://127.0.0.1/far.png", picture(QSize(10, 10), Qt::red));
}

}  // namespace
}  // namespace kit::editor::testing
