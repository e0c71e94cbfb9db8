/*
 * Times one typed character in the middle of a long document and weighs the memory of holding it,
 * once for the editor view and once for a QTextDocument of the same column width. Both sides build
 * from the shared fixture and finish their first layout before timing starts. The editor's typing
 * loop also paints the edited paragraph, and its memory run first scrolls through the whole
 * content.
 */
#include "bench/support/editor_paragraphs.h"
#include "bench/support/editor_typing.h"
#include "kit/async/fake_clock.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/standard_reactions.h"
#include "kit/editor/model/standard_request_handlers.h"
#include "kit/editor/view/document_editor_view.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>

namespace {

using namespace kit::editor;
using namespace quillane::bench;

constexpr qreal kWidth = 670;

// The call is qualified because an unqualified one would find only this function, which takes no
// argument.
void ensureWidgets() { quillane::bench::ensureWidgets("editor_view_bench"); }

// The editor, its 800 × 600 view with a 670 px column, and the caret in paragraph 5,000.
struct EditorViewSetup {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    std::shared_ptr<MutableDocument> document = std::make_shared<MutableDocument>(editorNodes(fixture()));
    std::shared_ptr<DocumentComposer> composer = std::make_shared<DocumentComposer>();
    Editor editor{EditContext(document, composer), defaultRequestHandlers(), defaultEditorReactions()};
    // Declared after the editor so that it is destroyed first: the window deletes its child view
    // while the editor the view points to still exists.
    QWidget window;
    DocumentEditorView* view = nullptr;

    EditorViewSetup() {
        window.resize(800, 600);
        DocumentEditorView::Props props;
        props.editor = &editor;
        props.stylesheet = Stylesheet::defaults();
        props.stylesheet.documentPadding = QMarginsF();
        props.stylesheet.maxWidth = kWidth;
        props.blinkCaret = false;
        view = new DocumentEditorView(std::move(props), &window);
        view->setGeometry(0, 0, 800, 600);
        window.show();
        view->setFocus();
        // Lays out here, so that the first layout isn't charged to the first timed key.
        view->layoutNow();
    }
    // Puts a collapsed caret at half the text's length, so 101 characters give offset 50. The cast
    // is unchecked: the node at index must be a TextNode.
    void caretInto(int index) {
        const auto node = std::static_pointer_cast<const TextNode>(document->nodeAt(index));
        editor.execute(std::make_shared<const ChangeSelectionRequest>(
            DocumentSelection::collapsed(textPosition(node->id(), node->text().length() / 2)), SelectionChangeType::placeCaret,
            SelectionReason::userInteraction));
    }
};

void editorViewTypedCharacter(benchmark::State& state) {
    ensureWidgets();
    EditorViewSetup setup;
    setup.caretInto(typedParagraph);
    const QString id = setup.document->nodeAt(typedParagraph)->id();
    for (auto _ : state) {
        sendKey(setup.view, Qt::Key_X, QStringLiteral("x"));
        QWidget* host = setup.view->widgetForNode(id);
        // The host's geometry is relative to its parent, so the parent's position is added to
        // reach view coordinates: y 900 in a parent at y -700 gives 200.
        const QRect rect = host->geometry().translated(host->parentWidget()->pos());
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        setup.view->render(&image, QPoint(), QRegion(rect));
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(editorViewTypedCharacter)->Unit(benchmark::kMicrosecond);

std::unique_ptr<QTextDocument> laidOutTextDocument() {
    auto document = textDocument(fixture());
    document->setTextWidth(kWidth);
    // Asking for the size makes Qt finish its otherwise lazy layout.
    benchmark::DoNotOptimize(document->size());
    return document;
}

void textDocumentTypedCharacter(benchmark::State& state) {
    ensureWidgets();
    auto document = laidOutTextDocument();
    textDocumentTypedCharacterLoop(state, *document, typedParagraph);
}
BENCHMARK(textDocumentTypedCharacter)->Unit(benchmark::kMicrosecond);

void editorViewMemory(benchmark::State& state) {
    ensureWidgets();
    memoryPerThousand(state, [](const std::vector<Paragraph>&) {
        auto setup = std::make_shared<EditorViewSetup>();
        // Steps by the view's height, so a content height of 1,500 is visited at 0, 600 and 1,200.
        // The height is read again on each pass.
        for (qreal y = 0; y < setup->view->contentHeight(); y += 600) setup->view->setScrollOffset(y);
        return setup;
    });
}
BENCHMARK(editorViewMemory)->Iterations(1);

void textDocumentMemory(benchmark::State& state) {
    ensureWidgets();
    memoryPerThousand(state, [](const std::vector<Paragraph>&) {
        auto document = laidOutTextDocument();
        scrollThrough(*document, kWidth);
        return std::shared_ptr<QTextDocument>(std::move(document));
    });
}
BENCHMARK(textDocumentMemory)->Iterations(1);

}  // namespace
