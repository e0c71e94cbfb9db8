/*
 * Measures what one typed character costs in the assembled document editor holding 5,000 lines,
 * beside QTextDocument and QTextEdit with the same content, and how much resident memory each side
 * gains after a scroll through. Both sides draw on lines(), which is generated once from a fixed
 * seed: nodes() turns it into editor nodes and textDocument() into text blocks. ListEditorSetup
 * builds the editor in a window, places the caret and finishes layout, so that the timed loops
 * start from a settled state. The key-to-frame pair also runs on a single very long paragraph.
 */
#include "bench/support/editor_paragraphs.h"
#include "bench/support/editor_typing.h"
#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "kit/async/random.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/view/document_editor_view.h"
#include "ui/quillane/ui/document/editor/assembly/create_zyn_document_editor.h"
#include "ui/quillane/ui/document/editor/content/zyn_document_editor.h"
#include "ui/quillane/ui/document/editor/tags/document_editor_tag_delegates.h"
#include "ui/quillane/ui/document/editor/tags/document_editor_tags_plugin.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <benchmark/benchmark.h>

namespace {

using namespace kit::editor;
using namespace quillane;
using quillane::bench::Paragraph;

constexpr int kLines = 5000;
// A zero-based index, used both as node index and as block number, so it must stay below kLines.
constexpr int kTypedLine = 2500;
constexpr qreal kWidth = 670;

// One line of the list: its kind and text with bold and link ranges.
struct Line {
    enum class Kind { paragraph, task, heading, item } kind = Kind::paragraph;
    // Its bold and link ranges are pairs of start and exclusive end, counted from the start of the
    // line.
    Paragraph text;
};

// 5,000 lines: 1,000 task lines, 300 headings, 500 list items, the rest paragraphs of 20 to
// 200 characters, some with bold and link ranges; shuffled from a fixed seed.
const std::vector<Line>& lines() {
    // Built on the first call and shared from then on, so both sides of a comparison hold
    // identical text.
    static const std::vector<Line> all = [] {
        // One generator feeds both the lengths and the shuffle, so adding or moving a draw changes
        // the whole list.
        kit::SeededRandom random(7);
        auto texts = quillane::bench::makeParagraphs(kLines);
        std::vector<Line> out;
        for (int i = 0; i < kLines; ++i) {
            Line line;
            // Kinds go by index before the shuffle: 0 to 999 tasks, 1000 to 1299 headings, 1300 to
            // 1799 items, and the remaining 3,200 paragraphs.
            line.kind = i < 1000 ? Line::Kind::task : i < 1300 ? Line::Kind::heading : i < 1800 ? Line::Kind::item : Line::Kind::paragraph;
            line.text = texts[std::size_t(i)];
            // The draw is 0 to 180, giving a limit of 20 to 200; a text already shorter than its
            // limit stays as it is.
            line.text.text.truncate(20 + int(random.nextInt(181)));
            // A range that runs past the cut is dropped, not clipped. With the text cut to 50, a
            // range 40 to 60 goes, while 30 to 50 stays because its end is exclusive.
            std::erase_if(line.text.bold, [&](const auto& r) { return r.second > line.text.text.size(); });
            std::erase_if(line.text.links, [&](const auto& r) { return r.second > line.text.text.size(); });
            out.push_back(std::move(line));
        }
        // A Fisher-Yates shuffle: going down from the last line, each is swapped with itself or an
        // earlier one.
        for (int i = kLines - 1; i > 0; --i) std::swap(out[std::size_t(i)], out[std::size_t(random.nextInt(i + 1))]);
        // The typed line is a paragraph.
        out[kTypedLine].kind = Line::Kind::paragraph;
        // The kind at kTypedLine is overwritten after the shuffle, so the kind it had before may
        // end up with one line fewer than the split above.
        return out;
    }();
    return all;
}

// Makes new nodes on every call, so each setup edits a document of its own while lines() stays
// unchanged. The two attribution objects are shared by all the nodes of one call.
std::vector<NodePtr> nodes() {
    const auto bold = named(QStringLiteral("bold"));
    const auto link = std::make_shared<LinkAttribution>(QStringLiteral("https://example.com"));
    std::vector<NodePtr> out;
    int i = 0;
    for (const Line& line : lines()) {
        AttributedText text(line.text.text);
        // The end passed on is the last covered character, hence e - 1: a range 3 to 8 marks
        // characters 3 to 7.
        for (const auto& [s, e] : line.text.bold) text.addAttribution(bold, s, e - 1);
        for (const auto& [s, e] : line.text.links) text.addAttribution(link, s, e - 1);
        const QString id = QStringLiteral("n%1").arg(i++);
        switch (line.kind) {
        case Line::Kind::task: {
            TaskItemFields fields;
            fields.taskId = QStringLiteral("t") + id;
            fields.authorId = QStringLiteral("me");
            out.push_back(std::make_shared<TaskItemNode>(id, fields, std::move(text)));
            break;
        }
        case Line::Kind::heading: {
            NodeMetadata metadata;
            // A heading is an ordinary ParagraphNode; only this metadata entry sets it apart.
            metadata.set(QStringLiteral("blockType"), named(QStringLiteral("header2")));
            out.push_back(std::make_shared<ParagraphNode>(id, std::move(text), metadata));
            break;
        }
        case Line::Kind::item: out.push_back(std::make_shared<ListItemNode>(id, ListItemType::unordered, std::move(text))); break;
        case Line::Kind::paragraph: out.push_back(std::make_shared<ParagraphNode>(id, std::move(text))); break;
        }
    }
    return out;
}

// Each benchmark here calls this before it creates a widget or a text document.
void ensureWidgets() { quillane::bench::ensureWidgets("document_editor_bench"); }

// The assembled editor with its reactions, the tags plug-in, the embed watcher and a page whose
// callbacks do nothing, in an 800 × 600 window; the caret in line 2,500.
struct ListEditorSetup {
    kit::FakeClock clock;
    // Members are initialised in the order of declaration, so the scope is in force before the
    // document, composer and editor are made, and it ends before the clock is destroyed.
    kit::ClockScope scope{clock, clock};
    std::shared_ptr<MutableDocument> document;
    std::shared_ptr<DocumentComposer> composer = std::make_shared<DocumentComposer>();
    // Nothing in these benchmarks emits on it, so the task lines get a stream that stays silent.
    kit::PublishSubject<std::vector<TaskItemModel>> tasks;
    std::shared_ptr<ZynDocumentEditorIntegrations> page = std::make_shared<ZynDocumentEditorIntegrations>();
    std::unique_ptr<Editor> editor;
    std::unique_ptr<DocumentEditorTagsPlugin> tags;
    QWidget window;
    // Created as a child of the window but deleted by hand in the destructor, ahead of the members
    // it points to.
    ZynDocumentEditor* view = nullptr;

