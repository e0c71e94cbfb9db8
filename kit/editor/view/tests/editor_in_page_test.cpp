#include "kit/editor/view/tests/editor_view_fixture.h"

#include "kit/editor/model/selection_requests.h"
#include "kit/widgets/sliver/widget/sliver_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kit::editor::testing {
namespace {

class EditorInPageTest : public EditorViewTest {
protected:
    // 300 one-line paragraphs, the caret in the first, and a 600 × 400 page with an 80 high
    // pinned toolbar.
    kit::sliver::SliverScrollView* pageOfLines() {
        std::vector<NodePtr> nodes;
        for (int i = 0; i < 300; ++i)
            nodes.push_back(std::make_shared<ParagraphNode>(QStringLiteral("n%1").arg(i), AttributedText(QStringLiteral("line %1").arg(i))));
        model = std::make_unique<EditorFixture>(std::move(nodes), caret("n0", 0));
        window.resize(600, 400);
        auto* page = new kit::sliver::SliverScrollView(&window);
        page->setGeometry(window.rect());
        page->addPinnedHeader(new QWidget, 80, 80);
        return page;
    }
};

// The editor as a section of a page: a box row of the large list's scroll view, under a pinned
// toolbar; the view takes its whole height and lays out only what the page shows.
TEST_F(EditorInPageTest, AsAPageSectionItLaysOutWhatShowsAndRevealsTheCaretBelowTheToolbar) {
    auto* page = pageOfLines();
    DocumentEditorView::Props props;
    props.editor = model->editor.get();
    props.stylesheet = plainStylesheet();
    props.scrollsItself = false;
    view = new DocumentEditorView(std::move(props));
    page->addBoxRow(view);
    window.show();
    view->setFocus();
    page->layoutNow();
    view->layoutNow();
    EXPECT_GT(view->height(), 3000);
    EXPECT_LT(view->widgetCount(), 40);

    model->editor->execute(std::make_shared<const ChangeSelectionRequest>(caret("n200", 0), SelectionChangeType::placeCaret,
                                                                          SelectionReason::userInteraction));
    page->layoutNow();
    view->layoutNow();
    const QRectF caretRect = *view->caretRectInView();
    const QPoint inPage = view->mapTo(page, caretRect.topLeft().toPoint());
    EXPECT_GE(inPage.y(), 80);  // below the pinned toolbar
    EXPECT_LE(inPage.y() + caretRect.height(), 400);
    // Scrolled there, the page's visible nodes have widgets and the first ones none.
    EXPECT_NE(view->widgetForNode("n200"), nullptr);
    EXPECT_EQ(view->widgetForNode("n20"), nullptr);
    EXPECT_LT(view->widgetCount(), 40);
}

// The editor as a segment of the page's viewport between a pinned toolbar and a footer row: the
// page's scroll extent holds the document's, the view covers only what shows (never the whole
// document), builds the nodes there as the page scrolls, and the caret is revealed below the
// toolbar through the page.
TEST_F(EditorInPageTest, AsAPageSegmentItCoversOnlyWhatShowsAndThePageScrollsIt) {
    auto* page = pageOfLines();
    DocumentEditorView::Props props;
    props.editor = model->editor.get();
    props.stylesheet = plainStylesheet();
    view = new DocumentEditorView(std::move(props));
    view->placeInPage(*page);
    struct Footer : QWidget {
        QSize sizeHint() const override { return QSize(600, 50); }
    };
    auto* footer = new Footer;
    page->addBoxRow(footer);
    window.show();
    view->setFocus();
    const auto settle = [&] {
        for (int i = 0; i < 3; ++i) {
            page->layoutNow();
            view->layoutNow();
            QCoreApplication::processEvents();
        }
    };
    settle();
    ASSERT_TRUE(view->isPageSegment());
    EXPECT_EQ(view->geometry(), QRect(0, 80, 600, 320));
    EXPECT_GT(view->contentHeight(), 3000);
    // Widgets only for what shows, the cache area of 250 around it and the caret's node.
    const qreal line = layout().componentRect("n1")->height();
    const auto mostWidgets = [&](qreal shown) { return int(std::ceil((shown + 2 * 250) / line)) + 2; };
    EXPECT_LE(view->widgetCount(), mostWidgets(320));
    EXPECT_EQ(page->viewport().maxScrollExtent(), 80 + view->contentHeight() + 50 - 400);

    // Scrolled by the page into the middle: the view covers the page below the toolbar, and the
    // nodes shown there are the ones at that depth of the document.
    page->scrollBy(1500);
    settle();
    EXPECT_EQ(view->geometry(), QRect(0, 0, 600, 400));
    EXPECT_DOUBLE_EQ(view->scrollOffset(), 1500 - 80);
    // Past the caret's node, the first node with a widget lies in the cache area above what
    // shows, and the last in the one below it.
    QString firstBuilt, lastBuilt;
    for (int i = 1; i < 300; ++i) {
        const QString id = QStringLiteral("n%1").arg(i);
        if (!view->widgetForNode(id)) continue;
        if (firstBuilt.isEmpty()) firstBuilt = id;
        lastBuilt = id;
    }
    ASSERT_FALSE(firstBuilt.isEmpty());
    EXPECT_LE(layout().componentRect(firstBuilt)->top(), view->scrollOffset());
    EXPECT_GT(layout().componentRect(firstBuilt)->bottom(), view->scrollOffset() - 250);
    EXPECT_GE(layout().componentRect(lastBuilt)->bottom(), view->scrollOffset() + 400);
    EXPECT_LT(layout().componentRect(lastBuilt)->top(), view->scrollOffset() + 400 + 250);
    EXPECT_LE(view->widgetCount(), mostWidgets(400));
    EXPECT_NE(view->widgetForNode("n0"), nullptr);  // the caret's node keeps its widget

    // The caret moved far down by the user: the page scrolls it into view below the toolbar.
    model->editor->execute(std::make_shared<const ChangeSelectionRequest>(caret("n280", 0), SelectionChangeType::placeCaret,
                                                                          SelectionReason::userInteraction));
    settle();
    const QRectF caretRect = *view->caretRectInView();
    const QPoint inPage = view->mapTo(page, caretRect.topLeft().toPoint());
    EXPECT_GE(inPage.y(), 80);
    EXPECT_LE(inPage.y() + caretRect.height(), 400);
    EXPECT_NE(view->widgetForNode("n280"), nullptr);

    // At the end of the page the footer shows below the document's last node.
    page->scrollBy(1e6);
    settle();
    EXPECT_EQ(footer->geometry().bottom() + 1, 400);
    EXPECT_EQ(view->geometry().bottom() + 1, footer->geometry().top());
    EXPECT_NE(view->widgetForNode("n299"), nullptr);
}


// A page whose segment for the document is there before the view (a frame holding its place
// between the toolbar and a footer): the view made later joins it through the frame, the page's
// extent takes the document's, and the page scrolls the view inside its frame.
TEST_F(EditorInPageTest, AViewMadeLaterJoinsTheSegmentHeldForItThroughItsFrame) {
    auto* page = pageOfLines();
    struct Frame final : QWidget, kit::sliver::SelfScrollingContent {
        kit::sliver::SelfScrollingContent* inside = nullptr;
        double contentExtent() const override { return inside ? inside->contentExtent() : 0; }
        void setContentScroll(double offset) override {
            if (inside) inside->setContentScroll(offset);
        }
    };
    auto* frame = new Frame;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    kit::sliver::Sliver& segment = page->addSelfScrollingRow(frame, frame);
    auto* footer = new QLabel(QStringLiteral("footer"));
    footer->setFixedHeight(50);
    page->addBoxRow(footer);
    window.show();
    page->layoutNow();
    EXPECT_EQ(footer->geometry().top(), 80) << "nothing held yet";

    DocumentEditorView::Props props;
    props.editor = model->editor.get();
    props.stylesheet = plainStylesheet();
    view = new DocumentEditorView(std::move(props));
    column->addWidget(view);
    frame->inside = &view->joinPageSegment(*page, segment);
    const auto settle = [&] {
        for (int i = 0; i < 3; ++i) {
            page->layoutNow();
            view->layoutNow();
            QCoreApplication::processEvents();
        }
    };
    settle();
    ASSERT_TRUE(view->isPageSegment());
    EXPECT_EQ(page->viewport().maxScrollExtent(), 80 + view->contentHeight() + 50 - 400);
    EXPECT_EQ(frame->geometry(), QRect(0, 80, 600, 320));
    EXPECT_EQ(view->geometry(), QRect(0, 0, 600, 320));
    page->scrollBy(1500);
    settle();
    EXPECT_DOUBLE_EQ(view->scrollOffset(), 1500 - 80);
    EXPECT_EQ(frame->geometry(), QRect(0, 0, 600, 400));
    EXPECT_EQ(view->height(), 400);
    EXPECT_THROW(view->placeInPage(*page), std::logic_error) << "once";
}

}  // namespace
}  // namespace kit::editor::testing
