#include "kit/editor/view/tests/editor_view_fixture.h"

#include "kit/editor/model/selection_requests.h"
#include "kit/widgets/sliver/widget/sliver_view.h"

namespace kit::editor::testing {
namespace {

// The editor as a section of a page: a box row of the large list's scroll view, under a pinned
// toolbar; the view takes its whole height and lays out only what the page shows.
TEST_F(EditorViewTest, AsAPageSectionItLaysOutWhatShowsAndRevealsTheCaretBelowTheToolbar) {
    std::vector<NodePtr> nodes;
    for (int i = 0; i < 300; ++i)
        nodes.push_back(std::make_shared<ParagraphNode>(QStringLiteral("n%1").arg(i), AttributedText(QStringLiteral("line %1").arg(i))));
    model = std::make_unique<EditorFixture>(std::move(nodes), caret("n0", 0));
    window.resize(600, 400);
    auto* page = new kit::sliver::SliverScrollView(&window);
    page->setGeometry(window.rect());
    auto* toolbar = new QWidget;
    page->addPinnedHeader(toolbar, 80, 80);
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

}  // namespace
}  // namespace kit::editor::testing