    // The caret in the middle of line `typedLine`, or at its end.
    explicit ListEditorSetup(std::vector<NodePtr> body = nodes(), int typedLine = kTypedLine, bool atEnd = false)
        : document(std::make_shared<MutableDocument>(std::move(body))) {
        // Captures this, so the object must stay where it was built. Both callbacks are set before
        // the page is handed to the editor.
        page->watchTasksByIds = [this](QStringList) { return tasks.stream(); };
        page->currentUserId = [] { return std::optional<QString>(QStringLiteral("me")); };
        editor = createZynDocumentEditor(composer, document, {nullptr, page, nullptr, {}});
        auto users = std::make_shared<DocumentEditorUserTagsDelegate>(QStringLiteral("me"), [](const QString&, const User&) {});
        auto labels = std::make_shared<DocumentEditorLabelTagsDelegate>([](const QString&, const QString&) {});
        auto blocks = std::make_shared<DocumentEditorBlockTypeTagsDelegate>(BlockTypeSelectionMenuItemsBuilder{},
                                                                            DocumentEditorBlockTypeTagsDelegate::ConfirmConvertNodeType{});
        tags = std::make_unique<DocumentEditorTagsPlugin>(
            DocumentEditorTagsPlugin::Delegates{{tagRuleAt(), users}, {tagRuleHash(), labels}, {tagRuleSlash(), blocks}});
        // Needs the finished editor; the destructor undoes it with detach.
        tags->attach(*editor);
        // Provided before the view is created under the window, so the theme is already there when
        // the view is built.
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        window.resize(800, 600);
        ZynDocumentEditor::Props props;
        props.editor = editor.get();
        props.document = document;
        props.composer = composer;
        props.documentId = DocumentIdentifier::document(QStringLiteral("list"));
        props.integrations = page;
        props.tagsPlugin = tags.get();
        props.documentPadding = QMarginsF(32, 16, 0, 12);
        view = new ZynDocumentEditor(std::move(props), &window);
        view->setGeometry(0, 0, 800, 600);
        window.show();
        view->view()->setFocus();
        view->view()->layoutNow();
        // The cast is unchecked, so the node at typedLine must be a TextNode. Both bodies used
        // here have a ParagraphNode there: lines() forces one at kTypedLine, and the
        // long-paragraph body has one at index 1.
        const auto node = std::static_pointer_cast<const TextNode>(document->nodeAt(typedLine));
        // For a text of 120 characters the caret goes to 60, or to 120 with atEnd.
        const int caret = atEnd ? node->text().length() : node->text().length() / 2;
        editor->execute(std::make_shared<const ChangeSelectionRequest>(
            DocumentSelection::collapsed(textPosition(node->id(), caret)), SelectionChangeType::placeCaret,
            SelectionReason::userInteraction));
        // A second layout after the caret is placed, so that its effects are not charged to the
        // first timed key.
        view->view()->layoutNow();
    }
    ~ListEditorSetup() {
        // The view goes first, because its props hold raw pointers to the editor and the tags
        // plug-in. Deleting a child widget also removes it from its parent, so the window does not
        // delete it again. The plug-in is then detached while the editor still lives; the members
        // are destroyed only after this body.
        delete view;
        tags->detach(*editor);
    }
};

// Times the key, the layout and the painting of the typed line alone, not of the whole view. The
// line grows by one character each round.
void listEditorTypedCharacter(benchmark::State& state) {
    ensureWidgets();
    ListEditorSetup setup;
    const QString id = setup.document->nodeAt(kTypedLine)->id();
    DocumentEditorView* view = setup.view->view();
    for (auto _ : state) {
        quillane::bench::sendKey(view, Qt::Key_X, QStringLiteral("x"));
        view->layoutNow();
        // Looked up again after each layout, because the line's geometry may change when the added
        // text wraps.
        QWidget* host = view->widgetForNode(id);
        // A widget's geometry is relative to its parent, so the parent's position is added to
        // reach view coordinates: a host at (0, 300) in a parent at (32, -200) gives (32, 100).
        const QRect rect = host->geometry().translated(host->parentWidget()->pos());
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // The region limits painting to that line, and its top left corner lands at the image's
        // origin, so an image of the line's size is enough.
        view->render(&image, QPoint(), QRegion(rect));
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(listEditorTypedCharacter)->Unit(benchmark::kMicrosecond);

// The same lines in a QTextDocument: headings bold and larger, items and task lines as lists.
std::unique_ptr<QTextDocument> textDocument() {
    auto document = std::make_unique<QTextDocument>();
    // With undo off, neither the building nor the typing records undo steps.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    QTextCharFormat plain, bold, link, heading;
    bold.setFontWeight(700);
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.com"));
    heading.setFontWeight(700);
    heading.setFontPointSize(18);
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    bool first = true;
    for (const Line& line : lines()) {
        // A new QTextDocument already has one empty block, so the first line fills that one. Block
        // numbers therefore equal line indexes, on which the use of kTypedLine relies. The default
        // block format also keeps a line after a list item from joining its list.
        if (!first) cursor.insertBlock(QTextBlockFormat(), plain);
        first = false;
        // Each item or task line starts a list of its own.
        if (line.kind == Line::Kind::item || line.kind == Line::Kind::task) cursor.createList(bullets);
        // Taken after the block is inserted, as the base for the line's own ranges.
        const int start = cursor.position();
        cursor.insertText(line.text.text, line.kind == Line::Kind::heading ? heading : plain);
        // Cursor positions lie between characters, so the exclusive end is used unchanged: with
        // start 100, a range 3 to 8 selects 103 to 108, five characters. Merging sets only the
        // properties the format carries, so bold and link can overlap. The separate cursor leaves
        // the inserting one at the end of the document.
        const auto apply = [&](int s, int e, const QTextCharFormat& format) {
            QTextCursor c(document.get());
            c.setPosition(start + s);
            c.setPosition(start + e, QTextCursor::KeepAnchor);
            c.mergeCharFormat(format);
        };
        for (const auto& [s, e] : line.text.bold) apply(s, e, bold);
        for (const auto& [s, e] : line.text.links) apply(s, e, link);
    }
    document->setTextWidth(kWidth);
    // Asking for the size forces the layout now, so that it is not left to the first measured key.
    benchmark::DoNotOptimize(document->size());
    return document;
}

void textDocumentTypedCharacter(benchmark::State& state) {
    ensureWidgets();
    auto document = textDocument();
    // The index means the same line as in the editor, since textDocument() writes one block per
    // line.
    quillane::bench::textDocumentTypedCharacterLoop(state, *document, kTypedLine);
}
BENCHMARK(textDocumentTypedCharacter)->Unit(benchmark::kMicrosecond);

// Every key to the painted frame, as a user meets it: an "x" typed (ShortcutOverride and the
// press, as the window system delivers them) and the whole 800 × 600 view laid out and painted,
// beside a QTextEdit of the same size holding the same text, typed into the same way.
// range(0): 0 = the middle of line 2,500 of the 5,000-line list; 1 = the end of one very long
// paragraph (the 5,000 lines' texts joined by spaces, as a paste of many lines once made them,
// kept to 100,000 characters).
constexpr int kLongParagraph = 100000;

QString longParagraphText() {
    QString text;
    for (const Line& line : lines()) {
        // Stops adding lines once the limit is reached; the last one may overshoot and is cut
        // below. From 99,950 characters, a space and a line of 120 give 100,071, cut to 100,000.
        if (text.size() >= kLongParagraph) break;
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += line.text.text;
    }
    text.truncate(kLongParagraph);
    return text;
}

void listEditorKeyToFrame(benchmark::State& state) {
    ensureWidgets();
    const bool longParagraph = state.range(0) == 1;
    std::unique_ptr<ListEditorSetup> setup;
    if (longParagraph) {
        // The long paragraph comes second, so the setup is given index 1 and the caret at its end.
        std::vector<NodePtr> body{std::make_shared<ParagraphNode>(QStringLiteral("first"), AttributedText(QStringLiteral("Notes"))),
                                  std::make_shared<ParagraphNode>(QStringLiteral("long"), AttributedText(longParagraphText()))};
        setup = std::make_unique<ListEditorSetup>(std::move(body), 1, true);
    } else {
        setup = std::make_unique<ListEditorSetup>();
    }
    DocumentEditorView* view = setup->view->view();
    // Allocated once, so the loop does not pay for a new frame image each round.
    QImage frame(setup->window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        quillane::bench::sendKey(view, Qt::Key_X, QStringLiteral("x"));
        // Layout comes before rendering, so the frame shows the character just typed.
        view->layoutNow();
        setup->window.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(listEditorKeyToFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void textEditKeyToFrame(benchmark::State& state) {
    ensureWidgets();
    const bool longParagraph = state.range(0) == 1;
    QWidget window;
    window.resize(800, 600);
    auto* edit = new QTextEdit(&window);
    edit->setGeometry(0, 0, 800, 600);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setUndoRedoEnabled(false);
    if (longParagraph) {
        // The line break gives two blocks, matching the two nodes of the editor's long-paragraph
        // body.
        edit->setPlainText(QStringLiteral("Notes\n") + longParagraphText());
    } else {
        auto document = textDocument();
        // QTextEdit does not take ownership of a document handed to it. Making the edit its parent
        // before release() lets the edit delete it.
        document->setParent(edit);
        edit->setDocument(document.release());
    }
    window.show();
    edit->setFocus();
    // Created after the document has been set, as a cursor belongs to one document.
    QTextCursor cursor(edit->document());
    if (longParagraph) {
        cursor.movePosition(QTextCursor::End);
    } else {
        const QTextBlock block = edit->document()->findBlockByNumber(kTypedLine);
        // A block's length counts its separator, so a line of 120 characters has length 121 and
        // the caret goes to 60, as in the editor. For an odd number of characters it lands one
        // position further on.
        cursor.setPosition(block.position() + block.length() / 2);
    }
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
    // Handles events still pending from showing, resizing and scrolling before the timing starts.
    QCoreApplication::processEvents();
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        quillane::bench::sendKey(edit, Qt::Key_X, QStringLiteral("x"));
        window.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(textEditKeyToFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Resident growth after one scroll through, each side in a child process of its own.
void listEditorMemory(benchmark::State& state) {
    ensureWidgets();
    for (auto _ : state) {
        // The source lines get a callback of their own, apart from the one that builds the editor.
        // The setup is returned, not destroyed at the end of the callback, so the editor and its
        // widgets outlive it.
        const long grown = ::bench::residentGrowthInChild([] { lines(); }, [] {
            auto setup = std::make_shared<ListEditorSetup>();
            DocumentEditorView* view = setup->view->view();
            // Steps by the window's height so that each page comes into view once: a content
            // height of 1,500 gives offsets 0, 600 and 1,200. The height is read again at each
            // step, since it may change as lines are shown.
            for (qreal y = 0; y < view->contentHeight(); y += 600) view->setScrollOffset(y);
            return setup;
        });
        // A negative result means the child gave no measurement.
        if (grown < 0) state.SkipWithError("child failed");
        state.counters["kB"] = double(grown);
    }
}
// A single iteration, because each pass would overwrite the counter, which is the result here
// rather than the time.
BENCHMARK(listEditorMemory)->Iterations(1);

void textDocumentMemory(benchmark::State& state) {
    ensureWidgets();
    for (auto _ : state) {
        const long grown = ::bench::residentGrowthInChild([] { lines(); }, [] {
            auto document = textDocument();
            quillane::bench::scrollThrough(*document, kWidth);
            // The shared pointer takes over the document, which stays alive after the callback
            // returns, like the editor setup above.
            return std::shared_ptr<QTextDocument>(std::move(document));
        });
        if (grown < 0) state.SkipWithError("child failed");
        state.counters["kB"] = double(grown);
    }
}
BENCHMARK(textDocumentMemory)->Iterations(1);

}  // namespace
